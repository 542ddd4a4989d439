// The whole program (program_world.h) while the service holds the current track's details
// (getTrack) past the call's 4-s bound: from the failure on, the now-playing view and the D-Bus
// service show the track as the play queue knows it (its title), never "Loading information…",
// and the details are asked once more (when the track is played, or at once while it plays), at
// most once per play, and show when they come. That ask once more holds up neither the track's
// start nor a next, a pause or a resume; a next ends the last item's lookup rather than wait
// behind it; and an answer that names another track is no answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program/program_world.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/support/icd/icd_process.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What ends a call the service holds: the receive bound of the program's calls.
constexpr auto kCallBound = 4s;
// The title shows within this of the failure.
constexpr auto kTitleBound = 10s;
constexpr char kLoading[] = "Loading information\xE2\x80\xA6";

// The queue's second track, and its details at the service (its artist is its own).
constexpr char kSecondId[] = "Tra.2";
constexpr char kSecondTitle[] = "Day Song";
constexpr char kSecondArtist[] = "Day Players";
constexpr char kSecondRecord[] =
    "<r><trackId>Tra.2</trackId><name>Day Song</name><displayArtistName>Day Players</displayArtistName>"
    "<artistId>ar2</artistId><playbackSeconds>185</playbackSeconds><trackIndex>3</trackIndex></r>";

// The saved queue: the world's track, then the second.
std::string two_track_queue() {
  return std::string("0\n72\n") + kWorldTrackTitle + "\nTra.1\n72\n" + kSecondTitle + "\n" + kSecondId;
}

// The program's world and what its view, its bus service and the service show of the details.
class DetailsWorld : public ::testing::Test {
 protected:
  // When the `n`th lookup (from 1) of `track_id` arrived; the epoch when it has not.
  Clock::time_point asked_at(const std::string &track_id, size_t n) {
    size_t seen = 0;
    for (const HttpRequest &request : world_.playback().requests_of("getTrack"))
      if (FakePlayback::text_field(request, "trackId") == track_id && ++seen == n)
        return request.received;
    return {};
  }

  // When each base stream was asked for (each start asks its own), in order.
  std::vector<Clock::time_point> base_streams() {
    std::vector<Clock::time_point> times;
    for (const HttpRequest &request : world_.playback().service().requests())
      if (request.method == "GET")
        times.push_back(request.received);
    return times;
  }

  // Whether a label of the view shows `text` (after the blank that a label with an icon puts first).
  bool shown(const std::string &text) const {
    for (const std::string &line : world_.report_lines("shown "))
      if (line == "shown " + text || line == "shown  " + text)
        return true;
    return false;
  }

  // The title and artist that the program's get_media_details answers; empty when unanswered.
  std::vector<std::string> remote_details() {
    auto reply = world_.call_program("get_media_details");
    if (!eventually([&] { return reply->done.load(); }, 30s) || !reply->error.empty() || reply->args.size() < 2)
      return {};
    return {reply->args[0], reply->args[1]};
  }

  std::string shown_lines() const {
    std::string text;
    for (const std::string &line : world_.report_lines("shown "))
      text += line + "\n";
    return text;
  }

  // Starts the program on the stored account with the now-playing view on screen.
  void start_on_now_playing() {
    world_.start_peers();
    world_.start();
    ASSERT_TRUE(world_.signed_in());
    ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
    ASSERT_TRUE(world_.show_now_playing());
  }

  ProgramWorld world_;
};

struct HeldCase {
  const char *name;
  // The track held: the saved queue's only track, held as the queue is restored and played once
  // its details failed; or the queue's second track, held once it is played after the first.
  bool while_playing;
  // Whether the one ask more is answered (else it is held too).
  bool answered_again;
};

class HeldDetails : public DetailsWorld, public ::testing::WithParamInterface<HeldCase> {
 protected:
  // The held track's title, and the artist only its details give.
  const char *title() const { return GetParam().while_playing ? kSecondTitle : kWorldTrackTitle; }
  const char *artist() const { return GetParam().while_playing ? kSecondArtist : "The Band"; }

