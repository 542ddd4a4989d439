// Ranges fetched ahead: several getEA calls at once on the playback context and its copies, the
// bytes handed out in position order, nothing after a failure, workers and connections only while
// they serve; and the player stopping or signing out while calls are in flight.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "client/player.h"
#include "client/range_fetcher.h"
#include "client/session.h"
#include "client/soap_context.h"
#include "client/track_start_order.h"
#include "client/tunelark.h"
#include "soap/common/records.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/client_playback/plays.h"
#include "tests/support/eventually.h"
#include "tests/support/link_proxy.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/private_network.h"
#include "tests/support/scope_end.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;
using tunelark::test::HttpResponse;
using tunelark::test::captured_seconds;
using tunelark::test::play_timed;
using tunelark::test::soap_fault;
using tunelark::test::time_until;

constexpr int kRange = 4096;
// What a stop frees goes well before the pool's idle limit would close it.
constexpr auto kTunnelsFreed = 10s;

// Sends the copies' calls through `way`, a tunnelling proxy of their own: the client keeps
// connections of different ways apart, so the session's own context keeps its connections while
// the copies' fail.
void route_copies_through(FakePlayback &fake, tunelark::test::LinkProxy &way) {
  way.set_target(fake.service().port());
  auto route = std::make_shared<const TunelarkProxy>(TunelarkProxy{"127.0.0.1", way.port(), {}, {}});
  for (const auto &copy : fake.client()->range_soaps)
    copy->set_proxy(route);
}

class RangeFetcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(fake.client(), nullptr);
    std::vector<uint8_t> media(10 * kRange + 1000);
    for (size_t i = 0; i < media.size(); ++i)
      media[i] = uint8_t(i * 7 % 251);
    fake.set_media(media, 0.0);
    ASSERT_TRUE(tunelark_playback_session_start(session));
    ASSERT_TRUE(tunelark_playback_session_set_track(session, "t", nullptr));
  }
  ~RangeFetcher() override { tunelark_playback_session_end(session); }

  // Sends the copies' calls a way of their own (route_copies_through); the number of the session
  // context's connection at the service.
  unsigned route_copies_apart() {
    route_copies_through(fake, copies_way_);
    return fake.requests_of("getTrackPlaybackInfos").back().connection;
  }

  // The playback context and its first `copies` copies.
  std::vector<TunelarkSoap *> contexts(size_t copies) const {
    std::vector<TunelarkSoap *> soaps = {fake.client()->player_soap.get()};
    for (size_t i = 0; i < copies; ++i)
      soaps.push_back(fake.client()->range_soaps.at(i).get());
    return soaps;
  }

  // Every range until the end or a failure: the bytes, and the sizes (-1 for a failure).
  static std::vector<uint8_t> drain(TunelarkRangeFetcher &fetcher, std::vector<int> &sizes) {
    std::vector<uint8_t> bytes;
    for (;;) {
      TunelarkAudioChunk *chunk = fetcher.next(kRange);
      sizes.push_back(chunk ? chunk->__size : -1);
      if (chunk == nullptr)
        return bytes;
      bytes.insert(bytes.end(), chunk->__ptr, chunk->__ptr + chunk->__size);
      const bool end = chunk->__size == 0;
      tunelark_playback_session_free_audio(nullptr, chunk);
      if (end)
        return bytes;
    }
  }

  // A whole fetch on the session's context and its first `copies` copies, with drain's sizes;
  // the fetcher is stopped (its calls ended) when this returns.
  std::vector<uint8_t> fetch(size_t copies, std::vector<int> &sizes) const {
    TunelarkRangeFetcher fetcher(session, contexts(copies));
    fetcher.start(kRange);
    return drain(fetcher, sizes);
  }

  FakePlayback fake;
  TunelarkPlaybackSession *session =
      tunelark_playback_session_new(fake.client()->player_soap.get(), "key", "cob", "member", "secret");

 private:
  tunelark::test::LinkProxy copies_way_{{}, tunelark::test::LinkProxy::Mode::tunnel};
};

// The first range of every four is answered last; the bytes still come in position order, and
// every request asks for 4096 bytes at a position the ranges before it reach.
TEST_F(RangeFetcher, AnswersOutOfOrderAreHandedOutInOrder) {
  // Every fourth answer comes last of its group.
  fake.delay_ranges([](long position) { return position / kRange % 4 == 0 ? 400ms : 200ms; });
  for (size_t width : {1u, 4u}) {
    SCOPED_TRACE(width);
    // Four contexts connect as they are given their first range: on a loaded machine the first
    // answers could come before the last of them has connected.
    if (width == 4)
      fake.gather_ranges(4);
    const size_t before = fake.requests_of("getEA").size();
    std::vector<int> sizes;
    const std::vector<uint8_t> bytes = fetch(width - 1, sizes);
    EXPECT_EQ(bytes, fake.ranges());
    std::vector<int> expected(10, kRange);
    expected.insert(expected.end(), {1000, 0});
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(session->position, int(fake.ranges().size()));
    const auto requests = fake.requests_of("getEA");
    std::vector<long> positions;
    for (size_t i = before; i < requests.size(); ++i) {
      EXPECT_EQ(FakePlayback::field(requests[i], "count"), kRange);
      positions.push_back(FakePlayback::field(requests[i], "position"));
    }
    std::sort(positions.begin(), positions.end());
    // The last whole range is followed by the short one at 40960 and the end at 41960; one at a
    // time asks for nothing else, four at once also for positions past the end.
    std::vector<long> wanted;
    for (long p = 0; p <= 10 * kRange; p += kRange)
      wanted.push_back(p);
    wanted.push_back(10 * kRange + 1000);
    EXPECT_TRUE(std::includes(positions.begin(), positions.end(), wanted.begin(), wanted.end()));
    if (width == 1)
      EXPECT_EQ(positions, wanted);
    else
      EXPECT_LE(positions.size(), wanted.size() + width);
    session->position = 0;
  }
  EXPECT_EQ(fake.most_ranges_at_once(), 4);
}

