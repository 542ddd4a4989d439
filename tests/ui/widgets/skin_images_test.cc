// Skin images decoded ahead: whichever side decodes a file (the prefetch thread, or the caller
// that came first), the caller gets the file's pixels, in an image of its own; a file is decoded
// once, and a stopped thread ends at its next image.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

// Every decode, by file, through the decode hook; the prefetch thread is held before it decodes
// `held` until released.
struct Decodes {
  std::mutex mutex;
  std::condition_variable changed;
  GThread *main_thread = g_thread_self();
  std::string held;
  bool holding = false, released = false;  // the thread waits in the hook; it may go on
  std::vector<std::string> on_thread;      // the thread's decodes, in order
  std::map<std::string, int> count;        // every decode, either side
};
Decodes *decodes = nullptr;

void count_decode(const char *file) {
  std::unique_lock lock(decodes->mutex);
  decodes->count[file]++;
  if (g_thread_self() == decodes->main_thread)
    return;
  decodes->on_thread.emplace_back(file);
  if (file == decodes->held) {
    decodes->holding = true;
    decodes->changed.notify_all();
    decodes->changed.wait(lock, [] { return decodes->released; });
  }
}

class SkinPrefetchThread : public ::testing::Test {
 protected:
  SkinPrefetchThread() {
    decodes = &decodes_;
    skin_images_set_decode_hook(count_decode);
    for (const char *name : {"a.png", "b.png", "c.png"})
      files_.push_back(skins_.add(name, 64, 48, Rgba{40, 80, 120, 255}));
  }
  ~SkinPrefetchThread() override {
    release();
    skin_prefetch_stop();
    skin_images_set_decode_hook(nullptr);
    decodes = nullptr;
  }
  // Starts the prefetch with the thread held on the first file.
  void start_held() {
    decodes_.held = files_[0];
    skin_prefetch_start(files_);
    std::unique_lock lock(decodes_.mutex);
    ASSERT_TRUE(decodes_.changed.wait_for(lock, std::chrono::seconds(30), [&] { return decodes_.holding; }));
  }
  // Lets the thread go on, now or after `delay` (on a thread of its own, while this one waits).
  void release() {
    std::lock_guard lock(decodes_.mutex);
    decodes_.released = true;
    decodes_.changed.notify_all();
  }
  std::thread release_after(std::chrono::milliseconds delay) {
    return std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      release();
    });
  }

  Decodes decodes_;
  SkinDir skins_;
  std::vector<std::string> files_;
};

// The caller asks for the image the thread is decoding, which takes longer than a second: it
// waits for it and gets it, decoded once.
TEST_F(SkinPrefetchThread, AnImageBeingDecodedIsWaitedForNeverDecodedTwice) {
  start_held();
  std::thread releaser = release_after(std::chrono::milliseconds(1500));
  GdkPixbuf *got = skin_image_load(files_[0].c_str());
  releaser.join();
  GdkPixbuf *expected = direct(files_[0]);
  EXPECT_TRUE(same_pixels(got, expected));
  for (GdkPixbuf *image : {got, expected})
    if (image != nullptr)
      g_object_unref(image);
  std::lock_guard lock(decodes_.mutex);
  EXPECT_EQ(decodes_.count[files_[0]], 1);
}

// Stopped while it decodes the first of three images, the thread ends after that one.
TEST_F(SkinPrefetchThread, AStoppedThreadEndsAtItsNextImage) {
  start_held();
  std::thread releaser = release_after(std::chrono::milliseconds(100));
  skin_prefetch_stop();
  releaser.join();
  std::lock_guard lock(decodes_.mutex);
  EXPECT_EQ(decodes_.on_thread, std::vector<std::string>{files_[0]});
}

// The caller waits for the image the thread decodes until the stop check says stop: that image,
// the one the thread has not come to and any other are missing from then on, none decoded here,
// and the thread, let go, ends without decoding another.
TEST_F(SkinPrefetchThread, AStopWhileWaitingLeavesEveryImageNotDecodedMissing) {
  start_held();
  // Let go long after the stop, so that a wait that does not stop still ends.
  std::thread releaser = release_after(std::chrono::seconds(3));
  static int checks;
  checks = 0;
  skin_images_set_stop_check([](void *) { return ++checks == 3; }, nullptr);
  const std::string other = skins_.add("other.png", 8, 8, Rgba{0, 0, 0, 255});
  GdkPixbuf *got[] = {skin_image_load(files_[0].c_str()), skin_image_load(files_[1].c_str()),
                      skin_image_load(other.c_str()), skin_image_load_scaled(other.c_str(), 4, 4)};
  skin_images_set_stop_check(nullptr, nullptr);
  for (GdkPixbuf *image : got)
    EXPECT_EQ(image, nullptr);
  EXPECT_EQ(checks, 3);
  releaser.join();
  skin_prefetch_stop();
  std::lock_guard lock(decodes_.mutex);
  EXPECT_EQ(decodes_.on_thread, std::vector<std::string>{files_[0]});
  EXPECT_EQ(decodes_.count[files_[1]], 0);
  EXPECT_EQ(decodes_.count[other], 0);
}

}  // namespace
