// The artist page's pictures against the fake service on loopback, each figure the median of
// five runs:
//   artist-page slow_picture_stall_ms=...   the longest main-loop stall (gap between runs of a
//                                           1 ms timer) while the page fills and its picture
//                                           comes at one byte a second, over 2 s
//   artist-page slow_call_stall_ms=... sublist slow_call_stall_ms=...
//                                           the longest main-loop stall while the page fills, or
//                                           a list of three related artists fills, with a service
//                                           that answers each call after 300 ms
//   artist-page costly_jpeg_refused_ms=... costly_gif_refused_ms=...
//                                           from asking for a 4 MiB progressive JPEG repeating a
//                                           scan, or a GIF of 100,000 frames, to its refusal
//   artist-page quit_during_download_ms=... quit_during_decode_ms=...
//                                           destroying a page's picture widget while its picture
//                                           downloads slowly, or while the costly JPEG is checked
// Aims: stalls of at most 100 ms, refusals and quits within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/private_dir.h"
#include "bench/stall_probe.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/ui/pages/pages_fixture.h"
#include "tests/ui/widgets/costly_images.h"
#include "ui/widgets/image_fetch.h"
#include "ui/window_handlers.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;
using bench::median;
using bench::now_ms;
using bench::StallProbe;
using gtk_test::spin_until;

constexpr int kRuns = 5;

// The last picture downloaded, published whole at the end of each download.
std::filesystem::path last_download() {
  gchar *temp = nullptr;
  private_temp_dir_path(&temp);
  std::filesystem::path path = std::filesystem::path(temp) / "album_art_image";
  g_free(temp);
  return path;
}

long long last_download_size() {
  std::error_code error;
  const auto size = std::filesystem::file_size(last_download(), error);
  return error ? -1 : static_cast<long long>(size);
}

class PagesBenchmark : public WindowPagesTest {
 protected:
  // A picture whose first bytes come at once and the others at one byte a second.
  std::string serve_slowly(const std::string &path) {
    service_.service().on_get(path, HttpResponse{.content_type = "image/png",
                                                 .body = png_bytes(155, 155, 0x3c5adcff).substr(0, 64),
                                                 .endless = Endless::body,
                                                 .endless_interval = 1000ms});
    return service_.service().url(path, "localhost");
  }
  // Milliseconds from asking `owner`'s worker for `address` to its result.
  double fetch_ms(GtkWidget *owner, const std::string &address) {
    bool done = false;
    const double start = now_ms();
    double end = 0;
    image_fetcher_of(owner)->fetch(address.c_str(), 232, 155, TRUE, [&](GdkPixbuf *, ImageRefusal) {
      end = now_ms();
      done = true;
    });
    EXPECT_TRUE(spin_until([&] { return done; }, 300000));
    return end - start;
  }
  // Milliseconds to destroy a widget whose worker is fetching `address`, once `ready` holds.
  double destroy_during_ms(const std::string &address, const std::function<bool()> &ready) {
    GtkWidget *owner = gtk_image_new();
    g_object_ref_sink(owner);
    image_fetcher_of(owner)->fetch(address.c_str(), 232, 155, TRUE, [](GdkPixbuf *, ImageRefusal) {});
    EXPECT_TRUE(spin_until(ready, 60000));
    const double start = now_ms();
    gtk_widget_destroy(owner);
    const double took = now_ms() - start;
    g_object_unref(owner);
    return took;
  }
};

