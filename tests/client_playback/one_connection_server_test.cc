// A keep-alive server that serves one connection at a time: every play whole and as quick as
// without copies, and nothing of ours left waiting in its queue, after a play or a failed start.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/connection_pool.h"
#include "client/player.h"
#include "client/soap_context.h"
#include "client/tunelark.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/client_playback/plays.h"
#include "tests/support/eventually.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/scope_end.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;
using tunelark::test::median;
using tunelark::test::play_timed;

// A keep-alive server that serves one connection at a time, as an iterative SOAP server does:
// further connections wait in its backlog, accepted by the kernel, until the one it serves has
// been idle for a while. Over plain HTTP (the service's documented default scheme) the copies'
// connects get in, so nothing tells the pool that the way refuses them, and their ranges wait in
// the backlog.
struct OneAtATime {
  const char *name;
  bool tls;
  std::chrono::milliseconds idle;  // the server closes a connection idle this long
  int plays;                       // with copies, each beside one without
  // The ranges past the track's end are answered this late: the session's worker leaves at the
  // end straight from its last call, the copies' calls past the end still under way. (Over plain
  // HTTP their requests went into the server's queue with their connects, and it answers each,
  // given up or not.)
  std::chrono::milliseconds past_end;
  // The first range is answered this late: the session's context, waiting four of its round
  // trips for the copies before asking beside them, leaves its connection idle past the server's
  // idle close, and its next call opens a new one, in the queue behind the copies' (as on a busy
  // machine, where every round trip is slow). Such plays are not held to 1.5 times those without:
  // a copy that the server took up before the session's new connection keeps it until that
  // copy's own idle close (1.9 to 2.0 s against 1.0 to 1.1 s without copies; 4.9 s when the
  // copies' calls waited for their bound).
  std::chrono::milliseconds first_range;
  // Every play's first audio comes before the server's idle close: the base stream waits behind
  // no connection of ours that the server holds idle (told apart where the close is long).
  bool before_idle_close;
};

class OneConnectionServer : public CaptureTest, public ::testing::WithParamInterface<OneAtATime> {
 protected:
  FakePlayback fake{{}, {}, GetParam().tls};
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
};

// Plays with copies, each beside a play of the same client with its copies turned off (a player
// of its own on the playback context, with no copies) against the same server: every one whole,
// and when it ends no connection of ours waits in the server's queue, where it would hold up the
// next play. A wrong guess about the way costs connections, never time: the plays with copies
// take at most 1.5 times the plays without (their medians; one pair of plays on a busy machine
// differs by more than that either way, and bench/playback holds the figure per play), and no
// play with copies waits for a call's 4-s bound (the copies' ranges once waited it out, 3.5 to
// 12 s a track, and some tracks were cut short; copies and connects ahead left to it, 4 s a
// play). Nor does the base stream wait for the server's idle close of a connection of ours
// (every play once started after it: 5.2 s against the 5-s close).
TEST_P(OneConnectionServer, EveryTrackPlaysWholeAndStartsAsSoonAsWithoutCopies) {
  ASSERT_NE(player, nullptr);
  fake.service().serve_one_connection_at_a_time(GetParam().idle);
  // The sign-in's connection is closed as it waits for its next request, once its answer is out:
  // the plays begin at a server that serves their connections one at a time.
  ASSERT_TRUE(eventually([&] {
    fake.service().close_idle_connections();
    return fake.service().open_connection_count() == 0;
  }));
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 2.0));
  const long end = long(fake.ranges().size());
  fake.delay_ranges([end, late = GetParam().past_end, first = GetParam().first_range](long position) {
    return position >= end ? late : position == 0 ? first : 0ms;
  });
  TunelarkClient *client = fake.client();
  TunelarkPlayer *alone =
      tunelark_player_new(client->player_soap.get(), client->developerKey.c_str(), client->cobrandId.c_str());
  tunelark_player_set_credentials(alone, "member", "secret");
  tunelark::test::ScopeEnd free_alone([&] { tunelark_player_free(alone); });
  // Played to its end: its time to first audio, and the connections waiting at the server then.
  auto play = [&](TunelarkPlayer *which, unsigned &waiting) {
    return play_timed(which, 2.0, [&] { waiting = fake.service().waiting_connection_count(); });
  };
  unsigned waiting = 0;
  // A play behind connections left to a call's 4-s bound starts after that bound (the copies'
  // calls begin with the play), and 2 s or more after the play without copies beside it (4.05 to
  // 4.37 s against 1.04 to 1.20 s). A play held by a copy that the server took up first, until
  // that copy's idle close, is neither (1.9 to 2.0 s quiet; 3.2 to 3.5 s beside 20 busy loops
  // where the ranges past the end came 300 ms late).
  constexpr double kCallBoundMs = 4000.0;
  std::vector<double> with_copies_ms, without_ms;
  // The first round's plays open their sessions (each asks the lookup). The first play with
  // copies counts as any other: copies of it left to their bound in the server's queue would teach
  // the pool that the way refuses them, and no later play would have copies to be measured.
  for (int round = 0; round < GetParam().plays; ++round) {
    SCOPED_TRACE(round);
    const double with_copies = play(player, waiting);
    EXPECT_EQ(waiting, 0u) << "connections of ours still waiting at the server when the play ended";
    const double without = play(alone, waiting);
    EXPECT_GT(with_copies, 0) << "a play with copies was not whole";
    EXPECT_GT(without, 0) << "a play without copies was not whole";
    EXPECT_FALSE(with_copies >= kCallBoundMs && with_copies - without >= kCallBoundMs / 2)
        << "waited for a call's bound: " << with_copies << " ms against " << without << " ms without copies";
    if (GetParam().before_idle_close) {
      EXPECT_LT(with_copies, GetParam().idle.count()) << "the play with copies waited for an idle close";
      EXPECT_LT(without, GetParam().idle.count()) << "the play without copies waited for an idle close";
    }
    with_copies_ms.push_back(with_copies);
    without_ms.push_back(without);
  }
  if (GetParam().first_range == 0ms) {
    EXPECT_LE(median(with_copies_ms), 1.5 * median(without_ms))
        << ::testing::PrintToString(with_copies_ms) << " ms with copies, " << ::testing::PrintToString(without_ms)
        << " ms without";
  }
}

