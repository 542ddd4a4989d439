/*
 * Draws pictograms as cairo vector paths laid out in a unit square and scaled to the size the
 * caller asks for. draw_glyph opens an off-screen group, maps the unit square onto the target
 * square, sets the colour and calls draw_unit, whose switch builds the chosen shape; the finished
 * group is then painted in one go. The helpers polygon, box and star only add to the current path,
 * while the others paint it themselves. Painting empties the path, so the order of calls decides
 * which outlines are painted together.
 */
#include "ui/skin/glyphs.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Every glyph is drawn in a unit square (0..1 both ways); strokes are in the same units.
void polygon(cairo_t *cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (auto [x, y] : points) {
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

// Strokes and empties the current path. The width follows the current scale, so 0.09 at a glyph
// size of 50 gives 4.5 pixels. Round caps reach half the width past each end point: a 0.17 stroke
// ending at 0.82 reaches 0.905.
void stroke(cairo_t *cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void box(cairo_t *cr, double x, double y, double w, double h) {
  look::rounded_rect(cr, x, y, w, h, 0.04);
}

// Walks ten points 36 degrees apart, alternating the two radii, and leaves the closed outline for
// the caller to paint. The first angle, -90 degrees, points straight up because y grows downwards.
// With cy 0.54 and outer 0.48 the star spans 0.06 to about 0.93, which evens out the margins.
void star(cairo_t *cr, double cx, double cy, double outer, double inner) {
  for (int i = 0; i < 10; ++i) {
    double angle = -M_PI / 2 + i * M_PI / 5, r = i % 2 == 0 ? outer : inner;
    double x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// Fills the body at once and leaves an empty path, so the arcs that draw_unit adds next start
// without a joining line from the body.
void speaker(cairo_t *cr) {
  polygon(cr, {{0.08, 0.38}, {0.26, 0.38}, {0.50, 0.16}, {0.50, 0.84}, {0.26, 0.62}, {0.08, 0.62}});
  cairo_fill(cr);
}

// A loop of two arcs with arrow heads, the shape of repeat.
void repeat_loop(cairo_t *cr) {
  cairo_move_to(cr, 0.16, 0.58);
  cairo_line_to(cr, 0.16, 0.44);
  // Cairo's angles run clockwise on screen, so this arc goes from the left point (0.16, 0.44) to
  // the top point (0.30, 0.30), meeting both straight pieces.
  cairo_arc(cr, 0.30, 0.44, 0.14, M_PI, 3 * M_PI / 2);
  cairo_line_to(cr, 0.70, 0.30);
  cairo_move_to(cr, 0.84, 0.42);
  cairo_line_to(cr, 0.84, 0.56);
  cairo_arc(cr, 0.70, 0.56, 0.14, 0, M_PI / 2);
  cairo_line_to(cr, 0.30, 0.70);
  stroke(cr, 0.09);
  polygon(cr, {{0.66, 0.16}, {0.84, 0.30}, {0.66, 0.44}});
  polygon(cr, {{0.34, 0.56}, {0.16, 0.70}, {0.34, 0.84}});
  cairo_fill(cr);
}

void disc(cairo_t *cr, double cx, double cy, double r) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // Without a new subpath cairo would draw a line from the end of the outer circle to the start of
  // the inner one.
  cairo_new_sub_path(cr);
  // The inner circle runs the other way, so under cairo's default winding rule the two cancel and
  // leave a hole: 0.26 of the radius, about 0.11 for a radius of 0.44.
  cairo_arc_negative(cr, cx, cy, r * 0.26, 2 * M_PI, 0);
  cairo_fill(cr);
}

void person(cairo_t *cr, double cx, double top, double scale) {
  cairo_arc(cr, cx, top + 0.17 * scale, 0.15 * scale, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 0.30 * scale, top + 0.80 * scale);
  cairo_curve_to(cr, cx - 0.30 * scale, top + 0.46 * scale, cx + 0.30 * scale, top + 0.46 * scale, cx + 0.30 * scale,
                 top + 0.80 * scale);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Paints a note laid out in its own unit square, whose corner is moved to (x, y) and whose side
// becomes `scale`. The outer save and restore keep that mapping from the caller.
void note(cairo_t *cr, double x, double y, double scale) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_save(cr);
  cairo_translate(cr, 0.34, 0.76);
  cairo_scale(cr, 1.0, 0.78);
  cairo_arc(cr, 0, 0, 0.17, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, 0.40, 0.14, 0.11, 0.62);
  cairo_fill(cr);
  polygon(cr, {{0.40, 0.12}, {0.76, 0.26}, {0.76, 0.44}, {0.51, 0.33}});
  cairo_fill(cr);
  cairo_restore(cr);
}

void magnifier(cairo_t *cr, bool with_plus) {
  cairo_arc(cr, 0.42, 0.42, 0.25, 0, 2 * M_PI);
  stroke(cr, 0.1);
  cairo_move_to(cr, 0.61, 0.61);
  cairo_line_to(cr, 0.86, 0.86);
  stroke(cr, 0.15);
  if (with_plus) {
    cairo_move_to(cr, 0.30, 0.42);
    cairo_line_to(cr, 0.54, 0.42);
    cairo_move_to(cr, 0.42, 0.30);
    cairo_line_to(cr, 0.42, 0.54);
    stroke(cr, 0.08);
  }
}

void page(cairo_t *cr) {
  polygon(cr, {{0.18, 0.06}, {0.62, 0.06}, {0.84, 0.28}, {0.84, 0.94}, {0.18, 0.94}});
  cairo_fill(cr);
}

// Expects an empty path and `colour` already set as the source; the parameter serves the glyphs
// that mix a darker shade from it. With no default case, a compiler that checks enum switches can
// point out a Glyph without a case.
void draw_unit(cairo_t *cr, Glyph glyph, look::Colour colour) {
  switch (glyph) {
    case Glyph::none:
      break;
    case Glyph::play:
      polygon(cr, {{0.22, 0.10}, {0.86, 0.50}, {0.22, 0.90}});
      cairo_fill(cr);
      break;
    case Glyph::pause:
      box(cr, 0.20, 0.12, 0.22, 0.76);
      box(cr, 0.58, 0.12, 0.22, 0.76);
      cairo_fill(cr);
      break;
    case Glyph::stop:
      box(cr, 0.16, 0.16, 0.68, 0.68);
      cairo_fill(cr);
      break;
    case Glyph::previous:
      box(cr, 0.06, 0.18, 0.10, 0.64);
      // The triangles overlap by 0.02 so that no seam shows between them; both run the same way
      // round, so the overlap stays filled.
      polygon(cr, {{0.16, 0.50}, {0.52, 0.18}, {0.52, 0.82}});
      polygon(cr, {{0.50, 0.50}, {0.90, 0.18}, {0.90, 0.82}});
      cairo_fill(cr);
      break;
    case Glyph::next:
      polygon(cr, {{0.10, 0.18}, {0.50, 0.50}, {0.10, 0.82}});
      polygon(cr, {{0.48, 0.18}, {0.84, 0.50}, {0.48, 0.82}});
      box(cr, 0.84, 0.18, 0.10, 0.64);
      cairo_fill(cr);
      break;
    case Glyph::star:
      star(cr, 0.5, 0.54, 0.48, 0.2);
      cairo_fill(cr);
      break;
    case Glyph::star_outline:
      // The outer radius is 0.44 so that half the 0.08 stroke brings the points out to about 0.48,
      // the size of the filled star.
      star(cr, 0.5, 0.54, 0.44, 0.19);
      stroke(cr, 0.08);
      break;
    case Glyph::no_rating:
      cairo_arc(cr, 0.5, 0.5, 0.36, 0, 2 * M_PI);
      cairo_move_to(cr, 0.25, 0.75);
      cairo_line_to(cr, 0.75, 0.25);
      stroke(cr, 0.11);
      break;
    case Glyph::speaker:
      speaker(cr);
      cairo_arc(cr, 0.52, 0.5, 0.18, -M_PI / 4, M_PI / 4);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0.52, 0.5, 0.32, -M_PI / 4, M_PI / 4);
      stroke(cr, 0.07);
      break;
    case Glyph::speaker_muted:
      speaker(cr);
      cairo_move_to(cr, 0.62, 0.36);
      cairo_line_to(cr, 0.90, 0.64);
      cairo_move_to(cr, 0.90, 0.36);
      cairo_line_to(cr, 0.62, 0.64);
      stroke(cr, 0.08);
      break;
    case Glyph::shuffle:
      cairo_move_to(cr, 0.10, 0.28);
      cairo_curve_to(cr, 0.45, 0.28, 0.45, 0.72, 0.74, 0.72);
      cairo_move_to(cr, 0.10, 0.72);
      cairo_curve_to(cr, 0.45, 0.72, 0.45, 0.28, 0.74, 0.28);
      stroke(cr, 0.09);
      polygon(cr, {{0.70, 0.14}, {0.92, 0.28}, {0.70, 0.42}});
      polygon(cr, {{0.70, 0.58}, {0.92, 0.72}, {0.70, 0.86}});
      cairo_fill(cr);
      break;
    case Glyph::repeat:
      repeat_loop(cr);
      break;
    case Glyph::repeat_one:
      repeat_loop(cr);
      cairo_move_to(cr, 0.44, 0.44);
      cairo_line_to(cr, 0.52, 0.40);
      cairo_line_to(cr, 0.52, 0.60);
      stroke(cr, 0.07);
      break;
    case Glyph::menu:
      for (double y : {0.24, 0.50, 0.76}) {
        cairo_move_to(cr, 0.18, y);
        cairo_line_to(cr, 0.82, y);
      }
      stroke(cr, 0.11);
      break;
    case Glyph::minimize:
      cairo_move_to(cr, 0.22, 0.74);
      cairo_line_to(cr, 0.78, 0.74);
      stroke(cr, 0.13);
      break;
    case Glyph::close:
      cairo_move_to(cr, 0.24, 0.24);
      cairo_line_to(cr, 0.76, 0.76);
      cairo_move_to(cr, 0.76, 0.24);
      cairo_line_to(cr, 0.24, 0.76);
      stroke(cr, 0.13);
      break;
    case Glyph::back:
      cairo_move_to(cr, 0.86, 0.50);
      cairo_line_to(cr, 0.24, 0.50);
      stroke(cr, 0.14);
      polygon(cr, {{0.08, 0.50}, {0.42, 0.18}, {0.42, 0.82}});
      cairo_fill(cr);
      break;
    case Glyph::arrow_up:
      polygon(cr, {{0.50, 0.16}, {0.86, 0.66}, {0.14, 0.66}});
      cairo_fill(cr);
      break;
    case Glyph::arrow_down:
      polygon(cr, {{0.14, 0.34}, {0.86, 0.34}, {0.50, 0.84}});
      cairo_fill(cr);
      break;
    case Glyph::arrow_left:
      polygon(cr, {{0.66, 0.14}, {0.66, 0.86}, {0.16, 0.50}});
      cairo_fill(cr);
      break;
    case Glyph::arrow_right:
      polygon(cr, {{0.34, 0.14}, {0.84, 0.50}, {0.34, 0.86}});
      cairo_fill(cr);
      break;
    case Glyph::disc:
      disc(cr, 0.5, 0.5, 0.44);
      break;
    case Glyph::discs:
      disc(cr, 0.36, 0.42, 0.32);
      disc(cr, 0.64, 0.60, 0.34);
      break;
    case Glyph::person:
      person(cr, 0.5, 0.06, 1.08);
      break;
    case Glyph::people:
      person(cr, 0.34, 0.10, 0.84);
      person(cr, 0.66, 0.16, 0.90);
      break;
    case Glyph::link:
      // Two pill shapes, overlapping by 0.12 in the middle, are laid on a line turned 45 degrees
      // so that it rises to the right. The radius of 0.14 is half the height, which makes the ends
      // round.
      cairo_save(cr);
      cairo_translate(cr, 0.5, 0.5);
      cairo_rotate(cr, -M_PI / 4);
      look::rounded_rect(cr, -0.44, -0.14, 0.50, 0.28, 0.14);
      look::rounded_rect(cr, -0.06, -0.14, 0.50, 0.28, 0.14);
      cairo_restore(cr);
      stroke(cr, 0.09);
      break;
    case Glyph::zoom:
      magnifier(cr, true);
      break;
    case Glyph::search:
      magnifier(cr, false);
      break;
    case Glyph::plus:
      cairo_move_to(cr, 0.5, 0.16);
      cairo_line_to(cr, 0.5, 0.84);
      cairo_move_to(cr, 0.16, 0.5);
      cairo_line_to(cr, 0.84, 0.5);
      stroke(cr, 0.17);
      break;
    case Glyph::minus:
      cairo_move_to(cr, 0.18, 0.5);
      cairo_line_to(cr, 0.82, 0.5);
      stroke(cr, 0.17);
      break;
    case Glyph::note:
      note(cr, 0.06, 0.02, 0.96);
      break;
    case Glyph::notes:
      note(cr, -0.08, 0.10, 0.80);
      note(cr, 0.30, 0.00, 0.80);
      break;
    case Glyph::add_to_queue:
      for (double y : {0.22, 0.44, 0.66}) {
        cairo_move_to(cr, 0.08, y);
        cairo_line_to(cr, 0.48, y);
      }
      stroke(cr, 0.09);
      cairo_move_to(cr, 0.72, 0.44);
      cairo_line_to(cr, 0.72, 0.88);
      cairo_move_to(cr, 0.50, 0.66);
      cairo_line_to(cr, 0.94, 0.66);
      stroke(cr, 0.12);
      break;
    case Glyph::folder:
      polygon(cr, {{0.06, 0.22}, {0.38, 0.22}, {0.46, 0.32}, {0.94, 0.32}, {0.94, 0.84}, {0.06, 0.84}});
      cairo_fill(cr);
      break;
    case Glyph::film:
      box(cr, 0.14, 0.08, 0.72, 0.84);
      cairo_fill(cr);
      // CLEAR erases what was just filled and ignores the source colour. It acts on draw_glyph's
      // group, so the background shows through the holes instead of being erased too.
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      for (double y : {0.16, 0.36, 0.56, 0.76}) {
        cairo_rectangle(cr, 0.18, y, 0.08, 0.09);
        cairo_rectangle(cr, 0.74, y, 0.08, 0.09);
      }
      cairo_rectangle(cr, 0.34, 0.16, 0.32, 0.30);
      cairo_rectangle(cr, 0.34, 0.54, 0.32, 0.30);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      break;
    case Glyph::picture:
      box(cr, 0.06, 0.16, 0.88, 0.68);
      cairo_set_line_width(cr, 0.08);
      cairo_stroke(cr);
      polygon(cr, {{0.14, 0.76}, {0.40, 0.42}, {0.58, 0.62}, {0.68, 0.52}, {0.86, 0.76}});
      cairo_fill(cr);
      cairo_arc(cr, 0.70, 0.34, 0.08, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Glyph::playlist:
      for (double y : {0.20, 0.40, 0.60}) {
        cairo_move_to(cr, 0.08, y);
        cairo_line_to(cr, 0.56, y);
      }
      cairo_move_to(cr, 0.08, 0.80);
      cairo_line_to(cr, 0.40, 0.80);
      stroke(cr, 0.09);
      note(cr, 0.42, 0.36, 0.6);
      break;
    case Glyph::unknown:
      // The page is filled in the glyph's colour, then the question mark is painted over it in a
      // shade 85 percent of the way to ink.
      page(cr);
      set(cr, look::mix(colour, look::ink, 0.85));
      cairo_arc(cr, 0.51, 0.42, 0.14, M_PI, 2.3 * M_PI);
      cairo_line_to(cr, 0.51, 0.66);
      stroke(cr, 0.09);
      cairo_arc(cr, 0.51, 0.80, 0.05, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Glyph::tag:
      polygon(cr, {{0.06, 0.46}, {0.46, 0.06}, {0.92, 0.06}, {0.92, 0.52}, {0.52, 0.92}});
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_arc(cr, 0.72, 0.26, 0.08, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      break;
    case Glyph::radio:
      box(cr, 0.06, 0.36, 0.88, 0.54);
      cairo_fill(cr);
      cairo_move_to(cr, 0.22, 0.34);
      cairo_line_to(cr, 0.70, 0.08);
      stroke(cr, 0.07);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_arc(cr, 0.32, 0.63, 0.15, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_rectangle(cr, 0.58, 0.50, 0.26, 0.07);
      cairo_rectangle(cr, 0.58, 0.66, 0.26, 0.07);
      cairo_fill(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      break;
    case Glyph::waves:
      cairo_arc(cr, 0.5, 0.42, 0.10, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_move_to(cr, 0.5, 0.50);
      cairo_line_to(cr, 0.5, 0.92);
      stroke(cr, 0.09);
      for (double r : {0.24, 0.40}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.5, 0.42, r, 3 * M_PI / 4, 5 * M_PI / 4);
        cairo_arc(cr, 0.5, 0.42, r, -M_PI / 4, M_PI / 4);
        cairo_new_sub_path(cr);
      }
      stroke(cr, 0.07);
      break;
    case Glyph::sampler:
      disc(cr, 0.42, 0.56, 0.36);
      star(cr, 0.78, 0.24, 0.22, 0.09);
      cairo_fill(cr);
      break;
    case Glyph::chart:
      box(cr, 0.10, 0.52, 0.20, 0.38);
      box(cr, 0.40, 0.14, 0.20, 0.76);
      box(cr, 0.70, 0.34, 0.20, 0.56);
      cairo_fill(cr);
      break;
    case Glyph::library:
      box(cr, 0.08, 0.14, 0.16, 0.74);
      box(cr, 0.30, 0.14, 0.16, 0.74);
      cairo_fill(cr);
      cairo_save(cr);
      // Turning about the top left corner by about 17 degrees anticlockwise swings the foot to the
      // right: the bottom left corner lands near (0.78, 0.89), level with the upright boxes, which
      // end at 0.88.
      cairo_translate(cr, 0.56, 0.18);
      cairo_rotate(cr, -0.3);
      box(cr, 0.0, 0.0, 0.16, 0.74);
      cairo_restore(cr);
      cairo_fill(cr);
      break;
    case Glyph::heart:
      cairo_move_to(cr, 0.5, 0.88);
      cairo_curve_to(cr, 0.10, 0.60, 0.02, 0.36, 0.14, 0.22);
      cairo_curve_to(cr, 0.26, 0.08, 0.44, 0.12, 0.5, 0.28);
      // The right half mirrors the left with x replaced by 1 - x, so a change to one side needs
      // the same on the other.
      cairo_curve_to(cr, 0.56, 0.12, 0.74, 0.08, 0.86, 0.22);
      cairo_curve_to(cr, 0.98, 0.36, 0.90, 0.60, 0.5, 0.88);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case Glyph::service:
      cairo_arc(cr, 0.5, 0.5, 0.44, 0, 2 * M_PI);
      cairo_fill(cr);
      set(cr, look::mix(colour, look::ink, 0.85));
      note(cr, 0.16, 0.14, 0.70);
      break;
  }
}

}  // namespace

// Drops any path the caller was building, since cairo_save does not keep paths, and leaves the
// group as the current source. Callers must set their colour and path anew afterwards.
void draw_glyph(cairo_t *cr, Glyph glyph, double cx, double cy, double size, look::Colour colour) {
  // A group of its own, so that the holes some glyphs cut stay inside the glyph.
  cairo_push_group(cr);
  cairo_save(cr);
  // Moves first, then scales: size 20 centred on (50, 30) maps (0, 0) to (40, 20) and (1, 1) to
  // (60, 40).
  cairo_translate(cr, cx - size / 2, cy - size / 2);
  cairo_scale(cr, size, size);
  cairo_new_path(cr);
  look::set(cr, colour);
  draw_unit(cr, glyph, colour);
  // Must come before the group is popped, because popping undoes the save made by the push and the
  // two have to nest.
  cairo_restore(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}
