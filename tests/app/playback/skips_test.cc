// The station skip limit: five skips, then none for 60 seconds (on a clock of the test's own).
#include <gtest/gtest.h>

#include "app/core/didl_writer.h"
#include "app/dbus/remote_commands.h"
#include "app/playback/station_skips.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/app_bus_test.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

// The release timers, run when the test says.
struct TestClock {
  // Keeps what a GLib timeout would be given, so a test can check the delay and run the function
  // without waiting.
  struct Timer {
    guint id;
    guint ms;
    GSourceFunc function;
    gpointer data;
  };
  static inline std::vector<Timer> timers;
  // Starts at 1 because GLib uses 0 for "no source". It runs on from test to test, since SetUp
  // resets the other two.
  static inline guint next_id = 1;
  static inline int removed = 0;

  static guint add(guint ms, GSourceFunc function, gpointer data) {
    timers.push_back({next_id, ms, function, data});
    return next_id++;
  }
  // Counts each call, even one whose id matches no timer, so removed shows how often the code
  // asked.
  static void remove(guint id) {
    std::erase_if(timers, [&](const Timer &timer) { return timer.id == id; });
    ++removed;
  }
  static void fire_all() {
    // The list is taken out before the functions run, so a function that adds or removes a timer
    // does not disturb the loop. Each timer fires once; its return value is ignored.
    auto due = std::exchange(timers, {});
    for (const Timer &timer : due)
      timer.function(timer.data);
  }
};

// The clock holds plain function pointers, which is why TestClock keeps its state in static
// members.
const StationSkipClock test_clock{TestClock::add, TestClock::remove};

class SkipsTest : public AppBusTest {
 protected:
  // TestClock's state is shared by the tests of one process, so it is cleared first. The clock is
  // put in place before station_skips_create, and the current item becomes the station Sta.9.
  void SetUp() override {
    AppBusTest::SetUp();
    TestClock::timers.clear();
    TestClock::removed = 0;
    station_skips_set_clock(&test_clock);
    station_skips_create();
    set_current(kDidlStationClass, "", "Sta.9");
  }
  void TearDown() override {
    // Comes before the clock is reset, so that a pending release is removed through the clock that
    // made it.
    station_skips_destroy();
    station_skips_set_clock(nullptr);
    AppBusTest::TearDown();
  }

  // Keeps the notices that begin with "skip_", in the order received, so that other traffic to the
  // peer does not upset the counts.
  std::vector<std::string> skip_notices(BusPeer &peer) {
    std::vector<std::string> texts;
    for (const std::string &notice : notices(peer))
      if (notice.starts_with("skip_"))
        texts.push_back(notice);
    return texts;
  }
};

