// The player end to end: the fake playback service over HTTPS, the real pipeline, the capture
// output, and the messages in the order they arrive.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/account.h"
#include "client/connection_pool.h"
#include "client/player.h"
#include "client/session.h"
#include "client/track_start_order.h"
#include "client/tunelark.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/eventually.h"
#include "tests/support/http_response.h"
#include "tests/support/link_proxy.h"
#include "tests/support/main_loop_thread.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_frequency.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/scope_end.h"
#include "tests/support/unanswered_names.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;
using tunelark::test::HttpRequest;
using tunelark::test::HttpResponse;
using tunelark::test::MainLoopThread;

// The messages a player sent, in order, with their texts (4005: the seconds played).
class Messages {
 public:
  static void receive(int code, void *payload, void *data, TunelarkPlayer *) {
    auto *self = static_cast<Messages *>(data);
    std::string text;
    if (code == TUNELARK_PLAYER_MESSAGE_STOPPED) {
      auto *info = static_cast<TunelarkMeteringInfo *>(payload);
      text = std::to_string(info->playtime);
      tunelark_metering_info_free(info);
    } else if (payload) {
      text = static_cast<const char *>(payload);
    }
    std::lock_guard lock(self->mutex_);
    self->list_.emplace_back(code, text);
    self->arrived_.notify_all();
  }

  // Waits until `count` messages of `code` have arrived.
  bool wait_for(int code, size_t count = 1, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return count_locked(code) >= count; });
  }

  size_t count(int code) {
    std::lock_guard lock(mutex_);
    return count_locked(code);
  }

  std::vector<std::pair<int, std::string>> list() {
    std::lock_guard lock(mutex_);
    return list_;
  }

  // The codes in order, runs of the same code folded into one.
  std::vector<int> sequence() {
    std::vector<int> codes;
    for (const auto &[code, text] : list()) {
      if (codes.empty() || codes.back() != code)
        codes.push_back(code);
    }
    return codes;
  }

 private:
  size_t count_locked(int code) const {
    return size_t(std::count_if(list_.begin(), list_.end(), [&](const auto &m) { return m.first == code; }));
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<int, std::string>> list_;
};

class Player : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    ASSERT_NE(fake.client(), nullptr);
    tunelark_set_message_callback(fake.client(), Messages::receive, &messages);
    // The player starts silent until the application gives it a volume.
    tunelark_player_set_volume(player, 1.0f);
  }

  // Serves a tone of the format, described with the given format name.
  void serve_tone(ToneFormat format, double seconds, const std::string &name = "") {
    fake.set_media(make_tone(format, 1000, seconds));
    fake.set_streams({FakeStream{name.empty() ? tone_format_name(format) : name, 128, 1, ""}});
  }

  std::string sink_factory() {
    std::lock_guard lock(player->play_mutex);
    if (!player->pipeline)
      return {};
    GstElement *sink = gst_bin_get_by_name(GST_BIN(player->pipeline->pipeline), "sink");
    std::string name = sink ? GST_OBJECT_NAME(gst_element_get_factory(sink)) : "";
    if (sink)
      gst_object_unref(sink);
    return name;
  }

  // The "volume" of the current pipeline's sink; 0 without one.
  guint sink_volume() {
    std::lock_guard lock(player->play_mutex);
    GstElement *sink = player->pipeline ? gst_bin_get_by_name(GST_BIN(player->pipeline->pipeline), "sink") : nullptr;
    guint volume = 0;
    if (sink) {
      g_object_get(sink, "volume", &volume, nullptr);
      gst_object_unref(sink);
    }
    return volume;
  }

  FakePlayback fake;
  MainLoopThread main_loop;
  Messages messages;
  TunelarkPlayer *player = fake.client() ? fake.client()->player : nullptr;
};

class PlayerFormats : public Player, public ::testing::WithParamInterface<ToneFormat> {};

// Busy threads on half the cores for as long as it lives: with the other tests running beside
// it, a machine loaded past its core count.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency() / 2); ++i)
      threads_.emplace_back([this] {
        while (!done_)
          spin_ = spin_ + 1;
      });
  }
  ~Load() {
    done_ = true;
    for (std::thread &thread : threads_)
      thread.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<unsigned> spin_{0};
  std::vector<std::thread> threads_;
};

// The time played up to the end of the stream, from the positions a play showed: the position
// when the end was counted lies between the last one seen before the end and the one read just
// after it, however many ticks ran; the clock runs on past the end, which does not count, and no
// position is shown past it. Stops the player and returns that check's failures.
::testing::AssertionResult played_up_to_the_end(Messages &messages, TunelarkPlayer *player) {
  int last_seen = 0;
  for (const auto &[code, text] : messages.list()) {
    if (code == TUNELARK_PLAYER_MESSAGE_EOS)
      break;
    if (code == TUNELARK_PLAYER_MESSAGE_POSITION)
      last_seen = std::stoi(text);
  }
  int now = 0;
  if (!tunelark_player_get_position(player, &now))
    return ::testing::AssertionFailure() << "no pipeline after the end";
  std::this_thread::sleep_for(1100ms);  // a tick or two past the end
  tunelark_player_stop(player);
  tunelark_player_stop(player);
  const auto list = messages.list();
  const auto end = std::find_if(list.begin(), list.end(), [](const auto &m) { return m.first == TUNELARK_PLAYER_MESSAGE_EOS; });
  const auto late = std::find_if(end, list.end(), [](const auto &m) { return m.first == TUNELARK_PLAYER_MESSAGE_POSITION; });
  if (late != list.end())
    return ::testing::AssertionFailure() << "position " << late->second << " shown after the end";
  // A first tick that came only near the end (a very busy machine) leaves nothing to count.
  const size_t reports = messages.count(TUNELARK_PLAYER_MESSAGE_STOPPED);
  if (reports == 0 && last_seen == 0)
    return ::testing::AssertionSuccess();
  if (reports != 1)
    return ::testing::AssertionFailure() << reports << " play reports, last position seen " << last_seen;
  const int played = std::stoi(messages.list().back().second);
  if (played < std::max(last_seen, 1) || played > now)
    return ::testing::AssertionFailure() << "played " << played << " s, last position seen " << last_seen
                                         << ", position after the end " << now;
  return ::testing::AssertionSuccess();
}

