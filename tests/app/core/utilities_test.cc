// Time texts, markup stripping and line counting, image scaling and the cleaning of row titles.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/core/bounded_text.h"
#include "app/core/item_kind.h"
#include "app/core/item_title.h"
#include "app/core/pixbuf_scale.h"
#include "app/core/text.h"
#include "app/core/time_text.h"

namespace {

// A new string as std::string ("(null)" for NULL), freed.
std::string take(char *text) {
  // The text is copied before it is freed, so a caller can compare the result without owning
  // anything. "(null)" keeps a NULL apart from an empty text.
  std::string result = text != nullptr ? text : "(null)";
  g_free(text);
  return result;
}

TEST(TimeText, SecondsToText) {
  struct Case {
    int seconds;
    const char *text;
  };
  // Hours appear only from 3600 seconds on and are not padded: 3725 is 1 h, 2 min and 5 s. 360000
  // seconds are 100 hours and stop at 99:59:59. INT_MIN has no positive counterpart in an int, so
  // it checks that the sign is taken off without overflow.
  for (const Case &c : {Case{0, "00:00"}, {59, "00:59"}, {3600, "1:00:00"}, {3725, "1:02:05"},
                        {36000, "10:00:00"}, {360000, "99:59:59"}, {400000, "99:59:59"}, {-61, "-01:01"},
                        {-3725, "-1:02:05"}, {INT_MIN, "-99:59:59"}}) {
    EXPECT_EQ(take(time_seconds_to_string(c.seconds)), c.text) << c.seconds;
  }
}

TEST(TimeText, TextToSeconds) {
  struct Case {
    const char *text;
    int seconds;
  };
  // "5:07" gives 0 while "1:02:03" is read, so a single leading digit is accepted for hours but
  // not for minutes. The huge hour count is held to the most whole hours that fit an int: 596523 *
  // 3600 = 2147482800.
  for (const Case &c : {Case{"05:07", 307}, {"1:02:03", 3723}, {"10:00", 600}, {"1:00:00", 3600}, {"5:07", 0},
                        {"ab:cd", 0}, {"", 0}, {nullptr, 0}, {"99999999999999999999:00:00", INT_MAX / 3600 * 3600}}) {
    EXPECT_EQ(time_string_to_seconds(c.text), c.seconds) << (c.text ? c.text : "NULL");
  }
}

TEST(Text, MarkupAndLines) {
  struct Case {
    const char *text;
    const char *plain;
    int lines;
  };
  for (const Case &c : {Case{"<b>Bold</b> rest", "Bold rest", 0}, {"a > b", "a  b", 0},
                        {"Title\n<i>Artist</i>", "Title\nArtist", 1}, {"one\ntwo\n", "one\ntwo\n", 2},
                        {"open <tag never closed", "open ", 0}, {"", "", 0}, {nullptr, "(null)", 0}}) {
    EXPECT_EQ(take(text_strip_markup(c.text)), c.plain) << (c.text ? c.text : "NULL");
    EXPECT_EQ(text_count_lines(c.text), c.lines) << (c.text ? c.text : "NULL");
  }
}

TEST(PixbufScale, KeepsRatioOrTakesSidesAsAsked) {
  struct Case {
    int image_width, image_height, width, height;
    gboolean keep;
    int out_width, out_height;
  };
  // With the ratio kept, 400x200 into 120x120 shrinks by 0.3 to 120x60. Without it, -1 leaves that
  // side as it was. For 5000x1 the short side would be 0.024 pixels and is raised to 1, since an
  // image cannot have an empty side.
  for (const Case &c : {Case{400, 200, 120, 120, TRUE, 120, 60}, {200, 400, 120, 120, TRUE, 60, 120},
                        {400, 200, -1, 50, FALSE, 400, 50}, {400, 200, 30, -1, FALSE, 30, 200},
                        {5000, 1, 120, 120, TRUE, 120, 1}, {1, 5000, 120, 120, TRUE, 1, 120}}) {
    GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, c.image_width, c.image_height);
    ASSERT_NE(image, nullptr);
    GdkPixbuf *scaled = pixbuf_scale(image, c.width, c.height, c.keep);
    ASSERT_NE(scaled, nullptr) << c.image_width << "x" << c.image_height;
    EXPECT_EQ(gdk_pixbuf_get_width(scaled), c.out_width) << c.image_width << "x" << c.image_height;
    EXPECT_EQ(gdk_pixbuf_get_height(scaled), c.out_height) << c.image_width << "x" << c.image_height;
    // The result is released apart from the source, so pixbuf_scale has to return a reference of
    // its own.
    g_object_unref(scaled);
    g_object_unref(image);
  }
  EXPECT_EQ(pixbuf_scale(nullptr, 10, 10, TRUE), nullptr);
}

TEST(ItemTitle, RankAndSecondLineGo) {
  struct Case {
    int kind;
    const char *title;
    const char *cleaned;
  };
  // The kind decides what goes. Ranked kinds lose everything through the first point, so "3 . Vol.
  // 2" keeps its second point and the leading space. A plain track keeps both its point and its
  // second line, which a search result loses.
  for (const Case &c : {Case{ITEM_KIND_CHART_TRACK, "12 . Name", " Name"},
                        {ITEM_KIND_RANKED_ALBUM, "3 . Vol. 2", " Vol. 2"},
                        {ITEM_KIND_TRACK, "Mr. Blue", "Mr. Blue"},
                        {ITEM_KIND_CHART_TRACK, "No point", "No point"},
                        {ITEM_KIND_SEARCH_TRACK, "Song\nArtist", "Song"},
                        {ITEM_KIND_TRACK, "Song\nArtist", "Song\nArtist"},
                        {ITEM_KIND_CHANNEL, nullptr, "(null)"}}) {
    EXPECT_EQ(take(server_item_title(c.kind, c.title)), c.cleaned) << c.kind;
  }
}

TEST(BoundedText, CutsBelowTheBoundAtACharacterBoundary) {
  struct Case {
    const char *format;
    const char *value;
    size_t size;
    std::string expected;
  };
  // The size counts the terminating byte, so 4 leaves room for 3. "é" takes two bytes and would
  // end at the fourth, so it is left out whole. "€€!" needs 7 bytes and has 5, enough for one
  // three-byte "€". A null value counts as empty.
  const Case cases[] = {
      {"Remove %s?", "Blue", 100, "Remove Blue?"},
      {"%s", "abcdef", 4, "abc"},
      {"%s", "ab\xC3\xA9", 4, "ab"},               // "é" would straddle the bound
      {"%s", "ab\xC3\xA9", 5, "ab\xC3\xA9"},      // it fits
      {"%s!", "\xE2\x82\xAC\xE2\x82\xAC", 6, "\xE2\x82\xAC"},  // "€€!" into 5 bytes
      {"[%s]", nullptr, 100, "[]"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(format_bounded(c.format, c.value, c.size), c.expected) << c.format << " " << c.size;
  std::string long_title(300, 'x');
  EXPECT_EQ(format_bounded("%s", long_title.c_str(), 100).size(), 99u);
}

}  // namespace