INSTANTIATE_TEST_SUITE_P(, OneConnectionServer,
                         ::testing::Values(OneAtATime{"Http700ms", false, 700ms, 3, 0ms, 0ms, false},
                                           OneAtATime{"Http5s", false, 5s, 3, 0ms, 0ms, true},
                                           OneAtATime{"Https700ms", true, 700ms, 12, 300ms, 0ms, false},
                                           OneAtATime{"Https700msSlowFirstRange", true, 700ms, 3, 0ms, 300ms, false}),
                         [](const ::testing::TestParamInfo<OneAtATime> &info) { return info.param.name; });

// A server over plain HTTP that serves one connection at a time and closes one idle for 5 s: the
// copies' connects get into its queue at once (the kernel's handshake), and each would be served,
// until its idle close, before whatever connection comes after it.
class OneConnectionHttpServer : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    ASSERT_NE(player, nullptr);
    fake.service().serve_one_connection_at_a_time(5s);
    fake.set_media(make_tone(ToneFormat::Mp3, 440, 2.0));
  }

  // Waits until the copies' connects of a start that began with `before` connections accepted
  // are in the server's queue: every copy's, or at least one and no more for 300 ms (now and then
  // one copy connects no connection ahead: not yet traced). False after 3 s of real time, within
  // the 4-s bound of the call held meanwhile (which a wait that stretches with the machine's load
  // could outlast).
  bool copies_connected(unsigned before) {
    const auto bound = std::chrono::steady_clock::now() + 3s;
    unsigned seen = fake.service().connection_count();
    auto changed = std::chrono::steady_clock::now();
    while (seen < before + copies) {
      const auto now = std::chrono::steady_clock::now();
      if (seen > before && now - changed >= 300ms)
        return true;
      if (now >= bound)
        return false;
      std::this_thread::sleep_for(5ms);
      if (const unsigned count = fake.service().connection_count(); count != seen) {
        seen = count;
        changed = std::chrono::steady_clock::now();
      }
    }
    return true;
  }

  // The requests the server read, a line each: when (ms from the first), on which connection, what.
  std::string story() {
    std::string told;
    const std::vector<tunelark::test::HttpRequest> requests = fake.service().requests();
    for (const tunelark::test::HttpRequest &request : requests) {
      const auto at =
          std::chrono::duration_cast<std::chrono::milliseconds>(request.received - requests.front().received);
      told += std::to_string(at.count()) + " ms #" + std::to_string(request.connection) + " " +
              request.soap_operation() + "\n";
    }
    return told + std::to_string(fake.service().connection_count()) + " connections\n";
  }

  FakePlayback fake{{}, {}, false};
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
  const unsigned copies = fake.client() ? unsigned(fake.client()->range_soaps.size()) : 0;
};

// A start whose session call is held past its 4-s bound fails; the connections its copies opened
// meanwhile are closed with it, so none waits in the server's queue, and the next start plays
// (each would have held the server 5 s, and every start failed until the client's 30-s idle
// limit closed them).
TEST_F(OneConnectionHttpServer, AFailedStartLeavesNothingWaitingAndTheNextStartPlays) {
  fake.set_session_answer("<r>sess-1</r>", 4500ms);
  const unsigned before = fake.service().connection_count();
  EXPECT_NE(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_GE(fake.service().connection_count(), before + copies) << "the copies did not connect";
  EXPECT_TRUE(eventually([&] { return fake.service().waiting_connection_count() == 0; }))
      << fake.service().waiting_connection_count() << " connections of ours waiting";
  fake.set_session_answer("<r>sess-1</r>");
  EXPECT_GT(play_timed(player, 2.0), 0);
}

// A session call whose connection is lost as its request comes (the server closed it idle) is
// asked again on a new connection, while the copies' connects, made beside the lost one, wait in
// the server's queue ahead of it: they give way, and the start plays.
TEST_F(OneConnectionHttpServer, TheSessionsNewConnectionWaitsBehindNoCopy) {
  ASSERT_GT(play_timed(player, 2.0), 0);  // opens the session: the next start begins with the lookup
  // That play taught the pool that the server passes the copies over, and left connections kept;
  // forgotten and closed (as at a change of proxy), the next start connects every copy beside its
  // lookup again.
  fake.client()->player_soap->pool()->forget_refusals();
  fake.client()->player_soap->pool()->close_kept();
  const unsigned before = fake.service().connection_count();
  fake.drop_next_lookup([&](const tunelark::test::HttpRequest &lookup) {
    // After the lookup's own connection, when that is a new one.
    EXPECT_TRUE(copies_connected(lookup.connection > before ? before + 1 : before))
        << "before the start: " << before << " connections\n"
        << story();
  });
  EXPECT_GT(play_timed(player, 2.0), 0) << story();
  EXPECT_EQ(fake.requests_of("getTrackPlaybackInfos").size(), 3u) << story();  // one each, and the one lost
}

}  // namespace