// A track plays from the service through the real pipeline: the messages come in order, the
// tone comes out, and the play is reported once with the time played up to its end.
TEST_P(PlayerFormats, PlaysTrackAndReportsThePlayOnce) {
  serve_tone(GetParam(), 3.0);
  ASSERT_EQ(tunelark_player_play_track(player, "track-1", nullptr), 0);
  EXPECT_TRUE(tunelark_player_is_playing());
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_EOS));
  EXPECT_EQ(messages.sequence(), (std::vector<int>{4001, 4003, 3005, 3006, 3004, 3003}));

  TunelarkCapture capture = tunelark_capture_snapshot();
  ASSERT_GT(capture.rate, 0);
  EXPECT_NEAR(tone_frequency(capture.samples, capture.channels, capture.rate), 1000, 20);

  EXPECT_TRUE(played_up_to_the_end(messages, player));
  EXPECT_TRUE(tunelark_player_is_stopped());
  EXPECT_EQ(fake.requests_of("startPlaybackSession").size(), 1u);
}

// On a machine loaded past its cores the main loop runs late and skips ticks; the play still
// counts the time up to its end.
TEST_F(Player, PlayOnALoadedMachineCountsUpToTheEnd) {
  Load load;
  serve_tone(ToneFormat::Wma, 4.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_EOS, 1, 30s));
  EXPECT_TRUE(played_up_to_the_end(messages, player));
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayerFormats, ::testing::Values(ToneFormat::Aac, ToneFormat::Mp3, ToneFormat::Wma),
                         [](const auto &info) { return std::string(tone_format_name(info.param)).substr(4); });

// The stretch after the last tick counts at the end of the stream and at a stop: here no tick
// can run after the first (the player is held, as by a slow call), and the play still counts the
// seconds up to its end.
TEST_F(Player, LastStretchOfAPlayCounts) {
  struct Case {
    const char *end;
    double track_seconds;
    std::chrono::milliseconds held;
  };
  for (const Case &c : {Case{"end of stream", 3.0, 3000ms}, Case{"stop", 5.0, 2500ms}}) {
    Messages seen;
    TunelarkPlayer *other = tunelark_player_new(fake.client()->player_soap.get(), "key", "cob");
    tunelark_player_set_credentials(other, "member", "secret");
    tunelark_player_set_message_callback(other, Messages::receive, &seen);
    tunelark_player_set_volume(other, 1.0f);
    serve_tone(ToneFormat::Mp3, c.track_seconds);
    ASSERT_EQ(tunelark_player_play_track(other, "t", nullptr), 0) << c.end;
    ASSERT_TRUE(seen.wait_for(TUNELARK_PLAYER_MESSAGE_POSITION)) << c.end;
    {
      std::lock_guard hold(other->play_mutex);
      std::this_thread::sleep_for(c.held);
    }
    if (std::string(c.end) == "end of stream") {
      ASSERT_TRUE(seen.wait_for(TUNELARK_PLAYER_MESSAGE_EOS)) << c.end;
    }
    tunelark_player_stop(other);
    ASSERT_EQ(seen.count(TUNELARK_PLAYER_MESSAGE_STOPPED), 1u) << c.end;
    const int played = std::stoi(seen.list().back().second);
    EXPECT_GE(played, 2) << c.end;
    EXPECT_LE(played, 4) << c.end;
    tunelark_player_free(other);
  }
}

// Pause stops the position messages; resume starts them again.
TEST_F(Player, PauseStopsPositionsAndResumeRestartsThem) {
  serve_tone(ToneFormat::Mp3, 8.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_POSITION, 2));
  tunelark_player_pause(player);
  EXPECT_TRUE(tunelark_player_is_paused());
  std::this_thread::sleep_for(1200ms);  // a tick may have been under way
  const size_t paused = messages.count(TUNELARK_PLAYER_MESSAGE_POSITION);
  std::this_thread::sleep_for(2200ms);
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_POSITION), paused);
  tunelark_player_resume(player);
  EXPECT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_POSITION, paused + 2, 5s));
  tunelark_player_stop(player);
}

// A fetch that fails in the middle ends the track with the end-of-stream message.
TEST_F(Player, FailedFetchEndsTheTrack) {
  serve_tone(ToneFormat::Mp3, 8.0);
  fake.fail_ranges_from(3);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_EOS, 1, 15s));
  // The ranges before the failed one, it, and at most those fetched ahead beside it; each of
  // these may fail on a copy and be asked once more on the session's context.
  EXPECT_LE(fake.range_requests(), 3 + 2 * (1 + int(fake.client()->range_soaps.size())));
}

