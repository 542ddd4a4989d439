// The whole program (program_world.h) starting tracks, each with the now-playing picture its
// details name: behind a proxy that allows two tunnels, the base stream and the picture connect
// through it beside the session's own connection, and each of three tracks still plays (counted
// by its play report at the service), has its details shown (told in the media description), its
// rating asked for and its picture (counted as served at the service), whether the catalogue host
// is reached over HTTP or over a tunnel of its own, and whether the service answers the details
// at once or late, while the start's own calls go; a change to a track already seen connects its
// base stream before its picture there too, and shows that track's title with the default art,
// never with the last track's picture, until its own picture comes (the screen sampled as a user
// sees it).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gconf/gconf-client.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program/program_world.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/link_proxy.h"
#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/harness/hang_guard.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

using gtk_test::Rgb;

constexpr int kTracks = 3;
constexpr double kTrackSeconds = 8.0;
// Long enough that a track changed by hand does not end first.
constexpr double kLongTrackSeconds = 60.0;
// Each track's picture, of one colour.
constexpr Rgb kPictureColours[kTracks] = {{220, 30, 30}, {30, 30, 220}, {30, 200, 30}};
// The middle of the art's thumbnail on the screen while the now-playing view shows (155 x 155 at
// (816, 79) on the canvas, which the view shows from x = 356).
constexpr int kArtMiddle[] = {816 - 356 + 77, 79 + 77};

// Track n's picture (64 x 64), as PNG.
std::string picture_png(int n) {
  const Rgb &colour = kPictureColours[n - 1];
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 64, 64);
  gdk_pixbuf_fill(picture, (guint32(colour.r) << 24) | (guint32(colour.g) << 16) | (guint32(colour.b) << 8) | 0xff);
  return gtk_test::encode_image(picture);
}

std::string track_id(int n) {
  return "Tra." + std::to_string(n);
}

std::string picture_path(int n) {
  return "/art/" + std::to_string(n) + ".png";
}

// The program's windows go to the X server of this test's own that the harness starts.
class TrackStart : public ::testing::Test {
 protected:
  // The saved queue holds tracks 1 to kTracks of `seconds` each, each with a picture of its own
  // at the service, and a rating; the catalogue host is reached over `catalogue`.
  void prepare_three_tracks(double seconds = kTrackSeconds,
                            ProgramWorld::Catalogue catalogue = ProgramWorld::Catalogue::http) {
    world_.prepare_service(seconds, {}, catalogue);
    std::string queue = "0";
    for (int n = 1; n <= kTracks; ++n)
      queue += "\n72\nSong " + std::to_string(n) + "\n" + track_id(n);
    hold_pictures({});
    gconf_client_set_string(world_.gconf(), world_queue_key().c_str(), queue.c_str(), nullptr);
    gconf_client_suggest_sync(world_.gconf(), nullptr);
    FakePlayback &playback = world_.playback();
    playback.service().on_operation(
        "getTrack", [&playback](const HttpRequest &request) { return track_record(playback, request); });
    playback.service().on_operation("getRatingForTrack", rating);
  }

  // The service's answer to `request` for a track's rating: 4.
  static HttpResponse rating(const HttpRequest &request) {
    return soap_response(response_body(
        kLibraryUrn, "getRatingForTrack",
        "<r><id>" + FakePlayback::text_field(request, "trackId") + "</id><value>4</value></r>"));
  }

  // Whether each of the service's requests came to its own host: the catalogue's operations
  // (track details and ratings) to the catalogue host, every other one to the secure host.
  bool each_to_its_host() {
    for (const HttpRequest &request : world_.playback().service().requests()) {
      const std::string operation = request.soap_operation();
      const bool catalogue = operation == "getTrack" || operation == "getRatingForTrack";
      if ((request.port == world_.playback().service().second_port()) != catalogue)
        return false;
    }
    return true;
  }

  // The service's answer to `request` for a track's details: track n is "Song n" by "The Band",
  // with its own picture.
  static HttpResponse track_record(const FakePlayback &playback, const HttpRequest &request) {
    const std::string id = FakePlayback::text_field(request, "trackId");
    const int n = id.size() > 4 ? std::atoi(id.c_str() + 4) : 1;
    return soap_response(response_body(
        kMetadataUrn, "getTrack",
        "<r><trackId>" + id + "</trackId><name>Song " + std::to_string(n) +
            "</name><displayArtistName>The Band</displayArtistName><artistId>ar1</artistId>"
            "<playbackSeconds>8</playbackSeconds><trackIndex>" + std::to_string(n) +
            "</trackIndex><albumMetadata><albumArt162x162Url>" + playback.url(picture_path(n)) +
            "</albumArt162x162Url><albumId>al1</albumId></albumMetadata></r>"));
  }

