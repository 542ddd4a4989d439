/*
 * Converts between scroll values and pixel rows, both ways, from one ScrollGeometry. The thumb's
 * centre moves linearly between the start and end centres: scroll_thumb_y maps a value to a row
 * and scroll_value_at inverts it. The functions keep no state, and all but scroll_thumb_length
 * depend on a thumb_length already filled in where they use it.
 */
#include "ui/widgets/scroll_bar_geometry.h"

#include <algorithm>

namespace {

// Height the thumb's travel is measured on: the trough image's, or the window's without one.
int trough_height(const ScrollGeometry &geometry) {
  return geometry.trough_height >= 0 ? geometry.trough_height : geometry.height;
}

// Length of the track the thumb can cover: the trough less both arrows.
int track_length(const ScrollGeometry &geometry) {
  return trough_height(geometry) - 2 * scroll_arrow_length;
}

// Range the value moves over; 0 or less when everything fits on one page.
double scrollable_range(const ScrollGeometry &geometry) {
  return geometry.upper - geometry.page_size - geometry.lower;
}

}  // namespace

int scroll_thumb_length(const ScrollGeometry &geometry) {
  int range = static_cast<int>(geometry.upper - geometry.lower);
  int track = track_length(geometry);
  // On a track of 300, a page of 20 in a range of 100 gives 60; a page of 5 gives 15, raised to
  // 30. An empty range fills the track and avoids dividing by 0.
  int length = range > 0 ? static_cast<int>(geometry.page_size / range * track) : track;
  return std::max(length, scroll_min_thumb_length);
}

double scroll_start_centre(const ScrollGeometry &geometry) {
  // Height and trough of 340 with a thumb of 60 give 170 + 20 - 140 = 50; the end centre is 290.
  return geometry.height * 0.5 + scroll_arrow_length - (trough_height(geometry) - geometry.thumb_length) * 0.5;
}

double scroll_end_centre(const ScrollGeometry &geometry) {
  return geometry.height * 0.5 - scroll_arrow_length + (trough_height(geometry) - geometry.thumb_length) * 0.5;
}

double scroll_ratio(const ScrollGeometry &geometry) {
  double range = scrollable_range(geometry);
  return range > 0.0 ? geometry.value / range : 0.0;
}

int scroll_thumb_y(const ScrollGeometry &geometry) {
  double s0 = scroll_start_centre(geometry);
  double s1 = scroll_end_centre(geometry);
  // Continuing that example, value 40 of a scrollable 80 gives 50 + 0.5 * 240 - 30 = 140.
  int y = static_cast<int>(s0 + scroll_ratio(geometry) * (s1 - s0) - geometry.thumb_length * 0.5);
  if (y < scroll_arrow_length)
    return scroll_arrow_length;
  return std::min(y, geometry.height - geometry.thumb_length - scroll_arrow_length);
}

ScrollZone scroll_zone_at(const ScrollGeometry &geometry, int x, int y) {
  if (x <= 0 || x >= geometry.width)
    return ScrollZone::none;
  int h = geometry.height;
  // In a window less than 40 high the arrow zones overlap, and the start arrow wins.
  if (y > 0 && y < scroll_arrow_length)
    return ScrollZone::start_arrow;
  if (y > h - scroll_arrow_length && y < h)
    return ScrollZone::end_arrow;
  if (y > scroll_arrow_length && y < h - scroll_arrow_length)
    return ScrollZone::trough;
  return ScrollZone::none;
}

bool scroll_thumb_hit(const ScrollGeometry &geometry, int y) {
  int top = scroll_thumb_y(geometry);
  return top <= y && y <= top + geometry.thumb_length;
}

double scroll_value_at(const ScrollGeometry &geometry, int y) {
  double s0 = scroll_start_centre(geometry);
  double s1 = scroll_end_centre(geometry);
  // A trough of 100 with a thumb of 60 makes both centres equal, which would divide by 0. Both are
  // multiples of one half, so comparing them exactly works.
  if (s1 == s0)
    return scrollable_range(geometry) > 0.0 ? geometry.value : 0.0;
  return (y - s0) / (s1 - s0) * scrollable_range(geometry);
}
