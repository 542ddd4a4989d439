/*
 * Makes the painters that draw the skin's images. Each factory returns a lambda that keeps its
 * options by value and draws only when it is later called with a cairo context and the image's
 * width and height. A body usually chooses a source, fills the surface or a rounded shape, and
 * then adds lines or a glyph on top. grain changes the pixels already in the surface, so what is
 * painted after it stays smooth.
 */
#include "ui/skin/painters.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace look;

namespace paint {

namespace {

// The height of the top bars; every image that draws part of one shades by the same rows.
constexpr double bar_height = 39;

void fill_all(cairo_t *cr, int width, int height) {
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
}

// A faint grain over the whole surface, the same for any tile at any place, so that large plain
// areas look like a material.
void grain(cairo_t *cr, double strength) {
  // Works on the pixels directly, so the target must be an image surface with 32 bits per pixel,
  // and ignores any transform or clip. The flush makes cairo finish pending drawing before the
  // bytes are read.
  cairo_surface_t *target = cairo_get_target(cr);
  cairo_surface_flush(target);
  int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  int stride = cairo_image_surface_get_stride(target);
  unsigned char *data = cairo_image_surface_get_data(target);
  for (int y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      // A hash of the pixel's position stands in for random numbers, so every run gives the same
      // grain; unsigned overflow simply wraps.
      unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
      h = (h ^ (h >> 13)) * 1274126177u;
      // Spreads the hash's top byte evenly about zero: a strength of 0.05 gives -6 to 6.
      int delta = static_cast<int>(std::lround((((h >> 24) & 0xFF) / 255.0 - 0.5) * strength * 255));
      uint32_t pixel = row[x], alpha = pixel >> 24, out = pixel & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        // The channels hold colour already multiplied by alpha, so none may exceed it; a fully
        // transparent pixel stays 0.
        int channel = static_cast<int>((pixel >> shift) & 0xFF) + delta;
        out |= static_cast<uint32_t>(std::clamp(channel, 0, static_cast<int>(alpha))) << shift;
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(target);
}

void hline(cairo_t *cr, double y, double x0, double x1, Colour colour) {
  set(cr, colour);
  cairo_rectangle(cr, x0, y, x1 - x0, 1);
  cairo_fill(cr);
}

double corner_radius(int width, int height) {
  // 22 percent of the shorter side but at least 2: 30 by 20 gives 4.4, 8 by 8 gives 2.
  return std::max(2.0, std::min(width, height) * 0.22);
}

// The body of every button face, inset by half a pixel so that its edge is crisp.
void face_body(cairo_t *cr, int width, int height, State state, Shape shape) {
  double radius = shape == Shape::pill ? std::min(width, height) / 2.0 : corner_radius(width, height);
  rounded_rect(cr, 0.5, 0.5, width - 1, height - 1, radius);
  // The gradient chosen here is the source that fill_and_edge fills with. `on` shares the normal
  // body and differs only in its glyph's colour; a pressed face runs from dark to light, the
  // reverse of normal, and so looks sunken.
  switch (state) {
    case State::normal:
    case State::on:
      vertical(cr, 0, height, button_top, button_bottom);
      break;
    case State::pressed:
      vertical(cr, 0, height, hex(0x141c24), hex(0x2a3846));
      break;
    case State::off:
      vertical(cr, 0, height, hex(0x343c44), hex(0x272d33));
      break;
  }
  fill_and_edge(cr, button_edge);
  // The lit upper rim, or the shadow along the top of a pressed face.
  rounded_rect(cr, 1.5, 1.5, width - 3, height - 3, std::max(1.0, radius - 1));
  set(cr, state == State::pressed ? hex(0x000000, 0.35) : hex(0xffffff, state == State::off ? 0.06 : 0.16));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

Colour glyph_colour(State state) {
  switch (state) {
    case State::on:
      return amber;
    case State::off:
      return light_off;
    case State::pressed:
      return mix(light, amber, 0.35);
    case State::normal:
      break;
  }
  return light;
}

// A glyph with a one-pixel shadow below it.
void shadowed_glyph(cairo_t *cr, Glyph glyph, double cx, double cy, double size, Colour colour) {
  draw_glyph(cr, glyph, cx, cy + 1, size, hex(0x000000, 0.55));
  draw_glyph(cr, glyph, cx, cy, size, colour);
}

// The caller owns the returned layout and must release it with g_object_unref. The absolute size
// is in pixels times PANGO_SCALE, so no screen resolution enters into it. The layout copies the
// font description, which can be freed at once.
PangoLayout *word_layout(cairo_t *cr, const std::string &word, int pixels) {
  PangoLayout *layout = pango_cairo_create_layout(cr);
  PangoFontDescription *font = pango_font_description_from_string("DejaVu Sans Bold");
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, word.c_str(), -1);
  return layout;
}

}  // namespace

// The function hides the colour of the same name inside this namespace, which is why the colour is
// written look::chrome; the same goes for paper.
Painter chrome() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, look::chrome);
    fill_all(cr, width, height);
    grain(cr, 0.05);
  };
}