// A stop while the session is being opened abandons the start without 4001.
TEST_F(Player, StopDuringSessionOpening) {
  serve_tone(ToneFormat::Mp3, 1.0);
  fake.set_session_answer("<r>sess-1</r>", 800ms);
  std::thread stopper([this] {
    std::this_thread::sleep_for(200ms);
    tunelark_player_stop(player);
  });
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  stopper.join();
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_SESSION_STARTED), 0u);
  EXPECT_TRUE(fake.requests_of("getTrackPlaybackInfos").empty());
}

// A stop while the pipeline waits for its first audio ends that wait; nothing is left playing.
TEST_F(Player, StopDuringPreroll) {
  fake.set_media(make_tone(ToneFormat::Mp3, 1000, 5.0), 0.0);
  fake.delay_ranges(300ms);
  std::thread stopper([this] {
    ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_TRACK_SET, 1, 10s));
    std::this_thread::sleep_for(400ms);
    tunelark_player_stop(player);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  stopper.join();
  // The refused play shows the stop was taken; the bound only says that the play did not go on
  // fetching the track (loose: a loaded machine slows the pipeline's set-up and tear-down).
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
  EXPECT_TRUE(tunelark_player_is_stopped());
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_STOPPED), 0u);
}

// A stop that waits for a slow fetch to end does not make the player's other calls (and the
// tick on the main loop) wait with it.
TEST_F(Player, StopDuringASlowFetchBlocksNoOtherCall) {
  serve_tone(ToneFormat::Mp3, 20.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  fake.delay_ranges(2000ms);
  std::this_thread::sleep_for(800ms);  // the queue has room again: a slow fetch is under way
  std::thread stopper([this] { tunelark_player_stop(player); });
  std::this_thread::sleep_for(200ms);
  const auto start = std::chrono::steady_clock::now();
  int seconds = 0;
  tunelark_player_get_position(player, &seconds);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
  stopper.join();
  EXPECT_TRUE(tunelark_player_is_stopped());
}

// The tick on the main loop does not wait for a player call that holds the player for long (a
// pause waiting for the queue to refill, here the lock held by the test): that tick is skipped.
TEST_F(Player, BusyPlayerDoesNotHoldUpTheMainLoop) {
  serve_tone(ToneFormat::Mp3, 8.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  std::promise<void> idle_ran;
  {
    std::lock_guard lock(player->play_mutex);
    std::this_thread::sleep_for(1500ms);  // a tick came meanwhile
    g_idle_add(
        [](gpointer data) {
          static_cast<std::promise<void> *>(data)->set_value();
          return gboolean(G_SOURCE_REMOVE);
        },
        &idle_ran);
    EXPECT_EQ(idle_ran.get_future().wait_for(500ms), std::future_status::ready);
  }
  tunelark_player_stop(player);
}

// Signing out stops the play (reported once), ends the session on the service and forgets it;
// the next play opens a new one.
TEST_F(Player, EndingThePlaybackSession) {
  EXPECT_FALSE(tunelark_end_playback_session(fake.client()));
  serve_tone(ToneFormat::Mp3, 6.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_POSITION, 3));
  EXPECT_TRUE(tunelark_end_playback_session(fake.client()));
  EXPECT_TRUE(tunelark_player_is_stopped());
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_STOPPED), 1u);
  EXPECT_FALSE(tunelark_end_playback_session(fake.client()));
  EXPECT_EQ(fake.requests_of("endPlaybackSession").size(), 1u);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_EQ(fake.requests_of("startPlaybackSession").size(), 2u);
  tunelark_player_stop(player);
}

// Signing out while a track start waits for the session to open lets the start give up first;
// only then is the session ended (and freed), so the start never writes into a freed session.
TEST_F(Player, EndingTheSessionDuringAStart) {
  serve_tone(ToneFormat::Mp3, 1.0);
  fake.set_session_answer("<r>sess-1</r>", 800ms);
  std::thread ender([this] {
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(tunelark_end_playback_session(fake.client()));
  });
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  ender.join();
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_SESSION_STARTED), 0u);
  EXPECT_EQ(fake.requests_of("endPlaybackSession").size(), 1u);
}

// Signing out while the start of the next track still waits for the previous track's slow range
// to end: the start gives up (the stop is not lost when the start clears the stop flag), the
// session is ended only after it has, and nothing plays afterwards.
TEST_F(Player, SigningOutWhileTheNextTrackStarts) {
  serve_tone(ToneFormat::Mp3, 90.0);  // more than the queue and the join hold: fetches go on while it plays
  ASSERT_EQ(tunelark_player_play_track(player, "track-a", nullptr), 0);
  fake.delay_ranges(1500ms);
  std::this_thread::sleep_for(800ms);  // the queue has room again: a slow fetch is under way
  std::future<int> next =
      std::async(std::launch::async, [this] { return tunelark_player_play_track(player, "track-b", nullptr); });
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(tunelark_end_playback_session(fake.client()));
  EXPECT_EQ(next.get(), -1);
  EXPECT_EQ(fake.requests_of("endPlaybackSession").size(), 1u);
  {
    std::lock_guard lock(player->play_mutex);
    EXPECT_EQ(player->pipeline, nullptr);
    EXPECT_EQ(player->session, nullptr);
    EXPECT_EQ(player->timer_id, -1);
  }
  EXPECT_TRUE(tunelark_player_is_stopped());
  const int ranges = fake.range_requests();
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(fake.range_requests(), ranges);
}

