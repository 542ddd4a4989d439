// The decoding-work checks on images cheap to send and costly to decode: refused from their
// bytes as an incompatible format, while still pictures of the same kinds load, whatever follows
// their end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/costly_images.h"
#include "ui/widgets/image_load_checked.h"
#include "ui/widgets/image_work.h"

namespace tunelark::test {
namespace {

// Bytes of a PNG of one colour.
std::string png(int side) {
  GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, side, side);
  gdk_pixbuf_fill(image, 0x3c5adcff);
  return gtk_test::encode_image(image);
}

// `jpeg` with `junk` and fill bytes before each of its markers' start-of-scan, which a decoder
// skips.
std::string with_junk_before_scans(const std::string &jpeg, const std::string &junk) {
  std::string result;
  for (size_t at = 0; at < jpeg.size(); ++at) {
    if (jpeg.compare(at, 2, "\xff\xda") == 0)
      result += junk + "\xff\xff";
    result += jpeg[at];
  }
  return result;
}

TEST(ImageWork, CostlyImagesAreRefusedAndStillOnesLoadWhateverFollowsThem) {
  // A picture of 2500 x 2500 (the largest accepted) costs some 0.5 ms a scan here.
  const std::string bomb_jpeg = progressive_jpeg(2500, 1000);
  const std::string still_jpeg = progressive_jpeg(256, 10);
  const std::string still_gif = animated_gif(16, 1);
  const std::string many_frames = animated_gif(16, 1000);
  struct Case {
    const char *name;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"usual progressive JPEG", still_jpeg, true},
      {"JPEG repeating its scans", bomb_jpeg, false},
      {"JPEG with its scans behind junk", with_junk_before_scans(bomb_jpeg, "junk"), false},
      {"JPEG followed by more scans", still_jpeg + bomb_jpeg.substr(2), true},
      {"GIF of one frame", still_gif, true},
      {"GIF of a few frames", animated_gif(16, 5), true},
      {"GIF of many frames", many_frames, false},
      {"GIF followed by more frames", still_gif + many_frames.substr(13), true},
      {"PNG followed by junk", png(40) + std::string(100000, 'x'), true},
  };
  TempDir directory;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (directory / "image").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    ImageRefusal refusal = ImageRefusal::kNone;
    GdkPixbuf *image = image_load_checked(file.c_str(), 120, 120, TRUE, &refusal);
    EXPECT_EQ(image != nullptr, c.loads);
    EXPECT_EQ(refusal, c.loads ? ImageRefusal::kNone : ImageRefusal::kIncompatibleFormat);
    if (image != nullptr)
      g_object_unref(image);
  }
}

TEST(ImageWork, TruncatedAndEmptyImagesCountWhatTheyHold) {
  const std::string jpeg = progressive_jpeg(64, 10);
  const std::string gif = animated_gif(16, 5);
  EXPECT_EQ(jpeg_scan_count(jpeg), 10);
  EXPECT_EQ(gif_frame_count(gif), 5);
  for (size_t cut : {size_t(0), size_t(1), size_t(3), jpeg.size() / 2, jpeg.size() - 3})
    EXPECT_LE(jpeg_scan_count(jpeg.substr(0, cut)), 10) << cut;
  for (size_t cut : {size_t(0), size_t(6), size_t(12), gif.size() / 2, gif.size() - 1})
    EXPECT_LE(gif_frame_count(gif.substr(0, cut)), 5) << cut;
  // A segment length that points past the end, and one too short to be a length.
  EXPECT_EQ(jpeg_scan_count(std::string("\xff\xd8\xff\xda\xff\xff", 6)), 1);
  EXPECT_EQ(jpeg_scan_count(std::string("\xff\xd8\xff\xe0\x00\x01\xff\xda\x00\x02", 10)), 0);
}

}  // namespace
}  // namespace tunelark::test
