#pragma once

#include <cairo.h>

#include "ui/skin/look.h"

// The pictograms, drawn as vectors in one square so that faces, icons and overlays share them.
enum class Glyph {
  none,
  play,
  pause,
  stop,
  previous,
  next,
  star,
  star_outline,
  no_rating,
  speaker,
  speaker_muted,
  shuffle,
  repeat,
  repeat_one,
  menu,
  minimize,
  close,
  back,
  arrow_up,
  arrow_down,
  arrow_left,
  arrow_right,
  disc,
  discs,
  person,
  people,
  link,
  zoom,
  plus,
  minus,
  note,
  notes,
  add_to_queue,
  folder,
  film,
  picture,
  playlist,
  unknown,
  tag,
  radio,
  waves,
  sampler,
  chart,
  search,
  library,
  heart,
  service,
};

// Draws `glyph` in `colour`, centred on (cx, cy), fitting a square of `size` pixels.
void draw_glyph(cairo_t *cr, Glyph glyph, double cx, double cy, double size, look::Colour colour);
