/*
 * Writes small two-frame GIFs made from computed pixels and loads them again through GdkPixbuf's
 * animation reader. The image kept in memory is the reference for size, delays, colours and
 * transparency, so an error shows as a count of wrong pixels for a frame.
 */
#include "ui/skin/gif_writer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// GdkPixbuf reads back what the writer wrote, pixel for pixel, for palettes of every code size
// (the LZW code width depends on it) and for images long enough to need many clear codes.
TEST(GifWriter, GdkPixbufReadsEveryPixelBack) {
  struct Case {
    int colours, width, height, transparent;
  };
  // The transparent index is -1 for none, and otherwise tries the first, a middle and the last
  // palette entry.
  tunelark::test::TempDir dir;
  for (const Case &c : {Case{2, 5, 3, -1}, Case{4, 16, 16, 0}, Case{9, 16, 16, 0}, Case{16, 33, 7, 3},
                        Case{100, 64, 40, -1}, Case{256, 97, 61, 255}}) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.width << "x" << c.height);
    GifImage gif{c.width, c.height, {}, c.transparent, {}};
    for (int i = 0; i < c.colours; ++i)
      gif.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    for (int frame = 0; frame < 2; ++frame) {
      // Delays are in hundredths of a second, 10 and then 15, so the reader must report 100 and
      // 150 milliseconds.
      GifFrame out{{}, 10 + 5 * frame};
      // The frame number shifts the pattern so that the frames differ: with 9 colours, the pixel
      // at x 2, y 1 is index 0 and then 5.
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          out.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 13 + frame * 5) % c.colours));
      gif.frames.push_back(out);
    }
    std::string path = (dir / "image.gif").string();
    ASSERT_TRUE(gif_write(path, gif));

    GdkPixbufAnimation *animation = gdk_pixbuf_animation_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(animation, nullptr);
    // A made-up clock steps the animation, so the test need not wait for real time.
    GTimeVal now{1000, 0};
    GdkPixbufAnimationIter *iter = gdk_pixbuf_animation_get_iter(animation, &now);
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(gdk_pixbuf_animation_iter_get_delay_time(iter), gif.frames[frame].delay_cs * 10);
      GdkPixbuf *pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter);
      ASSERT_EQ(gdk_pixbuf_get_width(pixbuf), c.width);
      ASSERT_EQ(gdk_pixbuf_get_height(pixbuf), c.height);
      int channels = gdk_pixbuf_get_n_channels(pixbuf), mismatches = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          const guchar *p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * channels;
          int index = gif.frames[frame].pixels[y * c.width + x];
          // The colour beneath a transparent pixel does not matter, only that its alpha is 0.
          // Other pixels must match in all three colours and be fully opaque.
          if (index == c.transparent) {
            mismatches += channels == 4 && p[3] != 0;
          } else {
            const auto &rgb = gif.palette[index];
            mismatches += p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2] || (channels == 4 && p[3] != 255);
          }
        }
      EXPECT_EQ(mismatches, 0) << "frame " << frame;
      // Hundredths become microseconds: 10 gives 100000, which moves the clock to the end of the
      // first frame.
      g_time_val_add(&now, gif.frames[frame].delay_cs * 10 * 1000);
      gdk_pixbuf_animation_iter_advance(iter, &now);
    }
    g_object_unref(iter);
    g_object_unref(animation);
  }
}

}  // namespace