  // The held track's lookups: the first is held past its bound; the next answered or held too.
  void hold_lookups() {
    const HeldCase held = GetParam();
    if (held.while_playing) {
      gconf_client_set_string(world_.gconf(), world_queue_key().c_str(), two_track_queue().c_str(), nullptr);
      gconf_client_suggest_sync(world_.gconf(), nullptr);
    }
    const std::string held_id = held.while_playing ? kSecondId : "Tra.1";
    const std::string record = held.while_playing ? kSecondRecord : kWorldTrackRecord;
    auto asked = held_asks_;
    world_.playback().service().on_operation("getTrack", [=](const HttpRequest &request) {
      const std::string id = FakePlayback::text_field(request, "trackId");
      if (id != held_id)
        return soap_response(response_body(kMetadataUrn, "getTrack", kWorldTrackRecord));
      HttpResponse answer = soap_response(response_body(kMetadataUrn, "getTrack", record));
      if (++*asked == 1 || !held.answered_again)
        answer.delay = 30s;
      return answer;
    });
  }

  // When the held track's `n`th lookup arrived (from 1); the epoch when it has not.
  Clock::time_point asked_at(size_t n) {
    return DetailsWorld::asked_at(GetParam().while_playing ? kSecondId : "Tra.1", n);
  }

  std::string report() const {
    return shown_lines() + "lookups of the held track: " + std::to_string(*held_asks_);
  }

  std::shared_ptr<std::atomic<int>> held_asks_ = std::make_shared<std::atomic<int>>(0);
};

TEST_P(HeldDetails, TheTitleShowsWithinTenSecondsOfTheFailureAndTheDetailsWhenAskedOnceMore) {
  const HeldCase held = GetParam();
  IcdProcess icd;
  world_.prepare_service(60.0);
  hold_lookups();
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  if (held.while_playing) {
    ASSERT_TRUE(world_.play());
    ASSERT_TRUE(world_.show_now_playing());
    ASSERT_TRUE(eventually([&] { return shown("The Band"); }, 30s)) << report();
    world_.call_program("next", true);
  } else {
    ASSERT_TRUE(world_.show_now_playing());
  }
  ASSERT_TRUE(eventually([&] { return asked_at(1) != Clock::time_point{}; }, 30s)) << report();
  const Clock::time_point failed = asked_at(1) + kCallBound;

  // From the failure on, the title as the queue knows it, on the view and the bus.
  ASSERT_TRUE(eventually([&] { return shown(title()) && !shown(kLoading); }, 60s)) << report();
  const auto titled = Clock::now() - failed;
  EXPECT_LT(titled, kTitleBound) << std::chrono::duration_cast<std::chrono::milliseconds>(titled).count() << " ms";
  const std::vector<std::string> remote = remote_details();
  EXPECT_TRUE(!remote.empty() && remote[0] == std::string("s:") + title()) << (remote.empty() ? "" : remote[0]);
  gtk_test::save_screenshot(nullptr, std::string("held_details_") + held.name + "_title.png");

  // Asked once more at once while it plays, else at its play.
  Clock::time_point asked_again = failed;
  if (!held.while_playing) {
    asked_again = Clock::now();
    ASSERT_TRUE(world_.play());
  }
  if (held.answered_again) {
    ASSERT_TRUE(eventually([&] { return shown(artist()); }, 60s)) << report();
    const auto detailed = Clock::now() - asked_again;
    EXPECT_LT(detailed, kTitleBound) << std::chrono::duration_cast<std::chrono::milliseconds>(detailed).count()
                                     << " ms";
    EXPECT_EQ(remote_details(), (std::vector<std::string>{std::string("s:") + title(), std::string("s:") + artist()}));
    gtk_test::save_screenshot(nullptr, std::string("held_details_") + held.name + "_details.png");
  } else {
    // The ask more failed at its bound too; the play asks nothing more.
    ASSERT_TRUE(eventually([&] { return asked_at(2) != Clock::time_point{}; }, 30s)) << report();
    const auto until = asked_at(2) + kCallBound + 3s;
    eventually([&] { return Clock::now() > until; }, 30s);
    EXPECT_TRUE(shown(title()) && shown("Unknown artist") && !shown(kLoading)) << report();
    EXPECT_EQ(remote_details(), (std::vector<std::string>{std::string("s:") + title(), "s:Unknown artist"}));
  }
  EXPECT_EQ(*held_asks_, 2) << report();
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

const HeldCase kHeldCases[] = {
    {"BeforeItsPlay", false, true},
    {"WhileItPlays", true, true},
    {"WhileItPlaysEveryTime", true, false},
};

INSTANTIATE_TEST_SUITE_P(Lookups, HeldDetails, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase> &info) { return info.param.name; });

