#include "ui/widgets/scroll_bar_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 30 x 480 bar whose trough image is as tall as the window, on a list of 0 to 100.
ScrollGeometry bar(double value, double page_size, int thumb_length, double upper = 100.0) {
  ScrollGeometry g;
  g.width = 30;
  g.height = 480;
  g.trough_height = 480;
  g.thumb_length = thumb_length;
  g.value = value;
  g.upper = upper;
  g.page_size = page_size;
  return g;
}

TEST(ScrollBarGeometry, ThumbLengthFollowsThePage) {
  struct Case {
    const char *what;
    ScrollGeometry geometry;
    int length;
  };
  ScrollGeometry tall = bar(0, 10, 0);
  tall.trough_height = 440;
  ScrollGeometry small_page = tall;
  small_page.page_size = 1;
  ScrollGeometry no_trough = bar(0, 10, 0, 0.0);
  no_trough.trough_height = -1;
  for (const Case &c :
       {Case{"page 10 of 100 on a 440 trough", tall, 40}, Case{"page 1 is raised to the minimum", small_page, 30},
        Case{"page 50 of 100 on a 480 trough", bar(0, 50, 0), 220},
        Case{"empty range takes the whole track", bar(0, 0, 0, 0.0), 440},
        Case{"no trough image uses the window", no_trough, 440}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scroll_thumb_length(c.geometry), c.length);
  }
}

TEST(ScrollBarGeometry, ThumbPositionStaysBetweenTheArrows) {
  struct Case {
    const char *what;
    ScrollGeometry geometry;
    int y;
  };
  for (const Case &c :
       {Case{"at the start", bar(0, 10, 44), 20}, Case{"at the end", bar(90, 10, 44), 480 - 44 - 20},
        Case{"half way", bar(45, 10, 44), 20 + (440 - 44) / 2}, Case{"all rows fit on one page", bar(0, 100, 440), 20},
        Case{"page larger than the range", bar(0, 150, 440), 20},
        Case{"value past the end", bar(200, 10, 44), 480 - 44 - 20}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scroll_thumb_y(c.geometry), c.y);
  }
  EXPECT_EQ(scroll_ratio(bar(0, 100, 440)), 0.0);
}

TEST(ScrollBarGeometry, HitZonesAndTheirBoundaryRows) {
  ScrollGeometry g = bar(0, 10, 44);
  struct Case {
    int x, y;
    ScrollZone zone;
  };
  for (const Case &c :
       {Case{15, 0, ScrollZone::none}, Case{15, 1, ScrollZone::start_arrow}, Case{15, 19, ScrollZone::start_arrow},
        Case{15, 20, ScrollZone::none}, Case{15, 21, ScrollZone::trough}, Case{15, 459, ScrollZone::trough},
        Case{15, 460, ScrollZone::none}, Case{15, 461, ScrollZone::end_arrow}, Case{15, 479, ScrollZone::end_arrow},
        Case{15, 480, ScrollZone::none}, Case{0, 100, ScrollZone::none}, Case{30, 100, ScrollZone::none},
        Case{29, 100, ScrollZone::trough}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(scroll_zone_at(g, c.x, c.y), c.zone);
  }
  // The thumb runs from 20 to 64, both ends included, whatever x.
  EXPECT_FALSE(scroll_thumb_hit(g, 19));
  EXPECT_TRUE(scroll_thumb_hit(g, 20));
  EXPECT_TRUE(scroll_thumb_hit(g, 64));
  EXPECT_FALSE(scroll_thumb_hit(g, 65));
}

TEST(ScrollBarGeometry, ValueFromThePointer) {
  ScrollGeometry g = bar(0, 10, 44);
  EXPECT_DOUBLE_EQ(scroll_value_at(g, 42), 0.0);         // centre of the thumb at its start
  EXPECT_DOUBLE_EQ(scroll_value_at(g, 480 - 42), 90.0);  // and at its end
  EXPECT_DOUBLE_EQ(scroll_value_at(g, 240), 45.0);
  // When all rows fit the thumb has no travel: the value stays at the start.
  double fit = scroll_value_at(bar(0, 100, 440), 300);
  EXPECT_FALSE(std::isnan(fit));
  EXPECT_EQ(fit, 0.0);
  // A thumb without travel on a scrollable list keeps the value.
  ScrollGeometry stuck = bar(30, 10, 30);
  stuck.trough_height = 70;
  EXPECT_EQ(scroll_value_at(stuck, 300), 30.0);
}

}  // namespace