// A failed range k: ranges before it are handed out, then nothing more, though later ranges were
// answered first.
TEST_F(RangeFetcher, AFailedRangeEndsTheStreamAfterTheRangesBeforeIt) {
  fake.fail_range_at(3 * kRange);
  fake.delay_ranges([](long position) { return position < 3 * kRange ? 100ms : 0ms; });
  TunelarkRangeFetcher fetcher(session, contexts(3));
  fetcher.start(kRange);
  std::vector<int> sizes;
  const std::vector<uint8_t> bytes = drain(fetcher, sizes);
  EXPECT_EQ(sizes, (std::vector<int>{kRange, kRange, kRange, -1}));
  EXPECT_EQ(bytes, std::vector<uint8_t>(fake.ranges().begin(), fake.ranges().begin() + 3 * kRange));
  EXPECT_EQ(fetcher.next(kRange), nullptr);
}

// A service that serves one connection at a time: the other contexts wait their turn or give up,
// and their ranges go to the session's own; every range still comes, in order.
TEST_F(RangeFetcher, AServiceThatServesOneConnectionAtATimeStillGivesEveryRange) {
  fake.service().serve_one_connection_at_a_time(250ms);
  TunelarkRangeFetcher fetcher(session, contexts(3));
  fetcher.start(kRange);
  std::vector<int> sizes;
  EXPECT_EQ(drain(fetcher, sizes), fake.ranges());
  EXPECT_EQ(sizes.back(), 0);
}

// How a range's answer fails, for the tables below.
struct Failure {
  const char *how;
  std::function<HttpResponse(HttpResponse)> spoil;
};
const Failure kFailures[] = {
    {"a fault", FakePlayback::answer_with(soap_fault("SOAP-ENV:Server", "busy"))},
    {"the answer cut halfway", FakePlayback::cut_halfway},
    {"the connection closed unanswered", FakePlayback::answer_with({.drop = true})},
    {"HTTP 503", FakePlayback::answer_with({.status = 503, .content_type = "text/html", .body = "<html>busy</html>"})},
    {"HTTP 429", FakePlayback::answer_with({.status = 429, .content_type = "", .body = ""})},
};

// A range that fails on a copy, however it fails, is asked again on the session's own context,
// and that copy takes no more ranges of the track: every range still comes, in order, and none
// goes out more than twice (the copy's ask, then the session's).
TEST_F(RangeFetcher, ARangeThatFailsOnACopyIsAskedAgainOnTheSessionsContext) {
  const unsigned own = route_copies_apart();
  for (const Failure &failure : kFailures) {
    SCOPED_TRACE(failure.how);
    session->position = 0;
    fake.spoil_ranges(FakePlayback::RangeSpoiling{.spoil = failure.spoil, .spared = own, .hold_spared = true});
    const size_t before = fake.requests_of("getEA").size();
    std::vector<int> sizes;
    const std::vector<uint8_t> bytes = fetch(3, sizes);
    EXPECT_EQ(bytes, fake.ranges());
    EXPECT_EQ(sizes.back(), 0);
    // Each copy fails once, then asks no more.
    EXPECT_GE(fake.spoiled(), 1);
    EXPECT_LE(fake.spoiled(), 3);
    std::map<long, int> asked;
    const auto requests = fake.requests_of("getEA");
    for (auto request = requests.begin() + long(before); request != requests.end(); ++request)
      EXPECT_LE(++asked[FakePlayback::field(*request, "position")], 2)
          << "at " << FakePlayback::field(*request, "position");
  }
}

// A copy's call that the client gave up (as the copies give way to a session they hold back) is
// no ask: its range stays the session's to ask as a first ask, so one real failure of it is asked
// again and the track is whole (counted as an ask, the given-up call and that failure ended the
// stream there). The session's first range is slow, so that it passes no copy over meanwhile.
TEST_F(RangeFetcher, ACopyGivenUpCostsItsRangeNoAsk) {
  fake.delay_ranges([](long position) { return position == 0 ? 400ms : 0ms; });
  fake.slow_first_range_at(kRange, 3s);
  TunelarkRangeFetcher fetcher(session, contexts(1));
  fetcher.start(kRange);
  // The copy's call for the second range is under way, held; the client gives it up. Then the
  // range's next ask fails once.
  ASSERT_TRUE(eventually([&] {
    const auto requests = fake.requests_of("getEA");
    return std::any_of(requests.begin(), requests.end(),
                       [](const auto &request) { return FakePlayback::field(request, "position") == kRange; });
  }));
  fake.spoil_ranges(
      FakePlayback::RangeSpoiling{.spoil = FakePlayback::answer_with({.status = 503, .content_type = "", .body = ""}),
                                  .position = kRange,
                                  .times = 1});
  ASSERT_TRUE(fake.client()->range_soaps.at(0)->give_up());
  std::vector<int> sizes;
  EXPECT_EQ(drain(fetcher, sizes), fake.ranges());
  EXPECT_EQ(sizes.back(), 0);
  EXPECT_EQ(fake.spoiled(), 1);
}

