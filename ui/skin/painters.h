#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "ui/skin/glyphs.h"

// Painters of the skin images by role. Each draws a whole image of the given size on a cleared
// surface; the generator then fixes the alpha channel as the image's role asks.
using Painter = std::function<void(cairo_t *cr, int width, int height)>;

namespace paint {

// Window backgrounds (opaque; they tile from the top-left corner).
Painter chrome();                    // plain chrome: edges, margins, fills
Painter top_bar();                   // the 39-pixel bars along the top, lit from above
Painter frame_below();               // the strip between a top bar and a list, shading onto the list
Painter bed(look::Colour colour);    // a flat panel: list beds, scroll-bar beds
Painter paper();                     // the light pages behind dark text
Painter plate();                     // a light plate under dark text, with a hairline below
Painter tag();                       // a small rounded light plate on chrome, under dark text
Painter dark_plate();                // a dark plate under white text
Painter bezel();                     // the frame around the album art
Painter divider();                   // the light line between the album's details and its tracks
Painter transport_bed();             // the row under the transport buttons
Painter strip(bool marked = false);  // the tall strips between the views; marked: a page stands in

// A crop of what `painter` draws at virtual_width x virtual_height, from (x, y): an image that must
// continue the one beside or below it.
Painter crop(Painter painter, int virtual_width, int virtual_height, int x, int y);

// Button faces by state.
enum class State { normal, pressed, off, on };
enum class Shape { rounded, pill };
Painter button(Glyph glyph, State state, Shape shape = Shape::rounded);
Painter word_button(const std::string &word, State state);  // a face that stands for a word
Painter blank_button(State state);                          // the face under a labelled button's text

// Pictograms on a transparent ground (rating marks, link, zoom mark, list plus).
Painter mark(Glyph glyph, look::Colour colour);

// Scroll bars and value bars.
Painter trough();
enum class ThumbPart { top, middle, bottom };
Painter thumb(ThumbPart part);
Painter bar();
Painter knob();

// Selected rows: one-bit alpha, rounded at the row's outer ends.
enum class Ends { left, right, both };
Painter selection(bool focused, Ends ends);

// Full-screen overlays beside the picture: a translucent tab at the left or right edge.
Painter overlay(Glyph glyph, bool at_left);
// A translucent round badge with a pictogram, readable over any picture.
Painter badge(Glyph glyph);

// Opaque pictures: default album art and default artist picture.
Painter picture(Glyph glyph);

// The dialog skin: teal, rounded corners left transparent for the window shape.
Painter dialog();

// A list icon of the icon theme (16 pixels).
Painter list_icon(Glyph glyph, bool own);

}  // namespace paint