// Sign-out forgets the player's copies of the member as well: a start after it opens no session
// as the member who left, and nothing plays.
TEST_F(Player, NothingPlaysAfterSignOut) {
  serve_tone(ToneFormat::Mp3, 6.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_POSITION, 1));
  tunelark_clear_logon(fake.client());
  EXPECT_FALSE(tunelark_player_credentials(player).logon);
  EXPECT_TRUE(tunelark_end_playback_session(fake.client()));
  EXPECT_TRUE(tunelark_player_is_stopped());
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_SESSION_START_FAILED), 1u);
  EXPECT_EQ(fake.requests_of("startPlaybackSession").size(), 1u);
  EXPECT_TRUE(tunelark_player_is_stopped());
  // Ending again, with no session left, still stops.
  EXPECT_FALSE(tunelark_end_playback_session(fake.client()));
}

// A member's connections and TLS sessions are the member's. Member A plays a track with an
// account check held at the service; A signs out as the program does (the member forgotten,
// then on the sign-out's own thread the stop and the session's end); B signs in; A's check is
// answered only then, with a ticket, as a server may send one (so that it reaches the client
// after the sign-out); B makes two calls at once. None of B's requests goes out on a connection
// that carried one of A's, nor resumes a ticket given on one of them.
TEST_F(Player, TheNextMemberGetsNoneOfTheLastMembersConnectionsOrSessions) {
  tunelark::test::FakeService &service = fake.service();
  service.set_tickets_with_answers(true);
  const tunelark::test::HttpResponse properties = tunelark::test::soap_response(
      "<a:getAccountPropertiesResponse xmlns:a=\"urn:tunelarkdirectaccountmgmt\"><r><userName>m</userName></r>"
      "</a:getAccountPropertiesResponse>");
  // A's checks wait for `a_released`; B's wait until `b_wanted` of them are in.
  std::mutex mutex;
  std::condition_variable changed;
  bool a_released = false;
  int a_in = 0, b_in = 0, b_wanted = 1;
  service.on_operation("getAccountProperties", [&](const tunelark::test::HttpRequest &request) {
    std::unique_lock lock(mutex);
    const bool of_a = request.body.find("member-a") != std::string::npos;
    ++(of_a ? a_in : b_in);
    changed.notify_all();
    changed.wait_for(lock, 20s, [&] { return of_a ? a_released : b_in >= b_wanted; });
    return properties;
  });
  auto in_at_least = [&](int &in, int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] { return in >= count; });
  };
  TunelarkClient *client = fake.client();

  const size_t a_begins = service.request_count();
  {
    std::lock_guard lock(mutex);
    a_released = true;  // A's own sign-in
  }
  ASSERT_EQ(tunelark_login(client, "member-a", "secret", nullptr), TUNELARK_ERROR_NONE);
  {
    std::lock_guard lock(mutex);
    a_released = false;
  }
  std::jthread a_check([client] { tunelark_direct_get_account_properties(client); });
  ASSERT_TRUE(in_at_least(a_in, 2));
  serve_tone(ToneFormat::Mp3, 6.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_POSITION, 1));

  tunelark_clear_logon(client);
  std::thread([&] {
    tunelark_player_stop(player);
    EXPECT_TRUE(tunelark_end_playback_session(client));
  }).join();
  const size_t b_begins = service.request_count();
  ASSERT_EQ(tunelark_login(client, "member-b", "secret", nullptr), TUNELARK_ERROR_NONE);
  {
    std::lock_guard lock(mutex);
    a_released = true;
    b_wanted = b_in + 2;
    changed.notify_all();
  }
  a_check.join();
  std::thread beside([client] { EXPECT_EQ(tunelark_direct_get_account_properties(client), TUNELARK_ERROR_NONE); });
  EXPECT_EQ(tunelark_direct_get_account_properties(client), TUNELARK_ERROR_NONE);
  beside.join();

  // A's held check may go once more after B signed in, on a new connection (its kept one gave
  // no answer in time on a busy machine): that connection is A's too.
  const std::vector<tunelark::test::HttpRequest> requests = service.requests();
  auto of_a = [](const tunelark::test::HttpRequest &request) {
    return request.body.find("member-a") != std::string::npos;
  };
  std::set<unsigned> a_connections;
  std::vector<tunelark::test::HttpRequest> of_b;
  std::string listed;
  for (size_t i = a_begins; i < requests.size(); ++i) {
    if (i < b_begins || of_a(requests[i]))
      a_connections.insert(requests[i].connection);
    else
      of_b.push_back(requests[i]);
    listed += " " + requests[i].soap_operation() + (of_a(requests[i]) ? " of A" : "") + " on " +
              std::to_string(requests[i].connection) + ";";
  }
  ASSERT_EQ(of_b.size(), 3u) << listed;
  // The session ended before B signed in (A's check aside, which may have gone again meanwhile).
  size_t last_before_b = b_begins - 1;
  while (last_before_b > a_begins && requests[last_before_b].soap_operation() == "getAccountProperties")
    --last_before_b;
  ASSERT_EQ(requests[last_before_b].soap_operation(), "endPlaybackSession") << listed;
  unsigned resumed = 0;
  for (size_t i = 0; i < of_b.size(); ++i) {
    const tunelark::test::HttpRequest &request = of_b[i];
    SCOPED_TRACE("B's request " + std::to_string(i + 1) + ":" + listed);
    EXPECT_FALSE(a_connections.count(request.connection)) << "on A's connection " << request.connection;
    if (request.tls_resumed) {
      ++resumed;
      const unsigned origin = service.ticket_origin(request.tls_ticket);
      EXPECT_NE(origin, 0u);
      EXPECT_FALSE(a_connections.count(origin)) << "resumed a ticket given on A's connection " << origin;
    }
  }
  EXPECT_GE(resumed, 1u);  // B's second connection resumed B's own session
}