// A range that fails on the session's own context (the only one, as when the way refuses extra
// connections) is asked again once, and the track is whole; when the second ask fails too, the
// stream ends after the ranges before it. However it failed: a range whose connection was lost
// before any byte of its answer is asked again by the fetcher alone, not by the call procedure
// besides, so a range goes out at most twice.
TEST_F(RangeFetcher, ARangeIsAskedAgainOnceAndEndsTheStreamOnlyWhenThatFailsToo) {
  // A status is a status: 429 would add nothing to 503 here.
  for (const Failure &failure : {kFailures[0], kFailures[1], kFailures[2], kFailures[3]}) {
    for (int times : {1, 2}) {
      SCOPED_TRACE(testing::Message() << failure.how << ", " << times << " times");
      session->position = 0;
      fake.spoil_ranges(FakePlayback::RangeSpoiling{.spoil = failure.spoil, .position = 3 * kRange, .times = times});
      const size_t before = fake.requests_of("getEA").size();
      std::vector<int> sizes;
      const std::vector<uint8_t> bytes = fetch(0, sizes);
      EXPECT_EQ(fake.spoiled(), times);
      if (times == 1) {
        EXPECT_EQ(bytes, fake.ranges());
        EXPECT_EQ(sizes.back(), 0);
      } else {
        EXPECT_EQ(sizes, (std::vector<int>{kRange, kRange, kRange, -1}));
        EXPECT_EQ(bytes, std::vector<uint8_t>(fake.ranges().begin(), fake.ranges().begin() + 3 * kRange));
      }
      // Asked twice at that position, and nothing past it once it failed for good.
      const auto requests = fake.requests_of("getEA");
      const long at_failed = std::count_if(requests.begin() + long(before), requests.end(), [](const auto &request) {
        return FakePlayback::field(request, "position") == 3 * kRange;
      });
      EXPECT_EQ(at_failed, 2);
      if (times == 2) {
        EXPECT_EQ(requests.size() - before, 5u);
      }
    }
  }
}

// The workers end once the stream's end is handed out, and after a failed range.
TEST_F(RangeFetcher, WorkersLiveOnlyWhileRangesAreFetched) {
  for (bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    fake.fail_range_at(failing ? 2 * kRange : -1);
    session->position = 0;
    TunelarkRangeFetcher fetcher(session, contexts(3));
    EXPECT_EQ(fetcher.running_workers(), 0u);
    fetcher.start(kRange);
    EXPECT_EQ(fetcher.running_workers(), 4u);
    std::vector<int> sizes;
    drain(fetcher, sizes);
    EXPECT_EQ(sizes.back(), failing ? -1 : 0);
    EXPECT_TRUE(eventually([&] { return fetcher.running_workers() == 0; }));
  }
}

// Every getEA request of the fetch that began after `first`, by position.
std::map<long, std::vector<tunelark::test::HttpRequest>> ranges_asked(const FakePlayback &fake, size_t first) {
  std::map<long, std::vector<tunelark::test::HttpRequest>> asked;
  const auto requests = fake.requests_of("getEA");
  for (auto request = requests.begin() + long(first); request != requests.end(); ++request)
    asked[FakePlayback::field(*request, "position")].push_back(*request);
  return asked;
}

// The session's context takes the first range, two copies the next two, all asked before any is
// answered. The second range's answer begins at once on its copy and trickles until it is cut
// (after 5 s): a range a copy has begun to answer is left to it, however far behind the copy is,
// and asked on the session's context only once that answer has failed. The third range's copy
// gets no byte: the session's context asks it beside the copy once the copy is behind (four of
// its round trips, which the fourth range, answered after 0.5 s, makes long), and its answer is
// taken; the copy's call, given up then, ends before the second range, still trickling, lets the
// third be handed out. That second answer is dropped, without undoing the first (a range goes
// out at most twice), and every range comes once, in order.
TEST_F(RangeFetcher, ARangeACopyBeganToAnswerIsLeftToItAndOneAskedBesideACopyIsHandedOutOnce) {
  constexpr auto kTrickle = 5s;
  fake.gather_ranges(3);
  fake.slow_first_range_at(kRange, 0ms, kTrickle);
  fake.slow_first_range_at(2 * kRange, 60s);
  fake.delay_ranges([](long position) { return position == 3 * kRange ? 500ms : 0ms; });
  const size_t before = fake.requests_of("getEA").size();
  std::vector<int> sizes;
  const std::vector<uint8_t> bytes = fetch(2, sizes);
  EXPECT_EQ(bytes, fake.ranges());
  EXPECT_EQ(sizes.back(), 0);
  auto asked = ranges_asked(fake, before);
  ASSERT_EQ(asked[0].size(), 1u);
  const unsigned own = asked[0][0].connection;
  for (long position : {kRange, 2 * kRange}) {
    SCOPED_TRACE(position);
    ASSERT_EQ(asked[position].size(), 2u);
    EXPECT_NE(asked[position][0].connection, own);
    EXPECT_EQ(asked[position][1].connection, own);
  }
  EXPECT_GE(asked[kRange][1].received - asked[kRange][0].received, kTrickle)
      << "asked beside a copy whose answer had begun";
}