  // Every track's picture is answered after `delay` from now on.
  void hold_pictures(std::chrono::milliseconds delay) {
    for (int n = 1; n <= kTracks; ++n)
      world_.playback().service().on_get(
          picture_path(n), HttpResponse{.content_type = "image/png", .body = picture_png(n), .delay = delay});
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

  // How many requests for track `n`'s picture the service has had.
  long pictures_served(int n) {
    const std::vector<HttpRequest> requests = world_.playback().service().requests();
    return std::count_if(requests.begin(), requests.end(), [n](const HttpRequest &request) {
      return request.method == "GET" && request.target == picture_path(n);
    });
  }

  // What the screen shows of the now-playing view: the track whose title the probe saw last, and
  // then the track whose picture the art shows on screen (0: none of them; the default art).
  struct Look {
    int title = 0;
    int picture = 0;
  };
  Look look() {
    Look seen;
    for (const std::string &line : world_.report_lines("shown Song "))
      seen.title = std::atoi(line.c_str() + 11);
    const Rgb shown = gtk_test::pixel_at(nullptr, kArtMiddle[0], kArtMiddle[1]);
    for (int n = 1; n <= kTracks; ++n)
      if (gtk_test::close_to(shown, kPictureColours[n - 1], 24))
        seen.picture = n;
    return seen;
  }
  // Waits until the view shows track `n`'s title with its picture; false after 60 s.
  bool shows_own_picture(int n) {
    return eventually(
        [&] {
          const Look seen = look();
          return seen.title == n && seen.picture == n;
        },
        60s);
  }

  // The CONNECTs through `proxy` to `authority` so far.
  static long connects_to(const LinkProxy &proxy, const std::string &authority) {
    const std::vector<std::string> lines = proxy.first_lines();
    return std::count(lines.begin(), lines.end(), "CONNECT " + authority + " HTTP/1.1");
  }

  ProgramWorld world_;
};

// How the catalogue host is reached behind the proxy: over plain HTTP (the service's default: a
// request the proxy forwards, no tunnel) or over HTTPS (a tunnel of its own, beside the secure
// host's). And how the service answers a track's details (getTrack, getRatingForTrack): at once,
// or each one 50-300 ms late, so that the details' calls are still under way, or just over, while
// the start asks for its base stream.
struct TunnelCase {
  const char *name;
  ProgramWorld::Catalogue catalogue;
  bool late;
};
void PrintTo(const TunnelCase &c, std::ostream *out) {
  *out << c.name;
}

class BehindTwoTunnels : public TrackStart, public ::testing::WithParamInterface<TunnelCase> {
 protected:
  // The details' answers come 50 to 300 ms late, spread over that span call by call.
  void answer_details_late() {
    FakePlayback &playback = world_.playback();
    auto calls = std::make_shared<std::atomic<int>>(0);
    const auto late = [calls] { return std::chrono::milliseconds(50 + (calls->fetch_add(1) * 97) % 251); };
    playback.service().on_operation("getTrack", [&playback, late](const HttpRequest &request) {
      HttpResponse answer = track_record(playback, request);
      answer.delay = late();
      return answer;
    });
    playback.service().on_operation("getRatingForTrack", [late](const HttpRequest &request) {
      HttpResponse answer = rating(request);
      answer.delay = late();
      return answer;
    });
  }

  // Whether the service had track `n`'s rating asked for.
  bool rating_asked(int n) {
    for (const HttpRequest &request : world_.playback().requests_of("getRatingForTrack"))
      if (FakePlayback::text_field(request, "trackId") == track_id(n))
        return true;
    return false;
  }