// Each track's lookup fails at once, and its ask once more (the first track's made once it
// started, the second's at once, as it plays) trickles until the call's whole bound (20 s): the
// track's start, a pause, a resume and a next each take effect while such a lookup still waits,
// as soon as without it: a track starts (its base stream is asked for) within kStartWithin of the
// tap, a pause or a resume within kPauseWithin, and the state said holds.
TEST_F(DetailsWorld, TheAskOnceMoreHoldsUpNeitherTheStartNorANextNorAPause) {
  // A start or a next comes 0.8 to 1.1 s after the tap on a quiet machine, up to 4 s beside 20
  // busy loops; a pause or a resume within 10 ms, up to 0.3 s. With the lookup on the transport
  // thread, the pause and the next each wait for the lookup's end, about 20 s. A resume whose
  // grant (on the main loop) came before the pause's toggle was turned back to "paused" while the
  // track played, which said "playing" only when the track ended and the queue moved on, 60 s on.
  constexpr auto kStartWithin = 8s;
  constexpr auto kPauseWithin = 2s;
  IcdProcess icd;
  world_.prepare_service(60.0);
  gconf_client_set_string(world_.gconf(), world_queue_key().c_str(), two_track_queue().c_str(), nullptr);
  gconf_client_suggest_sync(world_.gconf(), nullptr);
  // The lookups of each track, the first's and the second's.
  auto asks = std::make_shared<std::array<std::atomic<int>, 2>>();
  world_.playback().service().on_operation("getTrack", [asks](const HttpRequest &request) {
    if (++(*asks)[FakePlayback::text_field(request, "trackId") == kSecondId] == 1)
      return soap_fault("SOAP-ENV:Server", "busy");
    return HttpResponse{.endless = Endless::body, .endless_piece = " ", .endless_interval = 1s};
  });
  start_on_now_playing();
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // Taps `command`: how long until its track's base stream is asked for.
  auto start_took = [&](const char *command) {
    const size_t before = base_streams().size();
    const Clock::time_point tapped = Clock::now();
    world_.call_program(command, true);
    if (!eventually([&] { return base_streams().size() > before; }, 90s))
      return Clock::duration::max();
    return base_streams()[before] - tapped;
  };
  // The states said since the first `from`, for a failure's message.
  auto states_since = [&](size_t from) {
    std::string text;
    const std::vector<std::string> now = signal_texts(world_.listener(), "state_changed");
    for (size_t i = from; i < now.size(); ++i)
      text += " " + now[i];
    return text;
  };
  // Taps `command`: how long until the program says the transport is in `state`, which it still
  // says kPauseWithin after the tap, when all that the tap set off has been said (the toggle on
  // the transport thread and the policy's answer on the main loop); max when it never says it or
  // says another after it.
  auto state_took = [&](const char *command, const char *state) {
    const size_t states = signal_texts(world_.listener(), "state_changed").size();
    const auto says = [&] {
      const std::vector<std::string> now = signal_texts(world_.listener(), "state_changed");
      return now.size() > states && now.back() == state;
    };
    const Clock::time_point tapped = Clock::now();
    world_.call_program(command, true);
    if (!eventually(says, 60s))
      return Clock::duration::max();
    const Clock::duration took = Clock::now() - tapped;
    std::this_thread::sleep_until(tapped + kPauseWithin);
    return says() ? took : Clock::duration::max();
  };

  const Clock::duration started = start_took("play");
  EXPECT_LT(started, kStartWithin) << ms(started) << " ms after the tap";
  ASSERT_TRUE(eventually([&] { return asked_at("Tra.1", 2) != Clock::time_point{}; }, 30s)) << shown_lines();
  size_t said = signal_texts(world_.listener(), "state_changed").size();
  const Clock::duration paused = state_took("pause", "s:paused");
  EXPECT_LT(paused, kPauseWithin) << ms(paused) << " ms after the tap; said:" << states_since(said);
  said = signal_texts(world_.listener(), "state_changed").size();
  const Clock::duration resumed = state_took("play", "s:playing");
  EXPECT_LT(resumed, kPauseWithin) << ms(resumed) << " ms after the tap; said:" << states_since(said);
  const Clock::duration next_started = start_took("next");
  EXPECT_LT(next_started, kStartWithin) << ms(next_started) << " ms after the tap";
  EXPECT_TRUE(eventually([&] { return asked_at(kSecondId, 2) != Clock::time_point{}; }, 60s)) << shown_lines();
  EXPECT_EQ((*asks)[0], 2);
  EXPECT_EQ((*asks)[1], 2);
  std::printf("start %lld ms after the tap, pause %lld ms, resume %lld ms, next %lld ms\n",
              static_cast<long long>(ms(started)), static_cast<long long>(ms(paused)),
              static_cast<long long>(ms(resumed)), static_cast<long long>(ms(next_started)));
  gtk_test::save_screenshot(nullptr, "ask_once_more_next_paused.png");
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// The first track's lookup trickles (its answer begun, its call's end 20 s away) as the program
// starts, and `next` is tapped: that lookup is ended, not asked again, and the second track's
// details show within kShownWithin of the tap, its own lookup answered at once. Its rating then
// trickles, and `next` goes back to the first track: the rating's call is ended too, and the
// first track's details show as soon.
TEST_F(DetailsWorld, ANextEndsTheLastItemsLookupSoThatItsOwnDetailsShowAtOnce) {
  // About 0.9 s after the tap on a quiet machine, up to 1.9 s beside 20 busy loops; 20.2 s when
  // the next waits for the held lookup's end.
  constexpr auto kShownWithin = 5s;
  IcdProcess icd;
  world_.prepare_service(60.0);
  gconf_client_set_string(world_.gconf(), world_queue_key().c_str(), two_track_queue().c_str(), nullptr);
  gconf_client_suggest_sync(world_.gconf(), nullptr);
  const HttpResponse trickled{.endless = Endless::body, .endless_piece = " ", .endless_interval = 100ms};
  auto first_asks = std::make_shared<std::atomic<int>>(0);
  world_.playback().service().on_operation("getTrack", [=](const HttpRequest &request) {
    if (FakePlayback::text_field(request, "trackId") == kSecondId)
      return soap_response(response_body(kMetadataUrn, "getTrack", kSecondRecord));
    return ++*first_asks == 1 ? trickled : soap_response(response_body(kMetadataUrn, "getTrack", kWorldTrackRecord));
  });
  world_.playback().service().on_operation("getRatingForTrack", [=](const HttpRequest &request) {
    if (FakePlayback::text_field(request, "trackId") == kSecondId)
      return trickled;
    return soap_response(response_body(kLibraryUrn, "getRatingForTrack", "<r><id>Tra.1</id><value>4</value></r>"));
  });
  start_on_now_playing();
  const auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // The requests of `operation` for `track_id`.
  auto asks = [&](const char *operation, const char *track_id) {
    std::vector<HttpRequest> found;
    for (const HttpRequest &request : world_.playback().requests_of(operation))
      if (FakePlayback::text_field(request, "trackId") == track_id)
        found.push_back(request);
    return found;
  };
  // Taps `next` once the `operation` of `held_id` has been asked, which the service trickles: the
  // details that `artist` names show within the bound of the tap, and the held call's connection
  // ends.
  auto next_while_held = [&](const char *operation, const char *held_id, const char *artist) {
    ASSERT_TRUE(eventually([&] { return !asks(operation, held_id).empty(); }, 30s)) << shown_lines();
    const HttpRequest held = asks(operation, held_id).front();
    ASSERT_FALSE(shown(artist));
    const Clock::time_point tapped = Clock::now();
    world_.call_program("next", true);
    EXPECT_TRUE(eventually([&] { return shown(artist); }, 60s)) << shown_lines();
    const Clock::duration took = Clock::now() - tapped;
    EXPECT_LT(took, kShownWithin) << ms(took) << " ms after the tap; " << operation << " of " << held_id;
    EXPECT_TRUE(eventually([&] { return world_.playback().service().connection_ended(held.connection); }, 5s))
        << operation << " of " << held_id << " goes on";
    std::printf("%s held: the next item's details %lld ms after the tap\n", operation, static_cast<long long>(ms(took)));
  };
  next_while_held("getTrack", "Tra.1", kSecondArtist);
  EXPECT_EQ(asks("getTrack", "Tra.1").size(), 1u);
  next_while_held("getRatingForTrack", kSecondId, "The Band");
  EXPECT_EQ(asks("getTrack", "Tra.1").size(), 2u);
  EXPECT_EQ(asks("getRatingForTrack", kSecondId).size(), 1u);
  gtk_test::save_screenshot(nullptr, "next_ends_the_last_lookup.png");
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

// The service answers the lookup of the queue's track with another track's record: the row shows
// as the queue knows it, on the view and the bus, and plays its own track.
TEST_F(DetailsWorld, AnotherTracksRecordIsNoAnswer) {
  constexpr char kOtherRecord[] =
      "<r><trackId>Tra.9</trackId><name>Other Song</name><displayArtistName>Other Band</displayArtistName>"
      "<artistId>ar9</artistId><playbackSeconds>185</playbackSeconds><trackIndex>1</trackIndex></r>";
  IcdProcess icd;
  world_.prepare_service(60.0);
  world_.playback().service().on_operation("getTrack",
                                           soap_response(response_body(kMetadataUrn, "getTrack", kOtherRecord)));
  start_on_now_playing();
  ASSERT_TRUE(eventually([&] { return !world_.playback().requests_of("getTrack").empty(); }, 30s));
  ASSERT_TRUE(eventually([&] { return shown(kWorldTrackTitle) && !shown(kLoading); }, 30s)) << shown_lines();
  EXPECT_EQ(remote_details(), (std::vector<std::string>{std::string("s:") + kWorldTrackTitle, "s:Unknown artist"}));

  // Played, its own track starts, and its details are asked once more.
  ASSERT_TRUE(world_.play());
  const std::vector<HttpRequest> starts = world_.playback().requests_of("getTrackPlaybackInfos");
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(FakePlayback::text_field(starts.back(), "trackId"), "Tra.1");
  EXPECT_TRUE(eventually([&] { return world_.playback().requests_of("getTrack").size() == 2; }, 30s));
  EXPECT_EQ(remote_details(), (std::vector<std::string>{std::string("s:") + kWorldTrackTitle, "s:Unknown artist"}));
  gtk_test::save_screenshot(nullptr, "another_tracks_record.png");
  EXPECT_FALSE(shown("Other Song") || shown("Other Band")) << shown_lines();
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

}  // namespace
}  // namespace tunelark::test