// A copy carries the second range on a kept connection that answered before (the server serves
// it), whose answer comes only after 1 s; the session's context asks that range beside it once
// the copy is behind, and that ask fails (503). The server has the range and is only slow: the
// session's context waits for the copy's answer rather than ask a third time. Every range comes
// once, in order, and that one went out twice.
TEST_F(RangeFetcher, ARangeThatFailedBesideACopyTheServerServesIsLeftToThatCopy) {
  std::vector<int> sizes;
  ASSERT_EQ(fetch(1, sizes), fake.ranges());  // the copy's connection answers, and is kept
  session->position = 0;
  // The session's first range is slow, so that the spoil below is in place before it asks the
  // copy's range beside it; the copy's request for that range has passed the spoil once this runs.
  std::atomic<bool> carried{false};
  fake.delay_ranges([&](long position) {
    carried = carried || position == kRange;
    return position == 0 ? 400ms : 0ms;
  });
  fake.slow_first_range_at(kRange, 1s);
  const size_t before = fake.requests_of("getEA").size();
  TunelarkRangeFetcher fetcher(session, contexts(1));
  fetcher.start(kRange);
  ASSERT_TRUE(eventually([&] { return carried.load(); }));
  fake.spoil_ranges(
      FakePlayback::RangeSpoiling{.spoil = FakePlayback::answer_with({.status = 503, .content_type = "", .body = ""}),
                                  .position = kRange,
                                  .times = 1});
  sizes.clear();
  EXPECT_EQ(drain(fetcher, sizes), fake.ranges());
  EXPECT_EQ(sizes.back(), 0);
  EXPECT_EQ(fake.spoiled(), 1);
  EXPECT_EQ(ranges_asked(fake, before)[kRange].size(), 2u);
}

// A short track whose copies' first answers are all held: the session's context asks the
// copies' ranges beside them, and once one is answered short (the end of the track) the ranges
// queued after it are dropped at once, so that it asks next only where the track ended, never
// the range past the end that a copy carries (a server may be slow to answer those).
TEST_F(RangeFetcher, ARangeAnsweredShortDropsTheRangesAfterItBeforeTheSessionsContextAsksThem) {
  std::vector<uint8_t> media(2 * kRange + 1000, 7);
  fake.set_media(media, 0.0);
  fake.gather_ranges(4);
  for (long position : {kRange, 2 * kRange, 3 * kRange})
    fake.slow_first_range_at(position, 60s);
  const size_t before = fake.requests_of("getEA").size();
  std::vector<int> sizes;
  EXPECT_EQ(fetch(3, sizes), fake.ranges());
  EXPECT_EQ(sizes, (std::vector<int>{kRange, kRange, 1000, 0}));
  const auto requests = fake.requests_of("getEA");
  const unsigned own = ranges_asked(fake, before)[0].at(0).connection;
  std::vector<long> on_own;
  for (size_t i = before; i < requests.size(); ++i)
    if (requests[i].connection == own)
      on_own.push_back(FakePlayback::field(requests[i], "position"));
  // Beside them it may have asked the first range no copy carries (4 * kRange), as it comes free.
  std::erase(on_own, 4 * kRange);
  EXPECT_EQ(on_own, (std::vector<long>{0, kRange, 2 * kRange, 2 * kRange + 1000}));
}

// A short track whose first range, the session's, is answered last (its connection is the
// slowest to open where the server keeps none), and whose range past the end is answered after
// the short one: once that call past the end is over, the track's end is asked at once on a free
// copy, not once the first range is handed out. Asked then, the end would wait for the first
// range and a whole round of new connections after it (a server without keep-alive: first audio
// 1020 ms where 820 in about one play of two).
TEST_F(RangeFetcher, TheTracksEndGoesOutAsSoonAsACallPastItEndsNotOnceTheFirstRangeIsHandedOut) {
  static constexpr std::chrono::milliseconds kFirstLate = 3s;  // within a call's 4-s bound
  std::vector<uint8_t> media(2 * kRange + 1000, 7);
  fake.set_media(media, 0.0);
  fake.delay_ranges([](long position) -> std::chrono::milliseconds {
    return position == 0 ? kFirstLate : position == 3 * kRange ? 300ms : 0ms;
  });
  const size_t before = fake.requests_of("getEA").size();
  std::vector<int> sizes;
  EXPECT_EQ(fetch(3, sizes), fake.ranges());
  EXPECT_EQ(sizes, (std::vector<int>{kRange, kRange, 1000, 0}));
  auto asked = ranges_asked(fake, before);
  ASSERT_EQ(asked[0].size(), 1u);
  ASSERT_FALSE(asked[2 * kRange + 1000].empty());
  const auto end_asked = asked[2 * kRange + 1000].front().received - asked[0].front().received;
  EXPECT_LT(end_asked, kFirstLate) << "the end was asked "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(end_asked).count()
                                   << " ms after the first range, once it was answered";
}

// A copy takes only the connections copies gave back: the session's kept connection stays the
// session's (a copy that took it would close it where the way refuses extra connections, and
// the session's next call would need one the way refuses).
TEST_F(RangeFetcher, ACopyNeverTakesTheSessionsKeptConnection) {
  const unsigned own = fake.requests_of("getTrackPlaybackInfos").back().connection;
  for (TunelarkSoap *soap : {contexts(1).back(), contexts(0).front()}) {
    TunelarkAudioChunk *chunk = tunelark_playback_session_get_audio_at(session, soap, 0, kRange);
    ASSERT_NE(chunk, nullptr);
    tunelark_playback_session_free_audio(session, chunk);
    const unsigned carried = fake.requests_of("getEA").back().connection;
    if (soap == contexts(0).front())
      EXPECT_EQ(carried, own) << "the session's call took no kept connection of its own";
    else
      EXPECT_NE(carried, own) << "a copy took the session's connection";
  }
}