  // Whether the program told track `n`'s own details (its artist, which only the service's
  // record names) in a media description.
  bool details_told(int n) {
    const std::string own = "s:Song " + std::to_string(n) + " s:The Band ";
    for (const std::string &text : signal_texts(world_.listener(), "media_changed"))
      if (text.rfind(own, 0) == 0)
        return true;
    return false;
  }
};

TEST_P(BehindTwoTunnels, EachOfThreeTracksPlaysWithItsDetailsRatingAndPicture) {
  IcdProcess icd;
  prepare_three_tracks(kTrackSeconds, GetParam().catalogue);
  if (GetParam().late)
    answer_details_late();
  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  proxy.set_tunnel_limit(2);
  world_.go_through(proxy);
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
    EXPECT_TRUE(details_told(n));
    EXPECT_TRUE(rating_asked(n));
  }
  EXPECT_TRUE(all_reported) << world_.log();
  for (int n = 1; n <= kTracks; ++n)
    EXPECT_GT(pictures_served(n), 0) << "picture of track " << n << "; tunnels refused: " << proxy.refused_tunnels();
  EXPECT_TRUE(each_to_its_host());
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

INSTANTIATE_TEST_SUITE_P(Details, BehindTwoTunnels,
                         ::testing::Values(TunnelCase{"HttpCatalogueAtOnce", ProgramWorld::Catalogue::http, false},
                                           TunnelCase{"HttpCatalogueLate", ProgramWorld::Catalogue::http, true},
                                           TunnelCase{"HttpsCatalogueAtOnce", ProgramWorld::Catalogue::https, false},
                                           TunnelCase{"HttpsCatalogueLate", ProgramWorld::Catalogue::https, true}),
                         [](const ::testing::TestParamInfo<TunnelCase> &info) { return info.param.name; });

// Tracks 1 and 2 play with their pictures; then previous, with the pictures held 2 s at the
// service. Track 1's details are known, so its title shows at once: with the default art, never
// with track 2's picture, until its own picture comes. Sampled every 100 ms: the title the probe
// saw, then the art on the screen (the art is painted in the dispatch that sets the title, and
// the probe reports a title only once the X server has drawn it, so a title seen was never drawn
// with an older art).
TEST_F(TrackStart, AfterPreviousTheLastTracksPictureNeverShowsUnderTheTitle) {
  IcdProcess icd;
  prepare_three_tracks(kLongTrackSeconds);
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  world_.call_program("play", true);
  ASSERT_TRUE(world_.show_now_playing());
  ASSERT_TRUE(shows_own_picture(1));
  world_.call_program("next", true);
  ASSERT_TRUE(shows_own_picture(2));
  gtk_test::save_screenshot(nullptr, "seen_track_before_previous.png");

  hold_pictures(2s);
  world_.call_program("prev", true);
  int wrong = 0, standing_in = 0;
  Look seen;
  std::string story;  // the samples as title/picture, in order
  HangGuard guard(30s);
  while (!guard.expired()) {
    seen = look();
    story += std::to_string(seen.title) + "/" + std::to_string(seen.picture) + " ";
    wrong += seen.title == 1 && seen.picture == 2;
    if (seen.title == 1 && seen.picture == 0 && standing_in++ == 0)
      gtk_test::save_screenshot(nullptr, "seen_track_default_art.png");
    if (seen.title == 1 && seen.picture == 1)
      break;
    std::this_thread::sleep_for(100ms);
  }
  gtk_test::save_screenshot(nullptr, "seen_track_own_picture.png");
  EXPECT_EQ(wrong, 0) << story;
  EXPECT_GT(standing_in, 0) << "the default art never showed under the title: " << story;
  EXPECT_TRUE(seen.title == 1 && seen.picture == 1) << story;
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// A change to a track already seen, behind a proxy that allows two tunnels (the session's and one
// more): its details are known before the player has the start, yet its picture waits for its
// base stream, whose one CONNECT is not refused; and the picture still comes. The catalogue host
// is reached over plain HTTP or over HTTPS.
class SeenTrack : public TrackStart, public ::testing::WithParamInterface<ProgramWorld::Catalogue> {};

TEST_P(SeenTrack, BehindAProxyThatAllowsTwoTunnelsItsBaseStreamConnectsFirst) {
  IcdProcess icd;
  prepare_three_tracks(kLongTrackSeconds, GetParam());
  // The media at 127.0.0.1 (the calls and pictures go to localhost): the proxy tells the base
  // stream's CONNECT apart.
  FakePlayback &playback = world_.playback();
  const std::string media = "127.0.0.1:" + std::to_string(playback.service().port());
  playback.set_streams({FakeStream{.media_url = "https://" + media + "/media/track"}});
  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  proxy.set_tunnel_limit(2);
  world_.go_through(proxy);
  world_.start_peers();
  world_.start({asan_options_with("intercept_tls_get_addr=0")}, true);
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));

  size_t mark = world_.position_notices();
  world_.call_program("play", true);
  ASSERT_TRUE(world_.counted_a_second(mark)) << world_.log();
  ASSERT_TRUE(eventually([&] { return pictures_served(1) == 1; }, 30s));
  mark = world_.position_notices();
  world_.call_program("next", true);
  ASSERT_TRUE(eventually([&] { return pictures_served(2) == 1; }, 30s));
  ASSERT_TRUE(world_.counted_a_second(mark)) << world_.log();

  // A picture that went first would hold its tunnel a while.
  hold_pictures(1s);
  const long base_streams = connects_to(proxy, media);
  const unsigned refused = proxy.refused_tunnels();
  mark = world_.position_notices();
  world_.call_program("prev", true);
  EXPECT_TRUE(world_.counted_a_second(mark)) << world_.log();
  EXPECT_TRUE(eventually([&] { return pictures_served(1) == 2; }, 30s));
  EXPECT_EQ(connects_to(proxy, media) - base_streams, 1)
      << "tunnels refused since the change: " << proxy.refused_tunnels() - refused;
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

INSTANTIATE_TEST_SUITE_P(TrackStart, SeenTrack,
                         ::testing::Values(ProgramWorld::Catalogue::http, ProgramWorld::Catalogue::https),
                         [](const ::testing::TestParamInfo<ProgramWorld::Catalogue> &info) {
                           return info.param == ProgramWorld::Catalogue::http ? "HttpCatalogue" : "HttpsCatalogue";
                         });

}  // namespace
}  // namespace tunelark::test
