// The fetch workers against the shared test service: results in the order asked, dropped ones
// never delivered, and an owner destroyed during a download or a costly picture's check neither
// waits for the server nor gets a result.
#include "ui/widgets/image_fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/core/private_dir.h"
#include "tests/support/app/app_service.h"
#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/costly_images.h"
#include "tests/ui/widgets/held_answer.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;
using gtk_test::spin_until;

std::string png(int side) {
  GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, side, side);
  gdk_pixbuf_fill(image, 0x3c5adcff);
  return gtk_test::encode_image(image);
}

class ImageFetch : public gtk_test::GtkTest {
 protected:
  void SetUp() override {
    gchar *temp = nullptr;
    ASSERT_TRUE(private_temp_dir_path(&temp));
    std::filesystem::create_directories(temp);
    g_free(temp);
  }
  void serve(const std::string &path, const std::string &body, std::chrono::milliseconds delay = {}) {
    service_.service().on_get(path, HttpResponse{.content_type = "image/png", .body = body, .delay = delay});
  }
  std::string url(const std::string &path) { return service_.service().url(path, "localhost"); }
  int gets(const std::string &path) {
    int count = 0;
    for (const HttpRequest &request : service_.service().requests())
      count += request.path() == path;
    return count;
  }
  // A callback that notes `name` and the picture's width, or "none".
  ImageFetched note(const std::string &name) {
    return [this, name](GdkPixbuf *image, ImageRefusal) {
      results_.push_back(name + (image != nullptr ? " " + std::to_string(gdk_pixbuf_get_width(image)) : " none"));
    };
  }

  AppTestService service_;
  std::vector<std::string> results_;
};

TEST_F(ImageFetch, ResultsComeInTheOrderAskedAndDroppedOnesNever) {
  serve("/slow.png", png(30), 400ms);
  serve("/queued.png", png(30));
  serve("/raced.png", png(30));
  serve("/first.png", png(40));
  serve("/second.png", png(50));
  ImageFetcher fetcher;
  fetcher.fetch(url("/slow.png").c_str(), 120, 120, TRUE, note("slow"));
  fetcher.fetch(url("/queued.png").c_str(), 120, 120, TRUE, note("queued"));
  ASSERT_TRUE(service_.service().wait_for_requests(1, 10s));
  fetcher.drop();
  // Drops racing the worker as it takes each fetch and starts its download.
  for (int i = 0; i < 30; ++i) {
    fetcher.fetch(url("/raced.png").c_str(), 120, 120, TRUE, note("raced"));
    g_usleep(i * 500);
    fetcher.drop();
  }
  fetcher.fetch(url("/first.png").c_str(), 120, 120, TRUE, note("first"));
  fetcher.fetch(url("/missing.png").c_str(), 120, 120, TRUE, note("missing"));
  fetcher.fetch(url("/second.png").c_str(), 20, 20, TRUE, note("second"));
  fetcher.fetch(nullptr, 0, 0, FALSE, note("end"));
  ASSERT_TRUE(spin_until([&] { return !results_.empty() && results_.back() == "end none"; }));
  // Past the slow answer's delay nothing more arrives.
  spin_until([] { return false; }, 600);
  EXPECT_EQ(results_, (std::vector<std::string>{"first 120", "missing none", "second 20", "end none"}));
  EXPECT_EQ(gets("/queued.png"), 0);
}

// The size of the last picture downloaded (published whole at the end of each download); -1
// when there is none.
long long last_download_size() {
  gchar *temp = nullptr;
  private_temp_dir_path(&temp);
  std::error_code error;
  const auto size = std::filesystem::file_size(std::filesystem::path(temp) / "album_art_image", error);
  g_free(temp);
  return error ? -1 : static_cast<long long>(size);
}

TEST_F(ImageFetch, DestroyingTheOwnerEndsItsFetchWithoutWaitingForIt) {
  HeldAnswer held;
  service_.service().set_default(
      [&](const HttpRequest &) { return held.answer(HttpResponse{.status = 404, .body = "gone"}); });
  // Some 50 s of decoding without the work checks.
  const std::string costly = progressive_jpeg(2500, 100000);
  serve("/costly.jpg", costly);
  struct Case {
    const char *path;
    std::function<bool()> ready;  // the worker is in the middle of the fetch
  } cases[] = {
      {"/held.png", [&] { return held.entered() > 0; }},
      {"/costly.jpg", [&] { return last_download_size() == static_cast<long long>(costly.size()); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    GtkWidget *owner = gtk_label_new("pictures");
    g_object_ref_sink(owner);
    bool landed = false;
    image_fetcher_of(owner)->fetch(url(c.path).c_str(), 120, 120, TRUE,
                                   [&](GdkPixbuf *, ImageRefusal) { landed = true; });
    ASSERT_TRUE(spin_until(c.ready));
    gtk_widget_destroy(owner);
    g_object_unref(owner);
    spin_until([] { return false; }, 200);
    EXPECT_FALSE(landed);
  }
  // The held answer was still held after its owner had gone.
  EXPECT_TRUE(held.holding());
  held.release();
}

}  // namespace
}  // namespace tunelark::test