Painter top_bar() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, chrome_deep);
    fill_all(cr, width, height);
    // Shades by bar_height, not by the image's height, so that pieces of different heights match
    // row for row. Rows 0 to 37 get the gradient, row 38 the ink line if the image reaches that
    // far, and lower rows keep chrome_deep.
    vertical(cr, 0, bar_height - 1, chrome_high, look::chrome);
    cairo_rectangle(cr, 0, 0, width, std::min<double>(height, bar_height - 1));
    cairo_fill(cr);
    hline(cr, 0, 0, width, chrome_line);
    if (height >= bar_height)
      hline(cr, bar_height - 1, 0, width, ink);
    grain(cr, 0.04);
  };
}

Painter frame_below() {
  return [](cairo_t *cr, int width, int height) {
    vertical(cr, 0, height, look::chrome, chrome_deep);
    fill_all(cr, width, height);
    grain(cr, 0.04);
    hline(cr, height - 1, 0, width, ink);
  };
}

Painter bed(Colour colour) {
  return [colour](cairo_t *cr, int width, int height) {
    set(cr, colour);
    fill_all(cr, width, height);
    grain(cr, 0.03);
  };
}

Painter paper() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, look::paper);
    fill_all(cr, width, height);
    grain(cr, 0.03);
  };
}

Painter plate() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, look::paper);
    fill_all(cr, width, height);
    grain(cr, 0.03);
    hline(cr, 0, 0, width, paper_high);
    hline(cr, height - 1, 0, width, paper_line);
  };
}

Painter tag() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, look::chrome);
    fill_all(cr, width, height);
    // The grain goes on before the plate, so the ground around the corners matches the chrome
    // painter while the plate stays smooth.
    grain(cr, 0.05);
    rounded_rect(cr, 0.5, 0.5, width - 1, height - 1, height / 2.0 - 1);
    vertical(cr, 0, height, paper_high, look::paper);
    fill_and_edge(cr, paper_line);
  };
}

Painter dark_plate() {
  return [](cairo_t *cr, int width, int height) {
    vertical(cr, 0, height, ink, chrome_deep);
    fill_all(cr, width, height);
    hline(cr, height - 1, 0, width, hex(0xffffff, 0.08));
  };
}

Painter bezel() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, look::chrome);
    fill_all(cr, width, height);
    rounded_rect(cr, 2.5, 2.5, width - 5, height - 5, 6);
    vertical(cr, 0, height, ink, chrome_deep);
    fill_and_edge(cr, hex(0xffffff, 0.12));
  };
}

Painter divider() {
  return [](cairo_t *cr, int width, int height) {
    set(cr, paper_line);
    fill_all(cr, width, height);
    set(cr, hex(0xffffff));
    cairo_rectangle(cr, width / 2, 0, 1, height);
    cairo_fill(cr);
  };
}

Painter transport_bed() {
  return [](cairo_t *cr, int width, int height) {
    vertical(cr, 0, height, chrome_high, chrome_deep);
    fill_all(cr, width, height);
    hline(cr, 0, 0, width, chrome_line);
    grain(cr, 0.04);
  };
}

Painter strip(bool marked) {
  return [marked](cairo_t *cr, int width, int height) {
    set(cr, chrome_deep);
    fill_all(cr, width, height);
    grain(cr, 0.05);
    if (marked) {
      set(cr, amber_deep);
      cairo_rectangle(cr, width - 2, 0, 2, height);
      cairo_fill(cr);
    }
  };
}

// Draws an image of virtual_width by virtual_height and shows the part whose corner is (x, y):
// with x = 40, column 40 lands on column 0. The surface cuts off the rest. Grain is reckoned from
// the surface's own corner, so it does not move with the crop.
Painter crop(Painter painter, int virtual_width, int virtual_height, int x, int y) {
  return [=](cairo_t *cr, int, int) {
    cairo_save(cr);
    cairo_translate(cr, -x, -y);
    painter(cr, virtual_width, virtual_height);
    cairo_restore(cr);
  };
}

Painter button(Glyph glyph, State state, Shape shape) {
  return [=](cairo_t *cr, int width, int height) {
    face_body(cr, width, height, state, shape);
    // A 30 by 30 face gets a glyph of 16.8 pixels, or 21.6 on a pill; when pressed, glyph and
    // shadow move down by one pixel.
    double size = std::min(width, height) * (shape == Shape::pill ? 0.72 : 0.56);
    double shift = state == State::pressed ? 1 : 0;
    shadowed_glyph(cr, glyph, width / 2.0, height / 2.0 + shift, size, glyph_colour(state));
  };
}

