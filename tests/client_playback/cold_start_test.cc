// A first play after sign-in with no connection kept (the idle limit closed them), over a 100-ms
// round trip: the session's first call opens its connection (three round trips to its answer's
// first byte, more when the server is slow to answer it), and the copies connect once it has it.
// The copies' watch gives none of them up there: no connection of theirs was ahead of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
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

namespace {

using namespace std::chrono_literals;
using tunelark::test::play_to_first_audio;

constexpr auto kRoundTrip = 100ms;

// What a start cost: its time to first audio (-1 when it did not start), and the connections the
// service accepted until then.
struct Start {
  double first_audio_ms;
  unsigned connections;
};

// The parameter: how late the service answers startPlaybackSession.
class ColdStartOnALink : public CaptureTest, public ::testing::WithParamInterface<std::chrono::milliseconds> {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    fake.set_media(make_tone(ToneFormat::Mp3, 440, 4.0));
    fake.set_session_answer("<r>sess-1</r>", GetParam());
  }

  // The first play of a client just signed in, its kept connections closed first; with `watch`
  // off, the session's context runs nothing at its openings (its copies never give way).
  Start first_play(bool watch) {
    fake.renew_client();
    TunelarkClient *client = fake.client();
    if (client == nullptr)
      return {-1, 0};
    if (!watch)
      client->player_soap->when_opening(nullptr);
    client->pool->close_kept();
    const unsigned before = fake.service().connection_count();
    const double first_audio_ms = play_to_first_audio(client->player);
    return {first_audio_ms, fake.service().connection_count() - before};
  }

  tunelark::test::LinkProxy link{kRoundTrip};
  FakePlayback fake{[this](std::uint16_t port) {
    link.set_target(port);
    return link.port();
  }};
};

// Plays beside plays with the watch off, in turns: they make as many connections (the session's,
// one per copy and the base stream's: copies given up connect again, 16 against 9 in every
// round), and the watch costs no play half a round trip: at least one round's play comes that
// soon after its partner's. Copies given up cost every watched play 1.0 to 1.9 round trips; a
// moment of load costs one play of a pair hundreds of milliseconds, either one, and may cost a
// watched play a copy given up on a server whose answers it made look late (a wrong guess costs
// a connection, never time): the connections are judged over the rounds, by the median of the
// pairs' differences.
TEST_P(ColdStartOnALink, GivesUpNoCopyAndStartsAsSoonAsWithTheWatchOff) {
  // The process's first play loads what every play needs (a fifth of a second more).
  static bool warmed_up = false;
  if (!std::exchange(warmed_up, true)) {
    ASSERT_GT(first_play(true).first_audio_ms, 0);
  }
  constexpr int kRounds = 4;
  std::vector<double> later_ms;
  std::vector<int> more_connections;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const bool watched_first = round % 2 == 0;
    const Start first = first_play(watched_first);
    const Start second = first_play(!watched_first);
    const Start &watched = watched_first ? first : second, &unwatched = watched_first ? second : first;
    ASSERT_GT(watched.first_audio_ms, 0);
    ASSERT_GT(unwatched.first_audio_ms, 0);
    more_connections.push_back(int(watched.connections) - int(unwatched.connections));
    later_ms.push_back(watched.first_audio_ms - unwatched.first_audio_ms);
  }
  std::vector<int> sorted = more_connections;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_LE(sorted[kRounds / 2 - 1] + sorted[kRounds / 2], 0)
      << ::testing::PrintToString(more_connections) << " connections more than with the watch off: copies given up";
  EXPECT_LE(*std::min_element(later_ms.begin(), later_ms.end()), double(kRoundTrip.count()) / 2)
      << ::testing::PrintToString(later_ms) << " ms later than with the watch off";
}

INSTANTIATE_TEST_SUITE_P(, ColdStartOnALink, ::testing::Values(0ms, 400ms),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds> &info) {
                           return info.param == 0ms ? std::string("SessionAnsweredAtOnce")
                                                    : "SessionAnswered" + std::to_string(info.param.count()) + "msLate";
                         });

}  // namespace