// A sign-out racing a start at any moment leaves the player stopped: a start that began before
// the sign-out's stop and cleared the stop flag again is stopped once it has finished.
TEST_F(Player, SignOutRacingAStartLeavesNothingPlaying) {
  serve_tone(ToneFormat::Mp3, 6.0);
  for (int delay_ms : {0, 2, 10, 30, 80, 150}) {
    SCOPED_TRACE(delay_ms);
    tunelark_player_set_credentials(player, "member", "secret");
    std::thread signing_out([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      tunelark_clear_logon(fake.client());
      tunelark_end_playback_session(fake.client());
    });
    tunelark_player_play_track(player, "t", nullptr);
    signing_out.join();
    EXPECT_TRUE(tunelark_player_is_stopped());
    std::lock_guard lock(player->play_mutex);
    EXPECT_EQ(player->pipeline, nullptr);
    EXPECT_EQ(player->session, nullptr);
  }
}

// Freeing a player from another thread while a message of its one-second tick is being received
// on the main loop waits for that receiver, which may still use the player.
TEST_F(Player, FreeWhileATickIsUnderWay) {
  struct Receiver {
    std::promise<void> in_tick;
    std::atomic<bool> told{false};
    static void receive(int code, void *, void *data, TunelarkPlayer *player) {
      auto *self = static_cast<Receiver *>(data);
      if (code != TUNELARK_PLAYER_MESSAGE_POSITION || self->told.exchange(true))
        return;
      self->in_tick.set_value();
      std::this_thread::sleep_for(500ms);
      int seconds = 0;
      tunelark_player_get_position(player, &seconds);
    }
  } receiver;
  serve_tone(ToneFormat::Mp3, 6.0);
  TunelarkPlayer *other = tunelark_player_new(fake.client()->player_soap.get(), "key", "cob");
  tunelark_player_set_credentials(other, "member", "secret");
  tunelark_player_set_message_callback(other, Receiver::receive, &receiver);
  ASSERT_EQ(tunelark_player_play_track(other, "t", nullptr), 0);
  ASSERT_EQ(receiver.in_tick.get_future().wait_for(5s), std::future_status::ready);
  tunelark_player_free(other);
}

// With no one to receive it, a play's record is dropped by the player itself: a play was counted
// and reported (the count starts again), and with leak checking on a record not freed fails the
// test.
TEST_F(Player, PlayReportWithoutReceiver) {
  serve_tone(ToneFormat::Mp3, 6.0);
  TunelarkPlayer *silent = tunelark_player_new(fake.client()->player_soap.get(), "key", "cob");
  tunelark_player_set_credentials(silent, "member", "secret");
  tunelark_player_set_volume(silent, 1.0f);
  ASSERT_EQ(tunelark_player_play_track(silent, "t", nullptr), 0);
  // On a loaded machine the first second may be counted late.
  int played = 0;
  for (const auto until = std::chrono::steady_clock::now() + 20s; played < 1 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(silent->play_mutex);
    played = silent->played_seconds;
  }
  EXPECT_GE(played, 1);
  tunelark_player_stop(silent);
  {
    std::lock_guard lock(silent->play_mutex);
    EXPECT_EQ(silent->played_seconds, 0);
  }
  tunelark_player_free(silent);
}

// Pipeline errors and warnings reach the receiver as 3001 and 3002 with their texts; the player
// goes on.
TEST_F(Player, PipelineErrorsAndWarningsAreReported) {
  struct Case {
    GstMessage *(*make)(GstObject *, GError *, const gchar *);
    int code;
  };
  for (const Case &c : {Case{gst_message_new_error, TUNELARK_PLAYER_MESSAGE_ERROR},
                        Case{gst_message_new_warning, TUNELARK_PLAYER_MESSAGE_WARNING}}) {
    GError *error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "cannot decode");
    GstMessage *message = c.make(nullptr, error, "debug text");
    EXPECT_TRUE(tunelark_player_message_handler_cb(nullptr, message, player));
    gst_message_unref(message);
    g_error_free(error);
    ASSERT_FALSE(messages.list().empty());
    EXPECT_EQ(messages.list().back(), std::make_pair(c.code, std::string("cannot decode")));
  }
}

// When the queue runs dry again after the first cycle, buffering is reported again (3005 for
// each buffer that enters) until it runs (3006), and then no more.
TEST_F(Player, BufferingIsReportedAgainAfterTheQueueRunsDry) {
  serve_tone(ToneFormat::Mp3, 90.0);  // more than the queue and the join hold: buffers keep entering
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE));
  TunelarkPipeline *pipeline;
  {
    std::lock_guard lock(player->play_mutex);
    pipeline = player->pipeline;
  }
  const size_t first_cycle = messages.count(TUNELARK_PLAYER_MESSAGE_BUFFERING);
  tunelark_player_buffer_underrun_cb(pipeline, player);  // as the queue's "underrun" signal
  EXPECT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_BUFFERING, first_cycle + 1, 5s));
  tunelark_player_buffer_running_cb(pipeline, player);  // as its "running" signal
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE), 2u);
  const size_t second_cycle = messages.count(TUNELARK_PLAYER_MESSAGE_BUFFERING);
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_BUFFERING), second_cycle);
  tunelark_player_buffer_running_cb(pipeline, player);  // running again without a dry queue: nothing
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE), 2u);
  tunelark_player_stop(player);
}

