// Skin images decoded ahead: whichever side decodes a file (the prefetch thread, or the caller
// that came first), the caller gets the file's pixels, in an image of its own.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <cstring>

#include <string>
#include <vector>

#include "tests/ui/harness/gtk_harness.h"
#include "ui/widgets/skin_images.h"

namespace {

using namespace gtk_test;

bool same_pixels(GdkPixbuf *a, GdkPixbuf *b) {
  if (a == nullptr || b == nullptr)
    return a == b;
  int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  if (width != gdk_pixbuf_get_width(b) || height != gdk_pixbuf_get_height(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
    return false;
  size_t row_bytes = size_t(width) * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < height; ++y)
    if (memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
               gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b), row_bytes) != 0)
      return false;
  return true;
}

// The file as decoded without any prefetch.
GdkPixbuf *direct(const std::string &file) {
  return gdk_pixbuf_new_from_file(file.c_str(), nullptr);
}

TEST(SkinImages, EachCallerGetsTheFilesPixelsWhicheverSideDecodedThem) {
  SkinDir skins;
  std::vector<std::string> files;
  for (int i = 0; i < 16; ++i)
    files.push_back(skins.add("image" + std::to_string(i) + ".png", 300, 200, [i](int x, int y) {
      return Rgba{(x * i) & 255, (y + i) & 255, (x ^ y) & 255, 128 + i};
    }));
  files.push_back(skins.path("missing.png"));
  files.push_back(files[3]);  // named twice
  std::string other = skins.add("other.png", 20, 10, Rgba{1, 2, 3, 255});
  // The caller asks from the end while the thread decodes from the start: some files are
  // decoded here, some waited for, some already done; again and again, for the races.
  for (int round = 0; round < 20; ++round) {
    skin_prefetch_start(files);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
      GdkPixbuf *got = skin_image_load(file->c_str());
      GdkPixbuf *expected = direct(*file);
      EXPECT_TRUE(same_pixels(got, expected)) << *file << ", round " << round;
      if (got != nullptr)
        g_object_unref(got);
      if (expected != nullptr)
        g_object_unref(expected);
    }
    skin_prefetch_stop();
  }
  // A file not prefetched is decoded for the caller; nothing prefetched, nothing kept.
  GdkPixbuf *got = skin_image_load(other.c_str());
  GdkPixbuf *expected = direct(other);
  EXPECT_TRUE(same_pixels(got, expected));
  g_object_unref(got);
  g_object_unref(expected);
  EXPECT_EQ(skin_image_load(nullptr), nullptr);
  skin_prefetch_stop();
}

// A FIFO among the images is a missing image, read without blocking, whichever side comes to it:
// the thread, the caller, or the scaling reader.
TEST(SkinImages, AFifoIsAMissingImage) {
  SkinDir skins;
  std::string image = skins.add("image.png", 10, 8, Rgba{1, 2, 3, 255});
  std::string fifo = skins.path("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (bool prefetched : {false, true}) {
    SCOPED_TRACE(prefetched ? "prefetched" : "decoded here");
    if (prefetched)
      skin_prefetch_start({fifo, image});
    EXPECT_EQ(skin_image_load(fifo.c_str()), nullptr);
    EXPECT_EQ(skin_image_load_scaled(fifo.c_str(), 5, 4), nullptr);
    GdkPixbuf *got = skin_image_load(image.c_str());
    ASSERT_NE(got, nullptr);
    g_object_unref(got);
    GdkPixbuf *scaled = skin_image_load_scaled(image.c_str(), 5, 4);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(scaled), 5);
    EXPECT_EQ(gdk_pixbuf_get_height(scaled), 4);
    g_object_unref(scaled);
    skin_prefetch_stop();
  }
}

// A caller may draw on what it gets: the next caller still gets the file as it is.
TEST(SkinImages, AnImageDrawnOnIsNotWhatTheNextCallerGets) {
  SkinDir skins;
  std::string file = skins.add("button.png", 40, 30, Rgba{10, 20, 30, 255});
  skin_prefetch_start({file});
  GdkPixbuf *first = skin_image_load(file.c_str());
  ASSERT_NE(first, nullptr);
  gdk_pixbuf_fill(first, 0xff0000ff);
  GdkPixbuf *second = skin_image_load(file.c_str());
  GdkPixbuf *expected = direct(file);
  EXPECT_TRUE(same_pixels(second, expected));
  EXPECT_FALSE(same_pixels(first, second));
  for (GdkPixbuf *image : {first, second, expected})
    g_object_unref(image);
  // Stopped with nothing taken: what was decoded is freed (the leak checker would say).
  skin_prefetch_stop();
  skin_prefetch_start({file});
  skin_prefetch_stop();
}

}  // namespace