TEST_F(SkipsTest, TheFifthSkipBansTheStationForAMinute) {
  for (int skip = 1; skip <= 4; ++skip) {
    stunelark_station_skip(&widgets_);
    EXPECT_TRUE(stunelark_is_skip_enabled()) << skip;
  }
  // The absence of notices means something only after those on their way have had time to arrive.
  settle();
  EXPECT_TRUE(skip_notices(*applet_).empty());
  EXPECT_TRUE(TestClock::timers.empty());

  stunelark_station_skip(&widgets_);
  EXPECT_FALSE(stunelark_is_skip_enabled());
  ASSERT_EQ(TestClock::timers.size(), 1u);
  EXPECT_EQ(TestClock::timers[0].ms, 60000u);
  // The two peers' notices arrive independently.
  ASSERT_TRUE(spin_until([&] { return skip_notices(*remote_).size() == 1 && skip_notices(*applet_).size() == 1; }));
  EXPECT_EQ(skip_notices(*applet_), std::vector<std::string>{"skip_disabled"});
  EXPECT_EQ(skip_notices(*remote_), std::vector<std::string>{"skip_disabled"});

  // A sixth skip changes nothing.
  stunelark_station_skip(&widgets_);
  EXPECT_EQ(TestClock::timers.size(), 1u);
  settle();
  EXPECT_EQ(skip_notices(*applet_).size(), 1u);

  // Another station is not banned; a plain track never is.
  set_current(kDidlStationClass, "", "Sta.10");
  EXPECT_TRUE(stunelark_is_skip_enabled());
  set_current(kDidlTrackClass);
  EXPECT_TRUE(stunelark_is_skip_enabled());
  // Back to the banned station: the check after the release must ask about Sta.9, which the two
  // items above would not.
  set_current(kDidlStationClass, "", "Sta.9");

  fake_reset();
  // Stands for the end of the 60 seconds. The release lifts the ban, updates the buttons once and
  // tells both peers.
  TestClock::fire_all();
  EXPECT_TRUE(stunelark_is_skip_enabled());
  EXPECT_EQ(fake_calls_named("nowplaying_update_buttons").size(), 1u);
  ASSERT_TRUE(spin_until([&] { return skip_notices(*remote_).size() == 2 && skip_notices(*applet_).size() == 2; }));
  EXPECT_EQ(skip_notices(*applet_), (std::vector<std::string>{"skip_disabled", "skip_enabled"}));
  // Counting starts again.
  stunelark_station_skip(&widgets_);
  EXPECT_TRUE(stunelark_is_skip_enabled());
}

// Once the skips are used up, "next" leaves the station's track playing.
TEST_F(SkipsTest, NextOnABannedStationDoesNothing) {
  widgets_.playlist_view = keep(gtk_tree_view_new());
  ASSERT_TRUE(playlist_model_create(&widgets_));
  // Two rows, so that a "next" that moved the queue would show as index 1.
  playlist_add_item(&widgets_, "Station", "TunelarkOnline", "Sta.9", 76, FALSE);
  playlist_add_item(&widgets_, "Track", "TunelarkOnline", "Tra.2", 72, FALSE);
  playlist_set_current_index(0);
  for (int skip = 1; skip <= 5; ++skip)
    remote_next(&widgets_);
  EXPECT_FALSE(stunelark_is_skip_enabled());
  EXPECT_EQ(playlist_get_current_index(), 0) << "skips keep the queue where it is";
  // Drops the track start still pending from the five skips; otherwise it could show up in the
  // check of the sixth "next".
  remote_cancel_track_timer();
  fake_reset();
  remote_next(&widgets_);
  // Runs the loop for the full time, so that a delayed start would have its chance to appear.
  spin_until([] { return false; }, 900);
  EXPECT_EQ(playlist_get_current_index(), 0);
  EXPECT_TRUE(renderer_transport_pending().empty()) << "no track was started";
  // Still the one timer of the fifth skip: the refused "next" neither adds a release nor restarts
  // it.
  EXPECT_EQ(TestClock::timers.size(), 1u);
  // The model was made by this test and not by SetUp, so it is freed here.
  playlist_model_free(&widgets_);
}

TEST_F(SkipsTest, SigningOutDropsThePendingRelease) {
  for (int skip = 1; skip <= 5; ++skip)
    stunelark_station_skip(&widgets_);
  ASSERT_EQ(TestClock::timers.size(), 1u);
  // Destroying with a release pending must remove its timer, or it would fire after the skip state
  // is gone. SetUp zeroed the counter, so exactly one removal is expected.
  station_skips_destroy();
  EXPECT_TRUE(TestClock::timers.empty());
  EXPECT_EQ(TestClock::removed, 1);
  EXPECT_TRUE(stunelark_is_skip_enabled()) << "signed out: no ban";
  stunelark_station_skip(&widgets_);  // signed out: nothing counted
  // A new sign-in starts clean: neither the old ban nor the skip made while signed out carries
  // over.
  station_skips_create();
  EXPECT_TRUE(stunelark_is_skip_enabled());
}

}  // namespace
}  // namespace tunelark::test