// The player with the fake service, playing into the capture store.
class PlayerRanges : public CaptureTest {
 protected:
  FakePlayback fake;
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
  // Calls at once: the playback context and its copies.
  const int width = fake.client() ? int(fake.client()->range_soaps.size()) + 1 : 0;
};

// The copies open their connections while the session's calls go out, but only once the
// session's own call has its connection (a server that serves one connection at a time, or a
// proxy that allows few tunnels, would give them that call's); each copy's range then takes one
// of them, so every connection of the play carries a request. Each range is answered slowly, so
// that the session's context does not run out of ranges and give the copies up while a busy
// machine still holds their handshakes.
TEST_F(PlayerRanges, CopiesConnectBesideTheSessionCallsAndEveryConnectionCarriesRequests) {
  ASSERT_NE(player, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 4.0));
  fake.delay_ranges(300ms);
  constexpr auto kSessionHeld = 2s;
  fake.set_session_answer("<r>sess-1</r>", kSessionHeld);
  const unsigned before = fake.service().connection_count();
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  // Until a range came on as many connections as there are contexts.
  ASSERT_TRUE(eventually([&] {
    std::set<unsigned> connections;
    for (const tunelark::test::HttpRequest &request : fake.requests_of("getEA"))
      connections.insert(request.connection);
    return connections.size() >= size_t(width);
  }));
  tunelark_player_stop(player);

  const tunelark::test::HttpRequest session_start = fake.requests_of("startPlaybackSession").back();
  const auto session_answered = session_start.received + kSessionHeld;
  // On a busy machine a connection may be made again later (the session's, when its base stream
  // was slow to answer and our connections gave way to it): every copy's first is counted here.
  std::set<unsigned> carried, copies;
  for (const tunelark::test::HttpRequest &request : fake.service().requests()) {
    carried.insert(request.connection);
    if (request.soap_operation() == "getEA" && request.connection != session_start.connection &&
        request.accepted < session_answered)
      copies.insert(request.connection);
  }
  EXPECT_EQ(copies.size(), size_t(width - 1)) << "copies that connected beside the session's calls";
  // Accepted in the order they were made: the session's first.
  EXPECT_LT(session_start.connection, *copies.begin());
  for (unsigned connection = before + 1; connection <= fake.service().connection_count(); ++connection)
    EXPECT_TRUE(carried.count(connection)) << "connection " << connection << " carried no request";
  // The new connections resume with the tickets the service gave, each offered by one
  // connection only; the base stream's source has its own.
  std::map<std::uint64_t, unsigned> offered_by;
  for (const tunelark::test::HttpRequest &request : fake.service().requests()) {
    if (request.connection <= before || request.method == "GET" || request.tls_ticket == 0)
      continue;
    const unsigned first = offered_by.emplace(request.tls_ticket, request.connection).first->second;
    EXPECT_EQ(first, request.connection) << "ticket " << request.tls_ticket << " offered twice";
  }
  EXPECT_FALSE(offered_by.empty());
}

// Plays the same track `count` times, each to its end.
void play_whole(TunelarkPlayer *player, int count, double track_seconds) {
  for (int track = 0; track < count; ++track) {
    tunelark_capture_reset();
    EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), 0) << "track " << track;
    EXPECT_TRUE(eventually([&] { return captured_seconds() >= track_seconds - 0.05; }, 40s))
        << "track " << track << ": " << captured_seconds() << " s played";
    tunelark_player_stop(player);
  }
}

// Through a proxy that allows two tunnels and answers 503 past them, three tracks play whole, and
// nothing goes around the proxy. Between tracks the client holds at most one tunnel (a
// connection kept for the session's next call): the copies' connections, once a copy was turned
// away, close rather than hold the tunnel the next start's base stream needs.
TEST_F(PlayerRanges, ThroughAProxyThatAllowsTwoTunnelsThreeTracksPlayWhole) {
  ASSERT_NE(player, nullptr);
  tunelark::test::LinkProxy proxy({}, tunelark::test::LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  proxy.set_tunnel_limit(2);
  tunelark_set_proxy(fake.client(), "127.0.0.1", proxy.port(), nullptr, nullptr);
  const unsigned before = fake.service().connection_count();  // the sign-in's, made directly
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 3.0));
  for (int track = 0; track < 3; ++track) {
    play_whole(player, 1, 3.0);
    EXPECT_LT(time_until([&] { return proxy.open_tunnels() <= 1; }, 2 * kTunelarkKeptConnectionIdleLimit),
              kTunnelsFreed)
        << "after track " << track << ": " << proxy.open_tunnels() << " tunnels held";
  }
  EXPECT_GT(proxy.refused_tunnels(), 0u);
  // Every connection the service took came through the proxy, the base streams' as well.
  EXPECT_EQ(fake.service().connection_count() - before, proxy.connection_count() - proxy.refused_tunnels());
}

