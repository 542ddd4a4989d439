// The album-art widget's loads against the shared test service: the service's files as they
// arrive over HTTPS, checked before decoding, applied on the main loop, in order, and nothing
// left behind when the widget goes during a load.
#include "ui/widgets/plovan_album_art_load.h"

#include <glib/gstdio.h>
#include <libintl.h>

#include <clocale>

#include <filesystem>
#include <string>

#include "app/core/app_text.h"
#include "app/core/private_dir.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/ui/nowplaying/banners.h"
#include "tests/support/app/app_service.h"
#include "tests/ui/harness/gtk_harness.h"
#include "ui/skin/gif_writer.h"
#include "ui/widgets/image_load_checked.h"

namespace tunelark::test {
namespace {

using namespace gtk_test;
namespace fs = std::filesystem;

constexpr Rgba red{220, 30, 30}, blue{40, 60, 220};

GdkPixbuf *flat(int width, int height, Rgba colour) {
  GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(image, (guint32(colour.r) << 24) | (guint32(colour.g) << 16) | (guint32(colour.b) << 8) | 0xff);
  return image;
}

// A flat image encoded by GdkPixbuf's saver for `type` ("png", "jpeg", "bmp").
std::string encoded(int width, int height, Rgba colour, const char *type) {
  std::string bytes = encode_image(flat(width, height, colour), type);
  EXPECT_FALSE(bytes.empty()) << type;
  return bytes;
}

std::string gif(int width, int height) {
  GifImage image{width, height, {{40, 60, 220}}, -1, {}};
  image.frames.push_back({std::vector<uint8_t>(width * height, 0), 10});
  std::vector<uint8_t> bytes = gif_encode(image);
  return {bytes.begin(), bytes.end()};
}

// A PNG's bytes up to the start of its pixel data (the first IDAT chunk's type): everything a
// decoder needs to know the size, and no pixel.
std::string png_header(const std::string &png) {
  return png.substr(0, png.find("IDAT") + 4);
}

// A PNG of varied pixels (that compress poorly), cut in the middle of its pixel data.
std::string cut_png() {
  GdkPixbuf *image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 200);
  guchar *pixels = gdk_pixbuf_get_pixels(image);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 600; ++x)
      pixels[y * gdk_pixbuf_get_rowstride(image) + x] = static_cast<guchar>((x * 7919 + y * 104729) % 251);
  std::string bytes = encode_image(image);
  return bytes.substr(0, bytes.size() / 2);
}

// A 155 x 155 art in a window of its own, with a caption, over the shared test service.
class AlbumArtLoad : public GtkTest {
 protected:
  void SetUp() override {
    gchar *temp = nullptr;
    ASSERT_TRUE(private_temp_dir_path(&temp));
    fs::create_directories(temp);
    g_free(temp);
    hildon_banner_log_clear();
    art = plovan_album_art_new();
    keep(show_in_window(art, 155, 155));
    plovan_album_art_set_caption(art, "Now playing");
  }

  void serve(const std::string &path, const std::string &body, std::chrono::milliseconds delay = {}) {
    service.service().on_get(path, HttpResponse{.content_type = "image/png", .body = body, .delay = delay});
  }

  std::string url(const std::string &path) { return service.service().url(path, "localhost"); }

  // Loads `address` over a placeholder picture and waits until the result replaced it.
  void load(const std::string &address, gboolean sensitive, gint mode = PLOVAN_ALBUM_ART_LOAD_WORKER) {
    GdkPixbuf *placeholder = flat(1, 1, red);
    plovan_album_art_set_pixbuf(art, placeholder);
    g_object_unref(placeholder);
    gtk_widget_set_sensitive(art, !sensitive);
    self()->caption_shown = 0;
    plovan_album_art_load_uri(art, address.c_str(), 155, 155, TRUE, mode, sensitive, nullptr);
    ASSERT_TRUE(spin_until([&] { return self()->image == nullptr || gdk_pixbuf_get_width(self()->image) != 1; }));
  }


  PlovanAlbumArt *self() { return PLOVAN_ALBUM_ART(art); }

  AppTestService service;
  GtkWidget *art = nullptr;
};

