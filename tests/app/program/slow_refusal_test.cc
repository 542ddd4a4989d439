// The whole program (program_world.h) behind a proxy that answers the base stream's CONNECT with
// 503 only after 6 s, as one waiting on a far host does, or never. A start whose base stream is
// turned away is asked again within its bound and then fails with "Cannot play this track"
// within 11 s of the play (the start's 10-s deadline and the sampling), as does one whose CONNECT
// is never answered; meanwhile the program's D-Bus state and its screen (the now-playing stop
// button, sensitive exactly while a track is shown playing) say the same, never stopped while it
// still asks. The same proxy passing again after the first refusal: the track plays.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program/program_world.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/link_proxy.h"
#include "tests/ui/harness/hang_guard.h"
#include "tests/ui/harness/own_display.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kRefusedAfter = 6s;
constexpr char kCannotPlay[] = "Cannot play this track";
// The now-playing stop button's place on the canvas (the window's table).
constexpr char kStopButton[] = "button 963,386 ";

// One look at the program: its D-Bus state and what its screen shows.
struct Sample {
  double at_s;          // since the play, when the look was over: what it saw had come by then
  std::string state;    // get_transport_state's answer ("playing", ...); empty when none came
  int stop_shown = -1;  // the stop button: 1 sensitive, 0 not, -1 not found
  bool cannot_play = false;
};

class SlowRefusal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_test::use_own_display()); }

  // The service, its media at 127.0.0.1 (the calls go to localhost), so that the proxy tells the
  // base stream's CONNECT apart, and a picture with the track's details. The program starts
  // behind the proxy and signs in.
  void start_behind_proxy() {
    world_.prepare_service(20.0);
    FakePlayback &playback = world_.playback();
    const std::string media = "127.0.0.1:" + std::to_string(playback.service().port());
    playback.set_streams({FakeStream{.media_url = "https://" + media + "/media/track"}});
    playback.service().on_get("/art.png", HttpResponse{.content_type = "image/png", .body = "not a picture"});
    playback.service().on_operation(
        "getTrack",
        soap_response(response_body(kMetadataUrn, "getTrack",
                                    "<r><trackId>Tra.1</trackId><name>Night Song</name><displayArtistName>The Band"
                                    "</displayArtistName><artistId>ar1</artistId><playbackSeconds>20</playbackSeconds>"
                                    "<albumMetadata><albumArt162x162Url>" +
                                        playback.url("/art.png") +
                                        "</albumArt162x162Url><albumId>al1</albumId></albumMetadata></r>")));
    world_.go_through(proxy_);
    media_ = media;
    world_.start_peers();
    world_.start({asan_options_with("intercept_tls_get_addr=0")}, true);
    ASSERT_TRUE(world_.signed_in());
    ASSERT_TRUE(world_.queue_shown());
    ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  }

  Sample sample() {
    Sample look;
    auto reply = world_.call_program("get_transport_state");
    if (eventually([&] { return reply->done.load(); }, 5s) && reply->args.size() == 1 &&
        reply->args[0].rfind("s:", 0) == 0)
      look.state = reply->args[0].substr(2);
    for (const std::string &line : world_.report_lines(kStopButton))
      look.stop_shown = line.back() == '1' ? 1 : 0;
    for (const std::string &line : world_.report_lines("banner "))
      look.cannot_play = look.cannot_play || line.find(kCannotPlay) != std::string::npos;
    look.at_s = std::chrono::duration<double>(Clock::now() - played_).count();
    return look;
  }

  // Samples every 100 ms from the play until `done` holds for a sample, or `wait` passes (only a
  // bound against a hang, which a loaded machine stretches: HangGuard).
  std::vector<Sample> play_and_sample(const std::function<bool(const Sample &)> &done, std::chrono::seconds wait) {
    played_ = Clock::now();
    HangGuard guard(wait);
    world_.call_program("play", true);
    std::vector<Sample> samples;
    do {
      samples.push_back(sample());
      if (done(samples.back()))
        break;
      std::this_thread::sleep_for(100ms);
    } while (!guard.expired());
    return samples;
  }

  static std::string story(const std::vector<Sample> &samples) {
    std::string text;
    for (const Sample &look : samples)
      text += std::to_string(look.at_s).substr(0, 5) + "s " + look.state + " stop=" + std::to_string(look.stop_shown) +
              (look.cannot_play ? " cannot-play" : "") + "\n";
    return text;
  }

  // From the first sample in which both say playing (the screen follows the state through an
  // idle, a moment later), both say playing at every sample before `end`.
  static void expect_playing_throughout(const std::vector<Sample> &samples, size_t end) {
    bool began = false;
    for (size_t i = 0; i < end; ++i) {
      began = began || (samples[i].state == "playing" && samples[i].stop_shown == 1);
      if (began) {
        EXPECT_TRUE(samples[i].state == "playing" && samples[i].stop_shown == 1) << "at " << samples[i].at_s << " s:\n"
                                                                                 << story(samples);
      }
    }
    EXPECT_TRUE(began) << story(samples);
  }

  IcdProcess icd_;
  ProgramWorld world_;
  LinkProxy proxy_{{}, LinkProxy::Mode::tunnel};
  std::string media_;  // the media's host and port
  Clock::time_point played_;
};