// Behind a proxy that allows two tunnels, ten first plays after a sign-in (each after a change of
// network, so that the pool knows nothing of the way): the tunnel that carried
// startPlaybackSession, the sign-in's kept connection, stays open through the play (a copy that
// took and closed it left the session's next range a tunnel the proxy refused), and every play
// is whole.
TEST_F(PlayerRanges, BehindAProxyThatAllowsTwoTunnelsTheSessionKeepsItsTunnelThroughEveryFirstPlay) {
  ASSERT_NE(player, nullptr);
  tunelark::test::LinkProxy proxy({}, tunelark::test::LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  proxy.set_tunnel_limit(2);
  TunelarkClient *client = fake.client();
  tunelark_set_proxy(client, "127.0.0.1", proxy.port(), nullptr, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 2.0));
  for (int play = 0; play < 10; ++play) {
    SCOPED_TRACE(play);
    tunelark_lose_connections(client);
    tunelark_drop_connections(client);
    tunelark_clear_logon(client);
    tunelark_end_playback_session(client);
    ASSERT_EQ(tunelark_login(client, "member", "secret", nullptr), TUNELARK_ERROR_NONE);
    tunelark_capture_reset();
    ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
    EXPECT_TRUE(eventually([] { return captured_seconds() >= 2.0 - 0.05; }, 40s)) << captured_seconds() << " s played";
    const unsigned tunnel = fake.requests_of("startPlaybackSession").back().connection;
    EXPECT_FALSE(fake.service().connection_ended(tunnel)) << "the session's tunnel was closed during its play";
    tunelark_player_stop(player);
  }
}

// The connections that carried the getEA requests from the `first`-th on, with how many each.
std::map<unsigned, int> ranges_by_connection(const FakePlayback &fake, size_t first) {
  std::map<unsigned, int> carried;
  const auto requests = fake.requests_of("getEA");
  for (size_t i = first; i < requests.size(); ++i)
    ++carried[requests[i].connection];
  return carried;
}

// Plays the track until some of it has played; the connections that carried its ranges (the
// first go out at once, before the first audio).
std::map<unsigned, int> play_a_little(TunelarkPlayer *player, const FakePlayback &fake) {
  const size_t first = fake.requests_of("getEA").size();
  tunelark_capture_reset();
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_TRUE(eventually([] { return captured_seconds() >= 0.3; }, 30s)) << captured_seconds() << " s played";
  tunelark_player_stop(player);
  return ranges_by_connection(fake, first);
}

// Plays the track until a range went on a connection beside the session's, or for 20 s; the
// connections that carried its ranges. The answers wait until two ranges are asked at once, which
// only a copy can bring about: the session's context fetching every range while a busy machine
// still holds the copies' handshakes leaves them nothing, and that teaches nothing either. They
// wait 3 s at most, within the session's 4-s bound: a call that gave up would be asked again on
// a connection of its own, two ranges at once without a copy.
std::map<unsigned, int> play_beside_copies(TunelarkPlayer *player, FakePlayback &fake) {
  const size_t first = fake.requests_of("getEA").size();
  fake.gather_ranges(2, 3s);
  tunelark_capture_reset();
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  eventually([&] { return ranges_by_connection(fake, first).size() > 1; }, 20s);
  tunelark_player_stop(player);
  return ranges_by_connection(fake, first);
}

// One range that breaks on a copy (its answer cut halfway, or a 503 from a server shedding load)
// is asked again; it says nothing of the way, so the next play of the same sign-in still fetches
// on the copies.
TEST_F(PlayerRanges, ARangeThatBrokeOnACopyTeachesNothing) {
  ASSERT_NE(player, nullptr);
  tunelark::test::LinkProxy copies_way({}, tunelark::test::LinkProxy::Mode::tunnel);
  route_copies_through(fake, copies_way);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 3.0));
  // The sign-in's connection, which the session's calls take kept.
  const unsigned own = fake.service().requests().back().connection;
  for (const Failure &failure : {kFailures[1], kFailures[3]}) {
    SCOPED_TRACE(failure.how);
    fake.spoil_ranges(
        FakePlayback::RangeSpoiling{.spoil = failure.spoil, .spared = own, .times = 1, .hold_spared = true});
    play_a_little(player, fake);
    EXPECT_EQ(fake.spoiled(), 1);
    fake.spoil_ranges(std::nullopt);
    std::map<unsigned, int> carried = play_a_little(player, fake);
    carried.erase(own);
    int on_copies = 0;
    for (const auto &[connection, ranges] : carried)
      on_copies += ranges;
    EXPECT_GE(on_copies, (width - 1) / 2) << carried.size() << " copies' connections";
  }
}

// Through a proxy that allows two tunnels, the copies' CONNECTs answered 503 teach the pool that
// the way refuses extra connections. `proxy` is used from now on; the pool has learned it once
// this returns, and the proxy takes any number of tunnels again.
void learn_refusal(FakePlayback &fake, TunelarkPlayer *player, tunelark::test::LinkProxy &proxy) {
  tunelark_set_proxy(fake.client(), "127.0.0.1", proxy.port(), nullptr, nullptr);
  proxy.set_tunnel_limit(2);
  // Whether this play's base stream finds a tunnel is the track start's matter, not this test's.
  tunelark_player_play_track(player, "t", nullptr);
  const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
  EXPECT_TRUE(eventually([&] { return fake.client()->player_soap->refuses_extra(endpoint); }, 30s));
  tunelark_player_stop(player);
  EXPECT_GT(proxy.refused_tunnels(), 0u);
  proxy.set_tunnel_limit(0);
}

// Through a proxy that allows two tunnels, a copy turned away leaves no copy's connection kept:
// the session's own is the only tunnel held once the play is stopped, well before the idle limit
// (30 s) would close the rest, so the next start's base stream finds one free.
TEST_F(PlayerRanges, ACopyTurnedAwayLeavesOnlyTheSessionsTunnel) {
  ASSERT_NE(player, nullptr);
  tunelark::test::LinkProxy proxy({}, tunelark::test::LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 3.0));
  learn_refusal(fake, player, proxy);
  EXPECT_LT(time_until([&] { return proxy.open_tunnels() <= 1; }, 2 * kTunelarkKeptConnectionIdleLimit), kTunnelsFreed)
      << proxy.open_tunnels() << " tunnels held";
}