// Mute reaches the playing sink and is kept off again; without a pipeline it only succeeds.
TEST_F(Player, MuteReachesTheSink) {
  EXPECT_TRUE(tunelark_player_set_mute(player, true));
  serve_tone(ToneFormat::Mp3, 4.0);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  const auto sink_mute = [this] {
    std::lock_guard lock(player->play_mutex);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(player->pipeline->pipeline), "sink");
    gboolean mute = FALSE;
    g_object_get(sink, "mute", &mute, nullptr);
    gst_object_unref(sink);
    return bool(mute);
  };
  for (bool mute : {true, false, true}) {
    EXPECT_TRUE(tunelark_player_set_mute(player, mute));
    EXPECT_EQ(sink_mute(), mute);
  }
  tunelark_player_stop(player);
}

// The base stream answered and never bringing audio: a byte every 100 ms, `pieces` of them.
void serve_trickling_base_stream(FakePlayback &fake, size_t pieces) {
  fake.service().on_get("/trickle", HttpResponse{.content_type = "audio/mpeg",
                                                 .endless = tunelark::test::Endless::body,
                                                 .endless_piece = "x",
                                                 .endless_interval = 100ms,
                                                 .endless_limit = pieces});
  fake.set_streams({FakeStream{"KBF MP3", 128, 1, fake.url("/trickle")}});
}

// Session and track failures are reported with their messages, and so is a track whose
// pipeline does not start (its own error goes with its bus, though the main loop runs): a format
// without a sink, a base stream that finds no server, one that the server turns away, which is
// asked again (after the pictures, then twice more after a pause), and one that is answered but
// brings no audio, which ends at the start's deadline (not when its server would end it).
TEST_F(Player, FailuresOfTheStart) {
  fake.set_session_answer("<r xsi:nil=\"true\"/>");
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  fake.set_session_answer("<r>sess-2</r>");
  fake.set_streams({FakeStream{"KBF MP3", -1, 1, ""}});
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  fake.set_streams({FakeStream{"KBF OGG", 128, 1, ""}});
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  fake.set_streams({FakeStream{"KBF MP3", 128, 1, "https://localhost:9/media"}});
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  fake.service().on_get("/busy", HttpResponse{.status = 503, .body = "busy"});
  fake.set_streams({FakeStream{"KBF MP3", 128, 1, fake.url("/busy")}});
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  serve_trickling_base_stream(fake, 200);
  const auto trickled = std::chrono::steady_clock::now();
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  const auto took = std::chrono::steady_clock::now() - trickled;
  EXPECT_GE(took, kTunelarkStartBound);
  EXPECT_LT(took, kTunelarkStartBound + 1s) << "ended at its deadline, not at its stream's end";
  // The start's failure is told once, never as the pipeline's own error (3001), which the
  // receiver would take for a failed play and stop the queue on; the end of buffering may come.
  std::vector<int> starts;
  for (int code : messages.sequence())
    if (code != TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE)
      starts.push_back(code);
  EXPECT_EQ(starts, (std::vector<int>{4002, 4001, 4004, 4001, 4003, 4004, 4001, 4003, 4004, 4001, 4003, 4004, 4001,
                                      4003, 4004}));
  size_t asked = 0;
  for (const HttpRequest &request : fake.service().requests())
    asked += request.method == "GET" && request.path() == "/busy" ? 1 : 0;
  EXPECT_EQ(asked, size_t(1 + TunelarkTrackStartOrder::kAsksAfterRelease));
}

// Through a proxy that our own kept connections fill (the last play's copies gave theirs back),
// the base stream is turned away; the extra connections kept on its way are closed before it is
// asked again, and the track plays.
TEST_F(Player, ABaseStreamTurnedAwayByOurOwnKeptConnectionsPlays) {
  tunelark::test::LinkProxy proxy({}, tunelark::test::LinkProxy::Mode::tunnel);
  proxy.set_target(fake.service().port());
  tunelark_set_proxy(fake.client(), "127.0.0.1", proxy.port(), nullptr, nullptr);
  fake.set_media(make_tone(ToneFormat::Mp3, 1000, 3.0));
  // The base stream's CONNECTs name 127.0.0.1, the calls' localhost.
  const std::string media = "127.0.0.1:" + std::to_string(fake.service().port());
  fake.set_streams({FakeStream{"KBF MP3", 128, 1, "https://" + media + "/media/track"}});
  // A copy answers a range, whatever the machine's speed: its connection is kept too.
  fake.gather_ranges(2);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_EOS, 1, 30s));
  tunelark_player_stop(player);
  // What is left open is what the pool keeps: the session's connection and the copies'. (The pool
  // may count one more than is open there: it learns that a kept connection closed only when it
  // takes it, or at its idle limit.)
  ASSERT_TRUE(eventually([&] { return proxy.open_tunnels() <= fake.client()->pool->kept_count(); }, 20s))
      << proxy.open_tunnels() << " open, kept " << fake.client()->pool->kept_count();
  const unsigned ours = proxy.open_tunnels();
  ASSERT_GE(ours, 2u);
  // Full for the base stream; the calls' own CONNECTs go on, so that the pool learns nothing.
  proxy.limit_tunnels_for(media, ours);

  const size_t ends = messages.count(TUNELARK_PLAYER_MESSAGE_EOS);
  tunelark_capture_reset();
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_GE(proxy.refused_tunnels(), 1u);
  EXPECT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_EOS, ends + 1, 30s));
  // Whole: the base stream's part too.
  const TunelarkCapture capture = tunelark_capture_snapshot();
  ASSERT_GT(capture.rate, 0);
  EXPECT_GE(double(capture.samples.size()) / capture.channels / capture.rate, 3.0 - 0.05);
  tunelark_player_stop(player);
}