// How the proxy answers the base stream's CONNECT, and the start's failure it must bring.
struct LateAnswer {
  const char *name;
  std::chrono::milliseconds refused_after;  // the CONNECT's 503 comes this long after it
  double cannot_play_within_s;              // "Cannot play this track" is on screen by then
  unsigned least_asks;                      // CONNECTs of the base stream the start makes at least
};

class SlowRefusalFailure : public SlowRefusal, public ::testing::WithParamInterface<LateAnswer> {};

// The start's one deadline covers every ask of the base stream, the first included.
TEST_P(SlowRefusalFailure, TheStartFailsWithinItsBoundAndTheStateAndScreenAgreeUntilThen) {
  const LateAnswer &answer = GetParam();
  start_behind_proxy();
  proxy_.refuse_late(media_, answer.refused_after);
  const std::vector<Sample> samples = play_and_sample([](const Sample &look) { return look.cannot_play; }, 60s);
  ASSERT_TRUE(samples.back().cannot_play) << story(samples);
  EXPECT_LE(samples.back().at_s, answer.cannot_play_within_s) << story(samples);
  EXPECT_GE(proxy_.late_refusals(), answer.least_asks) << story(samples);
  // Playing on both until the state says stopped again (the start's end), or the note shows.
  bool began = false;
  size_t end = 0;
  for (; end < samples.size() && !samples[end].cannot_play && !(began && samples[end].state == "stopped"); ++end)
    began = began || samples[end].state == "playing";
  expect_playing_throughout(samples, end);
  // Then both say stopped.
  EXPECT_TRUE(eventually(
      [&] {
        const Sample look = sample();
        return look.state == "stopped" && look.stop_shown == 0;
      },
      10s));
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

INSTANTIATE_TEST_SUITE_P(, SlowRefusalFailure,
                         ::testing::Values(
                             // Refused after its 6 s, and asked again.
                             LateAnswer{"RefusedAfterSixSeconds", kRefusedAfter, 11.0, 2},
                             // Never answered while the start lasts.
                             LateAnswer{"NeverAnswered", std::chrono::hours(1), 11.0, 1}),
                         [](const ::testing::TestParamInfo<LateAnswer> &info) { return info.param.name; });

// The track is played once first, so that the base stream asked again here does not pay the test
// build's first TLS connection of the network source (its trust store loads slowly under the
// sanitizers).
TEST_F(SlowRefusal, ABaseStreamRefusedLateOnceIsAskedAgainAndPlays) {
  start_behind_proxy();
  size_t mark = world_.position_notices();
  world_.call_program("play", true);
  ASSERT_TRUE(world_.counted_a_second(mark)) << world_.log();
  world_.call_program("stop", true);
  ASSERT_TRUE(eventually([&] { return sample().state == "stopped"; }, 20s));

  proxy_.refuse_late(media_, kRefusedAfter, 1);
  mark = world_.position_notices();
  const std::vector<Sample> samples =
      play_and_sample([](const Sample &look) { return look.at_s > kRefusedAfter.count() + 4.0; }, 30s);
  EXPECT_TRUE(world_.counted_a_second(mark)) << world_.log();
  EXPECT_EQ(proxy_.late_refusals(), 1u);
  for (const Sample &look : samples)
    EXPECT_FALSE(look.cannot_play) << story(samples);
  expect_playing_throughout(samples, samples.size());
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

}  // namespace
}  // namespace tunelark::test