// A base stream turned away while a picture held the proxy's last tunnel is asked again once the
// picture has ended, and plays though the proxy counts the picture's close only a moment after
// that (it hears of it on the other connection): here only once that ask has been turned away
// too. The track plays whole: the ranges that the start turned away took meanwhile are taken
// again.
TEST_F(PlayerRanges, ABaseStreamTurnedAwayPlaysThoughTheProxyCountsThePicturesCloseLate) {
  ASSERT_NE(player, nullptr);
  tunelark::test::LinkProxy proxy({}, tunelark::test::LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 3.0));
  // The copies stay off from here on: every refusal is the base stream's.
  learn_refusal(fake, player, proxy);
  proxy.set_tunnel_limit(2);

  // A picture under way holds a tunnel; the session's connection holds the other.
  std::promise<void> taken, picture_done;
  std::thread picture([&] {
    TunelarkTrackStartOrder::Picture turn = TunelarkTrackStartOrder::get().picture_turn(
        TunelarkTrackStartOrder::way_of(nullptr, "127.0.0.1", proxy.port()), nullptr);
    taken.set_value();
    picture_done.get_future().wait();
  });
  tunelark::test::ScopeEnd end_picture([&] {  // however the test ends
    if (picture.joinable()) {
      picture_done.set_value();
      picture.join();
    }
  });
  taken.get_future().wait();
  const int held = proxy.hold_tunnel();
  ASSERT_GE(held, 0);
  const unsigned refused = proxy.refused_tunnels();
  tunelark_capture_reset();
  std::future<int> played =
      std::async(std::launch::async, [&] { return tunelark_player_play_track(player, "t", nullptr); });
  EXPECT_TRUE(eventually([&] { return proxy.refused_tunnels() > refused; }, 30s));
  picture_done.set_value();
  picture.join();
  EXPECT_TRUE(eventually([&] { return proxy.refused_tunnels() >= refused + 2; }, 30s)) << "not asked again";
  ::close(held);
  EXPECT_EQ(played.get(), 0);
  EXPECT_TRUE(eventually([] { return captured_seconds() >= 3.0 - 0.05; }, 40s)) << captured_seconds() << " s played";
  tunelark_player_stop(player);
}

// A refused CONNECT teaches the pool: later plays fetch on one connection and send no CONNECT for
// a copy, though the proxy would take more now. A proxy change forgets it, even one that comes
// back to the same proxy.
TEST_F(PlayerRanges, ARefusedTunnelTeachesThePoolUntilAProxyChange) {
  ASSERT_NE(player, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 3.0));
  using tunelark::test::LinkProxy;
  LinkProxy proxy({}, LinkProxy::Mode::tunnel), other({}, LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  learn_refusal(fake, player, proxy);
  const unsigned connects = proxy.connection_count();
  EXPECT_EQ(play_a_little(player, fake).size(), 1u);
  // The base stream's CONNECT, and the session's if its kept connection was gone.
  EXPECT_LE(proxy.connection_count() - connects, 2u);
  tunelark_set_proxy(fake.client(), "127.0.0.1", other.port(), nullptr, nullptr);
  tunelark_set_proxy(fake.client(), "127.0.0.1", proxy.port(), nullptr, nullptr);
  EXPECT_GT(play_beside_copies(player, fake).size(), 1u);
}

// A refusal holds while the starts act on it, and once it lapsed (its lifetime shortened here) a
// play tries one copy, not all of them: through a proxy that allows three tunnels, the copies'
// CONNECTs answered 503 beside the session's working tunnel teach the pool; the next play fetches
// on the session's connection alone (and renews the refusal); after the lapse one copy fetches
// beside it and no CONNECT is refused. That copy's answers show that the way takes an extra
// connection again: the refusal is forgotten. (Every play is whole; how soon each starts is the
// playback benchmark's figure, as the copies never hold a track up.)
TEST_F(PlayerRanges, ALapsedRefusalIsTriedWithOneCopy) {
  ASSERT_NE(player, nullptr);
  tunelark::test::LinkProxy proxy({}, tunelark::test::LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  proxy.set_tunnel_limit(3);
  tunelark_set_proxy(fake.client(), "127.0.0.1", proxy.port(), nullptr, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 2.0));
  const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
  TunelarkSoap *const own = fake.client()->player_soap.get();
  EXPECT_GT(play_timed(player, 2.0), 0);
  ASSERT_TRUE(own->refuses_extra(endpoint));

  size_t ranges = fake.requests_of("getEA").size();
  EXPECT_GT(play_timed(player, 2.0), 0);
  EXPECT_EQ(ranges_by_connection(fake, ranges).size(), 1u) << "a copy fetched while the refusal held";
  EXPECT_TRUE(own->refuses_extra(endpoint));

  fake.client()->pool->set_refusal_lifetime(50ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(own->refuses_extra(endpoint));  // lapsed
  fake.client()->pool->set_refusal_lifetime(kTunelarkRefusalLifetime);
  ranges = fake.requests_of("getEA").size();
  const unsigned refused = proxy.refused_tunnels();
  EXPECT_GT(play_timed(player, 2.0), 0);
  EXPECT_EQ(ranges_by_connection(fake, ranges).size(), 2u);
  EXPECT_EQ(proxy.refused_tunnels(), refused) << "more than one copy was tried";
  EXPECT_FALSE(own->refuses_extra(endpoint));
}

// The player reaches the service through a link proxy, which a test turns into a network that
// changed under the kept connections.
class PlayerOnALink : public CaptureTest {
 protected:
  tunelark::test::LinkProxy link;
  FakePlayback fake{[this](std::uint16_t port) {
    link.set_target(port);
    return link.port();
  }};
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
};

// After a network change that left every kept connection dead, and that the program heard of,
// the next play starts on new connections and plays whole.
TEST_F(PlayerOnALink, AfterANetworkChangeTheNextPlayIsWhole) {
  ASSERT_NE(player, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 2.0));
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(eventually([] { return captured_seconds() > 0.2; }, 20s));
  tunelark_player_stop(player);
  const unsigned dead = link.silence_links();
  EXPECT_GT(dead, 1u);
  tunelark_drop_connections(fake.client());

  tunelark_capture_reset();
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_TRUE(eventually([] { return captured_seconds() >= 1.95; }, 30s)) << captured_seconds() << " s played";
  tunelark_player_stop(player);
  // No request went into the dead links (where it would wait out its receive time-out before
  // being asked again): each got at most the alert of a closing TLS connection, one small record.
  EXPECT_LE(link.lost_bytes(), dead * 40u);
}