TEST_F(PagesBenchmark, ArtistPageSlowCalls) {
  const std::string picture = serve_image("/artist/quick.png", 155, 155);
  const std::pair<const char *, std::string> results[] = {
      {"getArtist", "<r><bio>Sea shanties.</bio></r>"},
      {"getPrimaryGenreForArtist", "<r><name>Folk</name></r>"},
      {"getImageForArtist", "<r><url>" + escaped(picture) + "</url></r>"},
      {"getAffiliatedArtists",
       "<r><contemporaryArtists SOAP-ENC:arrayType=\"ct:LiteArtistMetadata[3]\">"
       "<item><artistId>c1</artistId><name>One</name></item>"
       "<item><artistId>c2</artistId><name>Two</name></item>"
       "<item><artistId>c3</artistId><name>Three</name></item></contemporaryArtists></r>"},
  };
  for (const auto &[operation, result] : results) {
    HttpResponse response = soap_response(response_body(kMetadataUrn, operation, result));
    response.delay = 300ms;
    service_.service().on_operation(operation, response);
  }
  std::vector<double> page_stalls, list_stalls;
  for (int run = 0; run < kRuns; ++run) {
    TrackFixture track;
    track.artist_id = "ar" + std::to_string(run);
    play(track);
    {
      StallProbe probe;
      g_idle_add(artist_view2_set_data_idle, app_);
      gtk_test::settle();  // the fill drops what its worker was asked before
      wait_for_worker(app_->artist_image);
      page_stalls.push_back(probe.longest_ms());
    }
    StallProbe probe;
    g_signal_emit_by_name(app_->artist_contemporaries_button, "clicked");
    wait_for_worker(app_->sublist_view);
    list_stalls.push_back(probe.longest_ms());
    artist_view2_title_released(app_->sublist_title_label, nullptr, app_);
  }
  std::printf("artist-page slow_call_stall_ms=%.1f sublist slow_call_stall_ms=%.1f\n", median(page_stalls),
              median(list_stalls));
}

TEST_F(PagesBenchmark, ArtistPagePictures) {
  answer("getArtist", "<r><bio>Sea shanties.</bio></r>");
  answer("getPrimaryGenreForArtist", "<r><name>Folk</name></r>");
  std::vector<double> stalls;
  for (int run = 0; run < kRuns; ++run) {
    const std::string id = "ar" + std::to_string(run);
    answer("getImageForArtist", "<r><url>" + escaped(serve_slowly("/slow/" + id + ".png")) + "</url></r>");
    TrackFixture track;
    track.artist_id = id;
    track.artist = "Artist " + id;
    play(track);
    StallProbe probe;
    g_idle_add(artist_view2_set_data_idle, app_);
    spin_until([] { return false; }, 2000);
    stalls.push_back(probe.longest_ms());
  }
  std::printf("artist-page slow_picture_stall_ms=%.1f\n", median(stalls));

  const std::string costly_jpeg = progressive_jpeg(2500, 220000);
  const std::string costly_gif = animated_gif(1, 100000);
  std::printf("# costly JPEG %zu bytes, costly GIF %zu bytes\n", costly_jpeg.size(), costly_gif.size());
  const std::string jpeg_address = serve("/costly.jpg", costly_jpeg);
  const std::string gif_address = serve("/costly.gif", costly_gif);
  std::vector<double> jpeg_ms, gif_ms, download_quit_ms, decode_quit_ms;
  for (int run = 0; run < kRuns; ++run) {
    jpeg_ms.push_back(fetch_ms(app_->artist_image, jpeg_address));
    gif_ms.push_back(fetch_ms(app_->artist_image, gif_address));
    const std::string slow = serve_slowly("/quit/" + std::to_string(run) + ".png");
    const size_t asked = service_.service().request_count();
    download_quit_ms.push_back(destroy_during_ms(slow, [&] { return service_.service().request_count() > asked; }));
    std::filesystem::remove(last_download());
    decode_quit_ms.push_back(destroy_during_ms(
        jpeg_address, [&] { return last_download_size() == static_cast<long long>(costly_jpeg.size()); }));
  }
  std::printf("artist-page costly_jpeg_refused_ms=%.1f costly_gif_refused_ms=%.1f\n", median(jpeg_ms), median(gif_ms));
  std::printf("artist-page quit_during_download_ms=%.1f quit_during_decode_ms=%.1f\n", median(download_quit_ms),
              median(decode_quit_ms));
}

}  // namespace
}  // namespace tunelark::test