// The format name chooses the sink in any letter case; a volume set before the play is the
// new pipeline's volume.
TEST_F(Player, FormatNameInAnyCaseAndStoredVolume) {
  serve_tone(ToneFormat::Aac, 2.0, "kbf Aac");
  tunelark_player_set_volume(player, 0.5f);
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_EQ(sink_factory(), "dspaacsink");
  EXPECT_EQ(sink_volume(), 32767u);
  tunelark_player_stop(player);

  struct Case {
    const char *name;
    TunelarkFileType type;
  };
  for (const Case &c : {Case{"KBF AAC", TUNELARK_FILE_TYPE_AAC}, Case{"kbf mp3", TUNELARK_FILE_TYPE_MP3},
                        Case{"Kbf Wma", TUNELARK_FILE_TYPE_WMA}, Case{"KBF WMA Pro", TUNELARK_FILE_TYPE_INVALID},
                        Case{"", TUNELARK_FILE_TYPE_INVALID}, Case{nullptr, TUNELARK_FILE_TYPE_INVALID}})
    EXPECT_EQ(tunelark_player_get_filetype(c.name), c.type) << (c.name ? c.name : "NULL");
}

// A volume set while the track is still starting reaches that track's sink.
TEST_F(Player, VolumeSetDuringTheStart) {
  fake.set_media(make_tone(ToneFormat::Mp3, 1000, 1.0), 0.0);
  fake.delay_ranges(300ms);
  std::jthread setter([this] {
    ASSERT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_TRACK_SET, 1, 10s));
    std::this_thread::sleep_for(100ms);
    tunelark_player_set_volume(player, 0.25f);
  });
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  setter.join();
  EXPECT_EQ(sink_volume(), 16383u);
  tunelark_player_stop(player);
}

// Seconds counted per tick: steps of up to 4 s in either direction are play, larger ones jumps.
TEST_F(Player, TickArithmetic) {
  struct Case {
    int last, position, counted;
  };
  for (const Case &c : {Case{10, 11, 1}, Case{10, 16, 0}, Case{16, 12, 4}, Case{0, 0, 0}, Case{3, 8, 0}})
    EXPECT_EQ(tunelark_player_counted_seconds(c.last, c.position), c.counted) << c.last << "->" << c.position;
}

// Only the first message callback counts.
TEST_F(Player, OnlyTheFirstCallbackCounts) {
  Messages other;
  tunelark_player_set_message_callback(player, Messages::receive, &other);
  tunelark_player_send_message(player, TUNELARK_PLAYER_MESSAGE_EOS, nullptr);
  EXPECT_EQ(messages.count(TUNELARK_PLAYER_MESSAGE_EOS), 1u);
  EXPECT_EQ(other.count(TUNELARK_PLAYER_MESSAGE_EOS), 0u);
}

// A track start opens several connections to one host (the session's own and its range copies):
// the host's name is asked for once per address family, after a change of connectivity that
// forgot the answers kept since the sign-in, though each answer comes late. The base stream, which resolves with a stack
// of its own, goes to the numeric address here. The test's name service answers "localhost"
// with its IPv4 address alone: the test's network has no name server, so the C library's IPv6
// answer would be a failure, which is never kept.
TEST_F(Player, ATrackStartResolvesItsHostOnce) {
  serve_tone(ToneFormat::Mp3, 4.0);
  const std::string numeric_media = "https://127.0.0.1:" + std::to_string(fake.service().port()) + "/media/track";
  fake.set_streams({FakeStream{tone_format_name(ToneFormat::Mp3), 128, 1, numeric_media}});
  const tunelark::test::ScopeEnd known([] { tunelark::test::answer_name("localhost", ""); });
  tunelark::test::answer_name("localhost", "127.0.0.1");
  tunelark::test::delay_name("localhost", 300ms);
  tunelark_drop_connections(fake.client());
  const unsigned connections = fake.service().connection_count();
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  EXPECT_TRUE(messages.wait_for(TUNELARK_PLAYER_MESSAGE_EOS, 1, 30s));
  // The session's connection, the base stream's and at least one copy's.
  EXPECT_GE(fake.service().connection_count() - connections, 3u);
  EXPECT_EQ(tunelark::test::delayed_questions(), 2);
  tunelark::test::delay_name("", 0ms);
}

// The base stream on a plain server of its own, its address naming `host` (which the test's name
// service answers as the test says); the name's answer and delays are forgotten when it goes.
class NamedMediaHost {
 public:
  NamedMediaHost(FakePlayback &fake, std::string host) : host_(std::move(host)) {
    // The kept names are the process's: nothing kept from an earlier case, or an earlier run of
    // this one.
    tunelark_drop_connections(fake.client());
    media_.on_get("/media/track", {.content_type = "application/octet-stream"});
    fake.set_media(make_tone(ToneFormat::Mp3, 1000, 1.0), 0.0);
    fake.set_streams({FakeStream{tone_format_name(ToneFormat::Mp3), 128, 1,
                                 "http://" + host_ + ":" + std::to_string(media_.port()) + "/media/track"}});
  }
  ~NamedMediaHost() {
    tunelark::test::answer_name(host_, "");
    tunelark::test::delay_name("", 0ms);
  }
  NamedMediaHost(const NamedMediaHost &) = delete;
  NamedMediaHost &operator=(const NamedMediaHost &) = delete;
  tunelark::test::FakeService &media() { return media_; }