// Every kept connection's path dead (an address or a NAT mapping lost, a new access point), and
// nobody told the program: the next play's first call goes into a path that acknowledges
// nothing. Its request never reached the service, which the client sees when the call's 4-s
// receive bound runs out: it asks again on a new connection, and the play's first audio comes
// within 5.5 s of the play, and it plays whole.
TEST_F(PlayerOnALink, AfterAnUnannouncedChangeOfPathTheNextPlayStartsWithinFiveAndAHalfSeconds) {
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 2.0));
  // A play leaves its connections kept, unless its base stream came late enough to take its
  // service end (a busy machine): then the next.
  for (int play = 0; play == 0 || (play < 3 && fake.client()->pool->kept_count() == 0); ++play)
    ASSERT_GT(play_timed(player, 2.0), 0);
  ASSERT_GT(tunelark::test::black_hole_links(link), 0);
  const double first_audio_ms = play_timed(player, 2.0);
  EXPECT_GT(first_audio_ms, 0) << "the play after the change did not play whole";
  EXPECT_LT(first_audio_ms, 5500);
}

// A front that restarts (its links reset, connects refused for 1.5 s) teaches nothing of the way:
// no connection answered beside the connects it refused meanwhile, and the kept ones it reset may
// be dead. Once it is back, the next play fetches on the copies.
TEST_F(PlayerOnALink, AFrontThatRestartsTeachesNothing) {
  ASSERT_NE(player, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 440, 3.0));
  EXPECT_GT(play_beside_copies(player, fake).size(), 1u);
  link.reset_links();
  link.refuse_connections(1500ms);
  const auto back = std::chrono::steady_clock::now() + 1500ms;
  // A play meanwhile: its kept connections were reset, new ones are refused.
  EXPECT_NE(tunelark_player_play_track(player, "t", nullptr), 0);
  tunelark_player_stop(player);
  const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
  EXPECT_FALSE(fake.client()->player_soap->refuses_extra(endpoint)) << "the restart taught a refusal";
  std::this_thread::sleep_until(back + 100ms);
  EXPECT_GT(play_beside_copies(player, fake).size(), 1u) << "the copies were left out";
}

// The player: the ranges' calls in flight at a stop or a sign-out are finished or abandoned, no
// call starts after it, and nothing is used after it was freed (AddressSanitizer).
class RangesInFlight : public PlayerRanges {
 protected:
  void SetUp() override {
    PlayerRanges::SetUp();
    ASSERT_NE(player, nullptr);
    fake.set_media(make_tone(ToneFormat::Mp3, 440, 90.0));  // more than the queue and the join hold
    // The start asks a range on every context: each is held until all are under way, then
    // answered slowly, so that a slow call is under way on every context, however slow the
    // machine (a copy that came late would have been asked beside, and given up). The session's
    // own, the first range, is answered last, and no call starts before it is: a stop that comes
    // meanwhile waits for it, and by then the service is done with the copies' calls. Both within
    // a call's 4-s receive bound.
    fake.delay_ranges([](long position) { return position == 0 ? 2500ms : 1000ms; });
    fake.gather_ranges(width);
    ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
    ASSERT_TRUE(eventually([&] { return fake.ranges_at_once() == width; }));
  }

  // No range call is under way or starts later.
  void expect_no_more_calls() {
    EXPECT_EQ(fake.ranges_at_once(), 0);
    const int ranges = fake.range_requests();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(fake.range_requests(), ranges);
    EXPECT_TRUE(tunelark_player_is_stopped());
  }
};

TEST_F(RangesInFlight, AStopEndsThemCleanly) {
  tunelark_player_stop(player);
  expect_no_more_calls();
  std::lock_guard lock(player->play_mutex);
  EXPECT_EQ(player->pipeline, nullptr);
  EXPECT_NE(player->session, nullptr);
}

TEST_F(RangesInFlight, SignOutEndsThemBeforeTheSession) {
  tunelark_clear_logon(fake.client());
  EXPECT_TRUE(tunelark_end_playback_session(fake.client()));
  expect_no_more_calls();
  EXPECT_EQ(fake.requests_of("endPlaybackSession").size(), 1u);
  std::lock_guard lock(player->play_mutex);
  EXPECT_EQ(player->session, nullptr);
}

}  // namespace