TEST_F(AlbumArtLoad, ServedFilesAreCheckedThenScaled) {
  const std::string wide = encoded(2501, 10, red, "png");
  serve("/largest.png", encoded(2500, 2500, blue, "png"));
  serve("/wide.png", wide);
  serve("/wide-header.png", png_header(wide));
  serve("/cut.png", cut_png());
  serve("/garbage.png", "<html>not a picture</html>");
  serve("/picture.bmp", encoded(20, 20, blue, "bmp"));
  serve("/photo.jpg", encoded(310, 124, blue, "jpeg"));
  serve("/logo.gif", gif(40, 40));
  service.service().on_get("/missing.png", HttpResponse{.status = 404, .body = "not here"});

  struct Case {
    std::string address;
    int width, height;    // of the picture shown; 0 for none
    const char *banner;  // NULL for none
  } cases[] = {
      {url("/largest.png"), 155, 155, nullptr},
      {url("/wide.png"), 0, 0, "plovan_unsupported_resolution"},
      // The header alone gives the same answer: nothing past it was needed.
      {url("/wide-header.png"), 0, 0, "plovan_unsupported_resolution"},
      {url("/cut.png"), 0, 0, "plovan_incompatible_format"},
      {url("/garbage.png"), 0, 0, "plovan_incompatible_format"},
      {url("/picture.bmp"), 0, 0, "plovan_incompatible_format"},
      {url("/photo.jpg"), 155, 62, nullptr},
      {url("/logo.gif"), 155, 155, nullptr},
      // A failed download clears the picture and says nothing.
      {url("/missing.png"), 0, 0, nullptr},
      {"file:///etc/hostname", 0, 0, nullptr},
  };
  gboolean sensitive = FALSE;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.address);
    hildon_banner_log_clear();
    sensitive = !sensitive;
    load(c.address, sensitive);
    if (c.width == 0) {
      EXPECT_EQ(self()->image, nullptr);
    } else {
      ASSERT_NE(self()->image, nullptr);
      EXPECT_EQ(gdk_pixbuf_get_width(self()->image), c.width);
      EXPECT_EQ(gdk_pixbuf_get_height(self()->image), c.height);
    }
    EXPECT_EQ(information_banners(), c.banner != nullptr ? std::vector<std::string>{c.banner} : std::vector<std::string>{});
    // Every load ends with the caption shown for its default time and the sensitivity asked for.
    EXPECT_EQ(self()->caption_shown, 1);
    EXPECT_GT(source_due_in_ms(self()->caption_timer), 1500);
    EXPECT_EQ(GTK_WIDGET_SENSITIVE(art), sensitive);
  }
  // Each download's own file went with its load.
  gchar *temp = nullptr;
  private_temp_dir_path(&temp);
  for (const auto &entry : fs::directory_iterator(temp))
    EXPECT_EQ(entry.path().filename(), "album_art_image");
  g_free(temp);
}

TEST_F(AlbumArtLoad, LoadsRunOneAfterAnotherInTheOrderAsked) {
  serve("/first.png", encoded(60, 60, red, "png"), std::chrono::milliseconds(300));
  serve("/second.png", encoded(60, 60, blue, "png"));
  plovan_album_art_load_uri(art, url("/first.png").c_str(), 155, 155, TRUE, PLOVAN_ALBUM_ART_LOAD_WORKER, TRUE, nullptr);
  plovan_album_art_load_uri(art, url("/second.png").c_str(), 155, 155, TRUE, PLOVAN_ALBUM_ART_LOAD_WORKER, TRUE, nullptr);
  ASSERT_TRUE(service.service().wait_for_requests(2, std::chrono::seconds(10)));
  ASSERT_TRUE(spin_until([&] { settle(); return pixel_at(art->window, 77, 77) == blue.rgb(); }));
  auto requests = service.service().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path(), "/first.png");
  EXPECT_EQ(requests[1].path(), "/second.png");
  // The first completion came before the second: the picture stays blue.
  spin_until([] { return false; }, 100);
  EXPECT_EQ(pixel_at(art->window, 77, 77), blue.rgb());
}

TEST_F(AlbumArtLoad, LoadHereRunsBeforeTheCallReturns) {
  serve("/art.png", encoded(30, 30, blue, "png"));
  load(url("/art.png"), TRUE, PLOVAN_ALBUM_ART_LOAD_HERE);
  ASSERT_NE(self()->image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(self()->image), 155);
  EXPECT_EQ(self()->loader, nullptr);
}