 private:
  const std::string host_;
  tunelark::test::FakeService media_;
};

// The base stream's host is a name, behind a name service whose first server drops questions
// (each answered 5 s late): the network source resolves it through the client's kept names, so
// the second of two plays in a row asks the name service nothing and starts within 1.5 s, and
// the name is asked for once per address family for both. The base stream is empty and plain, on a server of its
// own; the session's calls go to "localhost", which the name service answers at once.
TEST_F(Player, TheBaseStreamsHostIsAskedForOnceForTwoPlaysInARow) {
  const std::string host = "media.tunelark.test";
  NamedMediaHost named(fake, host);
  tunelark::test::FakeService &media = named.media();
  tunelark::test::answer_name(host, "127.0.0.1");
  tunelark::test::delay_name(host, 5s);
  std::vector<gint64> first_audio_us;
  for (int play = 0; play < 2; ++play) {
    tunelark_capture_reset();
    const gint64 start = g_get_monotonic_time();
    ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
    ASSERT_TRUE(tunelark_capture_wait_for_audio(20000));
    first_audio_us.push_back(tunelark_capture_snapshot().first_audio_us - start);
    tunelark_player_stop(player);
  }
  EXPECT_LT(first_audio_us[1], 1500 * G_TIME_SPAN_MILLISECOND) << "first play: " << first_audio_us[0] << " us";
  EXPECT_EQ(tunelark::test::delayed_questions(), 2);
  EXPECT_EQ(media.request_count(), 2u);
}

// The base stream's host is a name whose IPv6 questions go unanswered (a network whose name
// service or router drops AAAA questions): the network source's connect goes on with the IPv4
// answer, and the first start's audio comes within 2 s of the play, far below the C library's
// time-outs for the IPv6 question, still unanswered then.
TEST_F(Player, ABaseStreamWhoseHostsIPv6QuestionsGoUnansweredStartsAtOnce) {
  const std::string host = "ipv4-only-media.tunelark.test";
  NamedMediaHost named(fake, host);
  tunelark::test::answer_name(host, "127.0.0.1");
  const tunelark::test::UnansweredIpv6 unanswered(host);
  const gint64 start = g_get_monotonic_time();
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(tunelark_capture_wait_for_audio(20000));
  EXPECT_LT(tunelark_capture_snapshot().first_audio_us - start, 2000 * G_TIME_SPAN_MILLISECOND);
  EXPECT_EQ(tunelark::test::unanswered_questions_held(), 1);
  tunelark_player_stop(player);
}

// A start the program decided (the tap) has its deadline from there: the policy's grant and the
// transport's queue come out of the user's ten seconds. The base stream is answered but brings no
// audio, so only the deadline ends the start.
TEST_F(Player, TheStartsDeadlineCountsFromTheProgramsDecision) {
  serve_trickling_base_stream(fake, 300);
  const tunelark::test::ScopeEnd called_off([] { TunelarkTrackStartOrder::get().start_called_off(); });
  TunelarkTrackStartOrder::get().start_decided();
  const auto decided = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);  // the policy's grant, the transport's queue
  EXPECT_EQ(tunelark_player_play_track(player, "t", nullptr), -1);
  const auto ended = std::chrono::steady_clock::now() - decided;
  EXPECT_GE(ended, kTunelarkStartBound);
  EXPECT_LT(ended, kTunelarkStartBound + 1s) << "the deadline counted from the player's start";
}

// The base stream's host moved between two plays: its kept address refuses connections now, and
// its name answers the new one. The first ask of the second play fails on the kept address,
// which it forgets; the next asks for the name again (a question per address family) and plays,
// long before the start's deadline. The old address is a relay to the media server on another loopback address.
TEST_F(Player, ABaseStreamWhoseHostMovedForgetsTheKeptAddressAndPlays) {
  const std::string host = "moving-media.tunelark.test";
  NamedMediaHost named(fake, host);
  tunelark::test::FakeService &media = named.media();
  auto old_home = std::make_unique<tunelark::test::LinkProxy>(0ms, tunelark::test::LinkProxy::Mode::relay, "127.0.0.2",
                                                              media.port());
  old_home->set_target(media.port());
  tunelark::test::answer_name(host, "127.0.0.2");
  tunelark::test::delay_name(host, 0ms);  // counted, answered at once
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(tunelark_capture_wait_for_audio(20000));
  tunelark_player_stop(player);
  ASSERT_EQ(old_home->connection_count(), 1u);

  old_home.reset();
  tunelark::test::answer_name(host, "127.0.0.1");
  tunelark_capture_reset();
  const gint64 start = g_get_monotonic_time();
  ASSERT_EQ(tunelark_player_play_track(player, "t", nullptr), 0);
  ASSERT_TRUE(tunelark_capture_wait_for_audio(20000));
  // Within a few asks, far from the start's deadline (kTunelarkStartBound).
  EXPECT_LT(tunelark_capture_snapshot().first_audio_us - start, 5000 * G_TIME_SPAN_MILLISECOND);
  EXPECT_EQ(tunelark::test::delayed_questions(), 4);
  EXPECT_EQ(media.request_count(), 2u);
}

}  // namespace