Painter word_button(const std::string &word, State state) {
  return [=](cairo_t *cr, int width, int height) {
    face_body(cr, width, height, state, Shape::rounded);
    // The text is two fifths of the height but at least 9 pixels: 30 gives 12, 20 gives 9 instead
    // of 8. It is not shrunk to fit, so a long word needs a wide enough button.
    PangoLayout *layout = word_layout(cr, word, std::max(9, height * 2 / 5));
    int text_width = 0, text_height = 0;
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    for (int pass = 0; pass < 2; ++pass) {
      cairo_move_to(cr, (width - text_width) / 2.0, (height - text_height) / 2.0 + (pass == 0 ? 1 : 0));
      set(cr, pass == 0 ? hex(0x000000, 0.55) : glyph_colour(state));
      pango_cairo_show_layout(cr, layout);
    }
    g_object_unref(layout);
  };
}

Painter blank_button(State state) {
  return [=](cairo_t *cr, int width, int height) { face_body(cr, width, height, state, Shape::rounded); };
}

Painter mark(Glyph glyph, Colour colour) {
  return [=](cairo_t *cr, int width, int height) {
    // One pixel is left for the shadow: in a 16-pixel square the glyph spans 0 to 15 and its
    // shadow 1 to 16.
    double size = std::min(width, height) - 1;
    shadowed_glyph(cr, glyph, width / 2.0, height / 2.0 - 0.5, size, colour);
  };
}

Painter trough() {
  return [](cairo_t *cr, int width, int height) {
    // The arrow zones are the 20 pixels at each end; the groove runs between them.
    rounded_rect(cr, 0.5, 22.5, width - 1, height - 45, (width - 1) / 2.0);
    set(cr, hex(0x000000, 0.45));
    fill_and_edge(cr, hex(0xffffff, 0.10));
    draw_glyph(cr, Glyph::arrow_up, width / 2.0, 10, std::min(width, 14), light);
    draw_glyph(cr, Glyph::arrow_down, width / 2.0, height - 10, std::min(width, 14), light);
  };
}

Painter thumb(ThumbPart part) {
  return [=](cairo_t *cr, int width, int height) {
    // The caps round off a thumb whose middle is tiled; all three shade the same way across.
    cairo_pattern_t *across = cairo_pattern_create_linear(0, 0, width, 0);
    cairo_pattern_add_color_stop_rgb(across, 0, 0.78, 0.50, 0.14);
    cairo_pattern_add_color_stop_rgb(across, 0.4, amber.r, amber.g, amber.b);
    cairo_pattern_add_color_stop_rgb(across, 1, 0.70, 0.43, 0.09);
    // A transparent column at each side keeps the thumb clear of the trough's rim.
    double x = 1.5, w = width - 3, r = w / 2.0;
    // Each part is drawn larger than the image so that the ends facing another part, with their
    // edge line, fall outside and no seam shows. With a width of 13, w is 10 and r is 5, so the
    // top cap's shape runs about 10 pixels too far down and only its upper corners show.
    switch (part) {
      case ThumbPart::top:
        rounded_rect(cr, x, 0.5, w, height + r * 2, r);
        break;
      case ThumbPart::middle:
        cairo_rectangle(cr, x, -1, w, height + 2);
        break;
      case ThumbPart::bottom:
        rounded_rect(cr, x, -r * 2 - 1, w, height + r * 2 + 0.5, r);
        break;
    }
    cairo_set_source(cr, across);
    cairo_pattern_destroy(across);
    fill_and_edge(cr, hex(0x3a2204));
  };
}

Painter bar() {
  return [](cairo_t *cr, int width, int height) {
    rounded_rect(cr, 0.5, 0.5, width - 1, height - 1, (height - 1) / 2.0);
    vertical(cr, 0, height, ink, hex(0x26323d));
    fill_and_edge(cr, hex(0x000000));
    rounded_rect(cr, 1.5, height / 2.0 - 0.5, width - 3, 1, 0.5);
    set(cr, hex(0x5a92a5, 0.6));
    cairo_fill(cr);
  };
}

Painter knob() {
  return [](cairo_t *cr, int width, int height) {
    // Half a pixel is left so that the one-pixel edge, centred on the circle, stays within the
    // image.
    double r = std::min(width, height) / 2.0 - 0.5;
    cairo_arc(cr, width / 2.0, height / 2.0, r, 0, 2 * M_PI);
    cairo_pattern_t *shine = cairo_pattern_create_radial(width * 0.4, height * 0.35, 0, width / 2.0, height / 2.0, r);
    cairo_pattern_add_color_stop_rgb(shine, 0, 1.0, 0.86, 0.6);
    cairo_pattern_add_color_stop_rgb(shine, 0.6, amber.r, amber.g, amber.b);
    cairo_pattern_add_color_stop_rgb(shine, 1, amber_deep.r, amber_deep.g, amber_deep.b);
    cairo_set_source(cr, shine);
    cairo_pattern_destroy(shine);
    fill_and_edge(cr, hex(0x2a1802));
  };
}