TEST_F(AlbumArtLoad, DestroyDuringALoadWaitsForItAndDropsTheQueue) {
  serve("/slow.png", encoded(60, 60, red, "png"), std::chrono::milliseconds(400));
  serve("/queued.png", encoded(60, 60, blue, "png"));
  // Once with the widget finalized at destroy, once kept alive by a reference but destroyed.
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold);
    GtkWidget *other = plovan_album_art_new();
    GtkWidget *window = show_in_window(other, 155, 155);
    const size_t before = service.service().request_count();
    plovan_album_art_load_uri(other, url("/slow.png").c_str(), 155, 155, TRUE, PLOVAN_ALBUM_ART_LOAD_WORKER, TRUE,
                              nullptr);
    plovan_album_art_load_uri(other, url("/queued.png").c_str(), 155, 155, TRUE, PLOVAN_ALBUM_ART_LOAD_WORKER, TRUE,
                              nullptr);
    ASSERT_TRUE(service.service().wait_for_requests(before + 1, std::chrono::seconds(10)));
    if (hold)
      g_object_ref(other);
    gtk_widget_destroy(window);
    // The running load's completion arrives for a widget that has gone: it draws nothing.
    spin_until([] { return false; }, 300);
    EXPECT_EQ(service.service().request_count(), before + 1);
    if (hold) {
      EXPECT_EQ(PLOVAN_ALBUM_ART(other)->image, nullptr);
      EXPECT_EQ(PLOVAN_ALBUM_ART(other)->loader, nullptr);
      g_object_unref(other);
    }
  }
}

}  // namespace
}  // namespace tunelark::test

namespace tunelark::test {
namespace {

// The full-screen art as a user sees it: a served picture, the build's skin marks at its sides
// and the waiting caption, in English.
TEST_F(AlbumArtLoad, ScreenshotOfTheFullScreenArtWithItsCaption) {
  // The caption in English for the screenshot; the other cases of the process read texts' names.
  struct Catalogue {
    const std::string directory = bindtextdomain(kTextDomain, nullptr);
    const std::string messages = setlocale(LC_MESSAGES, nullptr);
    Catalogue() {
      bindtextdomain(kTextDomain, TUNELARK_LOCALE_DIR);
      bind_textdomain_codeset(kTextDomain, "UTF-8");
      setlocale(LC_MESSAGES, "en_GB.UTF-8");
    }
    ~Catalogue() {
      bindtextdomain(kTextDomain, directory.c_str());
      setlocale(LC_MESSAGES, messages.c_str());
    }
  } english;
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 600, 600);
  guchar *pixels = gdk_pixbuf_get_pixels(picture);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) {
      guchar *p = pixels + y * gdk_pixbuf_get_rowstride(picture) + x * 3;
      p[0] = static_cast<guchar>(40 + x / 4), p[1] = static_cast<guchar>(60 + y / 5), p[2] = static_cast<guchar>(160);
    }
  serve("/cover.png", encode_image(picture));

  GtkWidget *full = plovan_album_art_new();
  GtkWidget *window = keep(show_in_window(full, 800, 480));
  GdkColor black{0, 0, 0, 0};
  plovan_album_art_set_background_color(full, &black);
  const std::string skin = TUNELARK_BUILD_SKIN_DIR;
  plovan_album_art_set_left_overlay(full, (skin + "/plv_flscr_rew.png").c_str());
  plovan_album_art_set_right_overlay(full, (skin + "/plv_flscr_fwd.png").c_str());
  plovan_album_art_load_uri(full, url("/cover.png").c_str(), 800, 480, TRUE, PLOVAN_ALBUM_ART_LOAD_WORKER, TRUE,
                            nullptr);
  ASSERT_TRUE(spin_until([&] { return PLOVAN_ALBUM_ART(full)->image != nullptr; }));
  plovan_album_art_set_caption(full, app_text("plovan_please_wait"));
  plovan_album_art_show_caption(full, 10000);
  settle();
  EXPECT_EQ(gdk_pixbuf_get_height(PLOVAN_ALBUM_ART(full)->image), 480);
  save_screenshot(window, "nowplaying_fullscreen_art.png");
}

}  // namespace
}  // namespace tunelark::test
