// The whole program (program_world.h) behind a proxy that allows two tunnels: at each track start
// the base stream and the now-playing picture connect through it beside the session's own
// connection, and each of three tracks still plays (counted by its play report at the service)
// and has its picture (counted as served at the service).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gconf/gconf-client.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/app/program/program_world.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/link_proxy.h"
#include "tests/ui/harness/own_display.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

constexpr int kTracks = 3;
constexpr double kTrackSeconds = 8.0;

// A small picture of one colour, as PNG.
std::string picture_png(guint32 rgba) {
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64);
  gdk_pixbuf_fill(picture, rgba);
  gchar *buffer = nullptr;
  gsize size = 0;
  const bool saved = gdk_pixbuf_save_to_buffer(picture, &buffer, &size, "png", nullptr, nullptr);
  g_object_unref(picture);
  std::string bytes = saved ? std::string(buffer, size) : std::string();
  g_free(buffer);
  return bytes;
}

std::string track_id(int n) {
  return "Tra." + std::to_string(n);
}

std::string picture_path(int n) {
  return "/art/" + std::to_string(n) + ".png";
}

class TrackStart : public ::testing::Test {
 protected:
  // The program's windows go to an X server of this test's own.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_test::use_own_display()); }

  // The saved queue holds tracks 1 to kTracks, each with a picture of its own at the service.
  void prepare_three_tracks() {
    world_.prepare_service(kTrackSeconds);
    std::string queue = "0";
    for (int n = 1; n <= kTracks; ++n) {
      queue += "\n72\nSong " + std::to_string(n) + "\n" + track_id(n);
      world_.playback().service().on_get(
          picture_path(n), HttpResponse{.content_type = "image/png", .body = picture_png(0x30609000u + n * 0x40)});
    }
    gconf_client_set_string(world_.gconf(), world_queue_key().c_str(), queue.c_str(), nullptr);
    gconf_client_suggest_sync(world_.gconf(), nullptr);
    FakePlayback &playback = world_.playback();
    playback.service().on_operation("getTrack", [&playback](const HttpRequest &request) {
      const std::string id = FakePlayback::text_field(request, "trackId");
      const int n = id.size() > 4 ? std::atoi(id.c_str() + 4) : 1;
      return soap_response(response_body(
          kMetadataUrn, "getTrack",
          "<r><trackId>" + id + "</trackId><name>Song " + std::to_string(n) +
              "</name><displayArtistName>The Band</displayArtistName><artistId>ar1</artistId>"
              "<playbackSeconds>8</playbackSeconds><trackIndex>" + std::to_string(n) +
              "</trackIndex><albumMetadata><albumArt162x162Url>" + playback.url(picture_path(n)) +
              "</albumArt162x162Url><albumId>al1</albumId></albumMetadata></r>"));
    });
  }

  // The seconds each track was reported played, by track id (the most, should one be reported twice).
  std::map<std::string, long> reported_seconds() {
    std::map<std::string, long> played;
    for (const HttpRequest &report : world_.playback().requests_of("logMeteringInfo")) {
      long &seconds = played[FakePlayback::text_field(report, "trackId")];
      seconds = std::max(seconds, FakePlayback::field(report, "playtime"));
    }
    return played;
  }

  // Whether the service answered a request for track `n`'s picture.
  bool picture_served(int n) {
    const std::vector<HttpRequest> requests = world_.playback().service().requests();
    return std::any_of(requests.begin(), requests.end(), [n](const HttpRequest &request) {
      return request.method == "GET" && request.target == picture_path(n);
    });
  }

  ProgramWorld world_;
};

TEST_F(TrackStart, BehindAProxyThatAllowsTwoTunnelsEachOfThreeTracksWithAPicturePlays) {
  IcdProcess icd;
  prepare_three_tracks();
  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  proxy.set_target(world_.playback().service().port());
  proxy.set_tunnel_limit(2);
  world_.use_system_proxy(proxy.port());
  world_.start_peers();
  world_.start({asan_options_with("intercept_tls_get_addr=0")}, true);
  ASSERT_TRUE(world_.signed_in());

  world_.call_program("play", true);
  // The last track's report comes when the queue has played out and stopped.
  const bool all_reported =
      eventually([&] { return world_.playback().requests_of("logMeteringInfo").size() >= size_t(kTracks); }, 60s);
  const std::map<std::string, long> played = reported_seconds();
  for (int n = 1; n <= kTracks; ++n) {
    SCOPED_TRACE("track " + std::to_string(n));
    auto report = played.find(track_id(n));
    EXPECT_TRUE(report != played.end() && report->second >= 5) << (report != played.end() ? report->second : -1);
  }
  EXPECT_TRUE(all_reported) << world_.log();
  for (int n = 1; n <= kTracks; ++n)
    EXPECT_TRUE(picture_served(n)) << "picture of track " << n << "; tunnels refused: " << proxy.refused_tunnels();
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

}  // namespace
}  // namespace tunelark::test
