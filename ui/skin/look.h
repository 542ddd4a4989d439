#pragma once

#include <cairo.h>

#include <cstdint>

// The skin's colours and the drawing helpers every painter shares, so that all images speak one
// visual language: dark charcoal-blue chrome, teal lists, light plates under dark text, amber for
// what is on or chosen.
namespace look {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

constexpr Colour hex(uint32_t rgb, double alpha = 1.0) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Chrome: frames, strips, top bars, scroll-bar beds.
inline constexpr Colour ink = hex(0x0b1117);
inline constexpr Colour chrome_deep = hex(0x151d25);
inline constexpr Colour chrome = hex(0x1d2731);
inline constexpr Colour chrome_high = hex(0x2d3b49);
inline constexpr Colour chrome_line = hex(0x41576b);
// Lists and dialogs (the lists' fixed base colours and the dialog colour).
inline constexpr Colour teal = hex(0x5a92a5);
inline constexpr Colour teal_deep = hex(0x52869c);
inline constexpr Colour teal_dialog = hex(0x5991a6);
// Light plates and pages under dark text.
inline constexpr Colour paper = hex(0xd8e2e7);
inline constexpr Colour paper_high = hex(0xe8eef1);
inline constexpr Colour paper_line = hex(0xa9bbc5);
// Buttons.
inline constexpr Colour button_top = hex(0x3c5163);
inline constexpr Colour button_bottom = hex(0x1f2b37);
inline constexpr Colour button_edge = hex(0x0a0f14);
inline constexpr Colour light = hex(0xeef3f6);
inline constexpr Colour light_off = hex(0x707d87);
inline constexpr Colour amber = hex(0xf2a33a);
inline constexpr Colour amber_deep = hex(0xc27615);
inline constexpr Colour slate = hex(0x6e7e89);

Colour mix(Colour a, Colour b, double t);
void set(cairo_t *cr, Colour c);
// A vertical linear gradient from `top` at y0 to `bottom` at y1 as the current source.
void vertical(cairo_t *cr, double y0, double y1, Colour top, Colour bottom);
void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r);
// Fills the path with `fill` and strokes it with a hairline of `edge` (kept aligned to pixels).
void fill_and_edge(cairo_t *cr, Colour edge, double line = 1.0);

}  // namespace look
