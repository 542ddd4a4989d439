#pragma once

// Geometry of the scroll bar, as pure functions of its window, images and adjustment, so that
// drawing, hit testing and dragging agree.

// Height of each arrow zone at the two ends of the bar.
inline constexpr int scroll_arrow_length = 20;
// Shortest thumb.
inline constexpr int scroll_min_thumb_length = 30;

// What the scroll bar needs to know to place its thumb.
struct ScrollGeometry {
  int width = 0;  // window size
  int height = 0;
  int trough_height = -1;  // trough image height, -1 without trough image
  int thumb_length = 0;    // current thumb length
  double value = 0.0;      // adjustment
  double lower = 0.0;
  double upper = 0.0;
  double page_size = 0.0;
};

// Where a pointer position falls.
enum class ScrollZone { none, start_arrow, end_arrow, trough };

// Length of the thumb for the given page size over the adjustment's range, at least 30.
int scroll_thumb_length(const ScrollGeometry &geometry);

// Centre of the thumb at the start (s0) and at the end (s1) of its travel.
double scroll_start_centre(const ScrollGeometry &geometry);
double scroll_end_centre(const ScrollGeometry &geometry);

// Position of the value within its range, 0 at the start; 0 when all rows fit on one page.
double scroll_ratio(const ScrollGeometry &geometry);

// Top of the thumb, kept clear of both arrow zones.
int scroll_thumb_y(const ScrollGeometry &geometry);

// The arrow or trough zone holding (x, y); rows 20 and height - 20 are in none.
ScrollZone scroll_zone_at(const ScrollGeometry &geometry, int x, int y);

// Whether y lies on the thumb, ends included.
bool scroll_thumb_hit(const ScrollGeometry &geometry, int y);

// Value that puts the thumb's centre at pointer row y (before clamping); the current value when
// the thumb has no travel.
double scroll_value_at(const ScrollGeometry &geometry, int y);
