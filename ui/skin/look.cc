/*
 * Mixes colours and wraps common cairo steps. set and vertical choose the source, rounded_rect
 * adds a path, and fill_and_edge paints that path, so callers run it last.
 */
#include "ui/skin/look.h"

#include <algorithm>
#include <cmath>

namespace look {

Colour mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void set(cairo_t *cr, Colour c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void vertical(cairo_t *cr, double y0, double y1, Colour top, Colour bottom) {
  cairo_pattern_t *pattern = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

void rounded_rect(cairo_t *cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side so that the corners cannot overlap: 14 becomes 10
  // in a wide box 20 high.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The fill colour is the source set beforehand; afterwards the source is `edge` and the path is
// empty.
void fill_and_edge(cairo_t *cr, Colour edge, double line) {
  cairo_fill_preserve(cr);
  set(cr, edge);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}

}  // namespace look