Painter selection(bool focused, Ends ends) {
  return [=](cairo_t *cr, int width, int height) {
    double r = std::min(height / 2.0, 10.0);
    // The ends that continue into the neighbouring cell run past the image's edge.
    double x0 = ends == Ends::right ? -r - 1 : 1, x1 = ends == Ends::left ? width + r + 1 : width - 1;
    // For `Ends::right` at height 30, r is 10 and x0 is -11, so the left corners lie outside and
    // that side is cut off straight; `Ends::left` does the same on the right, and other values
    // round both sides.
    rounded_rect(cr, x0, 1, x1 - x0, height - 2, r);
    if (focused)
      vertical(cr, 0, height, hex(0xd98b26), hex(0xb86a12));
    else
      vertical(cr, 0, height, hex(0x7d8d98), hex(0x66757f));
    cairo_fill(cr);
  };
}

Painter overlay(Glyph glyph, bool at_left) {
  return [=](cairo_t *cr, int width, int height) {
    double r = width * 0.35;
    // The shape runs past the side it is attached to: at width 40, r is 14 and the left version
    // spans -14 to 39.5, the right one 0.5 to 54, so that only the inner corners are round.
    rounded_rect(cr, at_left ? -r : 0.5, 0.5, width + r - 0.5, height - 1, r);
    set(cr, hex(0x0b1117, 0.62));
    fill_and_edge(cr, hex(0xffffff, 0.25));
    draw_glyph(cr, glyph, width / 2.0, height / 2.0, width * 0.55, light);
  };
}

Painter badge(Glyph glyph) {
  return [=](cairo_t *cr, int width, int height) {
    cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 2.0 - 0.5, 0, 2 * M_PI);
    set(cr, hex(0x0b1117, 0.62));
    fill_and_edge(cr, hex(0xffffff, 0.3));
    draw_glyph(cr, glyph, width / 2.0, height / 2.0, std::min(width, height) * 0.62, light);
  };
}

Painter picture(Glyph glyph) {
  return [=](cairo_t *cr, int width, int height) {
    cairo_pattern_t *shine =
        cairo_pattern_create_radial(width * 0.35, height * 0.3, 0, width * 0.5, height * 0.5, std::max(width, height));
    cairo_pattern_add_color_stop_rgb(shine, 0, 0.27, 0.38, 0.46);
    cairo_pattern_add_color_stop_rgb(shine, 1, chrome_deep.r, chrome_deep.g, chrome_deep.b);
    cairo_set_source(cr, shine);
    cairo_pattern_destroy(shine);
    fill_all(cr, width, height);
    double size = std::min(width, height) * 0.62;
    draw_glyph(cr, glyph, width / 2.0, height / 2.0 + 2, size, hex(0x000000, 0.4));
    draw_glyph(cr, glyph, width / 2.0, height / 2.0, size, mix(teal, light, 0.35));
  };
}

Painter dialog() {
  return [](cairo_t *cr, int width, int height) {
    rounded_rect(cr, 0, 0, width, height, 14);
    set(cr, teal_dialog);
    cairo_fill(cr);
    // A darker title band; the dialog's title and close button sit on it.
    rounded_rect(cr, 0, 0, width, 46, 14);
    // Squares off the band's lower corners, which begin to curve at 46 - 14 = 32, while the upper
    // ones end at 14, above the rectangle. Both shapes run clockwise, so filling them as one path
    // leaves no hole where they overlap.
    cairo_rectangle(cr, 0, 20, width, 26);
    vertical(cr, 0, 46, hex(0x3d6f82), hex(0x4a7f92));
    cairo_fill(cr);
    hline(cr, 46, 0, width, hex(0xffffff, 0.3));
  };
}

Painter list_icon(Glyph glyph, bool own) {
  return [=](cairo_t *cr, int width, int height) {
    // Leaves one pixel for the shadow, as mark does; the shifts of half a pixel either way set the
    // two one pixel apart.
    double size = std::min(width, height) - 1;
    draw_glyph(cr, glyph, width / 2.0, height / 2.0 + 0.5, size, hex(0x0b1117, 0.55));
    draw_glyph(cr, glyph, width / 2.0, height / 2.0 - 0.5, size, own ? hex(0xfff3df) : light);
  };
}

}  // namespace paint
