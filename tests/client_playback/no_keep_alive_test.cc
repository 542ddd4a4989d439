// A server that closes every connection after its answer, as one without keep-alive does, over a
// 100-ms round trip: every call opens a connection, the session's own among them, and the copies
// fetch beside them all the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/connection_pool.h"
#include "client/player.h"
#include "client/soap_context.h"
#include "client/tunelark.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/client_playback/plays.h"
#include "tests/support/link_proxy.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/private_network.h"
#include "tests/support/scope_end.h"
#include "tests/support/unanswered_names.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::play_timed;
using tunelark::test::play_to_first_audio;

constexpr long kRange = 4096;
constexpr auto kRoundTrip = 100ms;

class NoKeepAliveServer : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    ASSERT_NE(player, nullptr);
    fake.service().set_keep_alive(false);
    fake.set_media(make_tone(ToneFormat::Mp3, 440, kTrackSeconds));
  }

  // A test's plays: `count` watched plays, each paired with the same play (to its first audio)
  // of a client of the same service whose watch is off, in turns. `whole`: the watched plays go
  // to the track's end, else they stop at their first audio too. `warm_up`: each client plays
  // once first, unjudged (a process's and a client's first play load what every play needs).
  struct Pairs {
    int count;
    bool whole;
    bool warm_up = false;
  };

  // Plays the pairs; `around(true)` runs before each judged play of either client,
  // `around(false)` after it. How much later than its partner each watched play's first audio
  // came, in ms.
  std::vector<double> later_than_unwatched(const Pairs &pairs, const std::function<void(bool before)> &around) {
    TunelarkClient *unwatched = tunelark_init();
    EXPECT_NE(unwatched, nullptr);
    if (unwatched == nullptr)
      return {};
    tunelark::test::ScopeEnd destroy([&] { tunelark_destroy(unwatched); });
    tunelark_login(unwatched, "member", "secret", nullptr);
    unwatched->player_soap->when_opening(nullptr);
    unwatched->player_soap->when_made(nullptr);
    if (pairs.warm_up) {
      EXPECT_GT(play_to_first_audio(player), 0);
      EXPECT_GT(play_to_first_audio(unwatched->player), 0);
    }
    std::vector<double> later_ms;
    for (int play = 0; play < pairs.count; ++play) {
      SCOPED_TRACE(play);
      double watched = -1, reference = -1;
      for (bool watching : {play % 2 == 0, play % 2 != 0}) {
        around(true);
        if (watching) {
          watched = pairs.whole ? play_timed(player, kTrackSeconds) : play_to_first_audio(player);
          EXPECT_GT(watched, 0) << (pairs.whole ? "the track was cut short" : "the track did not start");
        } else {
          reference = play_to_first_audio(unwatched->player);
          EXPECT_GT(reference, 0);
        }
        around(false);
      }
      if (watched > 0 && reference > 0)
        later_ms.push_back(watched - reference);
    }
    return later_ms;
  }

  // Whether the watch cost no play: at least one came within half a round trip of its partner.
  static ::testing::AssertionResult one_no_later(const std::vector<double> &later_ms) {
    if (later_ms.empty())
      return ::testing::AssertionFailure() << "no pair played";
    if (*std::min_element(later_ms.begin(), later_ms.end()) <= double(kRoundTrip.count()) / 2)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(later_ms) << " ms later than with the watch off";
  }

  // Whether the watch cost the plays no time: the median pair came within `bound` of its
  // partner, every pair played.
  static ::testing::AssertionResult median_no_later(const std::vector<double> &later_ms, size_t pairs,
                                                    std::chrono::milliseconds bound) {
    if (later_ms.size() != pairs)
      return ::testing::AssertionFailure() << later_ms.size() << " of " << pairs << " pairs played";
    if (tunelark::test::median(later_ms) <= double(bound.count()))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(later_ms) << " ms later than with the watch off";
  }

  static constexpr double kTrackSeconds = 4.0;
  tunelark::test::LinkProxy link{kRoundTrip};
  FakePlayback fake{[this](std::uint16_t port) {
    link.set_target(port);
    return link.port();
  }};
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
};

// One range position answered 503 once in each play (a server shedding load for a moment): the
// range is asked again and every track is whole. A session's new connection is no sign that the
// copies hold it back here, so none of their calls is given up; had one been, and counted as an
// ask, that one failure would have ended the track early, with no message (4 of 6 tracks were).
// Nor does the copies' watch cost time: each play is paired with the same play (to its first
// audio) of a client of the same service whose watch is off, in turns, and at least one comes
// within half a round trip of its partner. When the copies gave way at every opening of the
// session's, every range after the first came on the session alone: every play 2.5 times as
// late; a moment of load costs one play of a pair, either one.
TEST_F(NoKeepAliveServer, ARangeRefusedOnceLeavesEveryTrackWholeAndTheWatchCostsNoTime) {
  EXPECT_TRUE(one_no_later(later_than_unwatched({.count = 6, .whole = true}, [&](bool before) {
    if (!before) {
      EXPECT_EQ(fake.spoiled(), 1);
      return;
    }
    fake.spoil_ranges(
        FakePlayback::RangeSpoiling{.spoil = FakePlayback::answer_with({.status = 503, .content_type = "", .body = ""}),
                                    .position = 3 * kRange,
                                    .times = 1});
  })));
}

// At a name whose IPv6 address drops every packet (a provider's broken IPv6 route), every
// connect of ours, the session's and the copies', waits 250 ms on it before the IPv4 address
// takes its turn: that is the way's time, not the server's. The copies' watch judges the server
// alone, so it gives no copy up, and the plays start as soon as with the watch off: the median
// of six pairs within 10 round trips, where a give-up costs a play 1.3 s or more (the ranges
// then come on the session alone). Quiet, the median pair is within 25 ms; beside 16 to 20 busy
// loops within 450 ms, a pair up to 1.4 s off either way, or later where a heavy load gives
// copies up. Counted from the connect's start, the watch gave the copies up again and again:
// quiet, every play 2.4 to 3.1 s late, a pair now and then within 50 ms.
TEST_F(NoKeepAliveServer, AtANameWhoseIpv6GoesNowhereTheWatchCostsNoTime) {
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  const tunelark::test::ScopeEnd known([] {
    tunelark::test::pass_dropped_packets();
    tunelark::test::answer_name("localhost", "");
    TunelarkConnectionPool::names().forget();
  });
  TunelarkConnectionPool::names().forget();
  tunelark::test::answer_name("localhost", std::vector<std::string>{"::1", "127.0.0.1"});
  std::string error;
  ASSERT_TRUE(tunelark::test::drop_packets_of("::1", link.port(), &error)) << error;
  constexpr int kPairs = 6;
  const std::vector<double> later_ms =
      later_than_unwatched({.count = kPairs, .whole = false, .warm_up = true}, [](bool) {});
  EXPECT_TRUE(median_no_later(later_ms, kPairs, 10 * kRoundTrip));
}

}  // namespace
