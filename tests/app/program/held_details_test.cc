// The whole program (program_world.h) while the service holds the current track's details
// (getTrack) past the call's 4-s bound: from the failure on, the now-playing view and the D-Bus
// service show the track as the play queue knows it (its title), never "Loading information…",
// and the details are asked once more (when the track is played, or at once while it plays), at
// most once per play, and show when they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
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

struct HeldCase {
  const char *name;
  // The track held: the saved queue's only track, held as the queue is restored and played once
  // its details failed; or the queue's second track, held once it is played after the first.
  bool while_playing;
  // Whether the one ask more is answered (else it is held too).
  bool answered_again;
};

class HeldDetails : public ::testing::TestWithParam<HeldCase> {
 protected:
  // The held track's title, and the artist only its details give.
  const char *title() const { return GetParam().while_playing ? kSecondTitle : kWorldTrackTitle; }
  const char *artist() const { return GetParam().while_playing ? kSecondArtist : "The Band"; }

  // The held track's lookups: the first is held past its bound; the next answered or held too.
  void hold_lookups() {
    const HeldCase held = GetParam();
    if (held.while_playing) {
      gconf_client_set_string(world_.gconf(), world_queue_key().c_str(),
                              (std::string("0\n72\n") + kWorldTrackTitle + "\nTra.1\n72\n" + kSecondTitle + "\n" +
                               kSecondId)
                                  .c_str(),
                              nullptr);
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
    const std::string held_id = GetParam().while_playing ? kSecondId : "Tra.1";
    size_t seen = 0;
    for (const HttpRequest &request : world_.playback().requests_of("getTrack"))
      if (FakePlayback::text_field(request, "trackId") == held_id && ++seen == n)
        return request.received;
    return {};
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

  std::string report() const {
    std::string text;
    for (const std::string &line : world_.report_lines("shown "))
      text += line + "\n";
    return text + "lookups of the held track: " + std::to_string(*held_asks_);
  }

  ProgramWorld world_;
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

}  // namespace
}  // namespace tunelark::test
