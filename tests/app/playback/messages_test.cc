// The player's messages: banners, notices to the applet and the remote, renderer requests, and
// the stop after a number of tracks in a row.
#include <gtest/gtest.h>

#include "app/core/app_text.h"
#include "app/core/didl_writer.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "client/session.h"
#include "client/tunelark.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/support/peers/app_bus_test.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

class MessagesTest : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    stunelark_init(&widgets_);
    ASSERT_NE(widgets_.tunelark, nullptr);
    player_ = widgets_.tunelark->player;
  }
  void TearDown() override {
    stunelark_exit(&widgets_);
    AppBusTest::TearDown();
  }

  // As the player sends them: 3001 to 3004 from the main loop's bus watch, the others from its
  // own threads; never under the GDK lock.
  void send(int code, const char *text = nullptr) {
    WithoutGdkLock unlocked;
    stunelark_message_callback(code, const_cast<char *>(text), &widgets_, player_);
  }

  // The progress banner's steps: fractions shown, -1 for a removal.
  std::vector<double> progress() {
    std::vector<double> steps;
    for (const HildonBannerLogEntry &entry : hildon_banner_log()) {
      if (entry.event == HildonBannerEvent::fraction)
        steps.push_back(entry.fraction);
      else if (entry.event == HildonBannerEvent::closed && entry.text == app_text("plovan_buffering"))
        steps.push_back(-1);
    }
    return steps;
  }


  AppTestService service_;
  TunelarkPlayer *player_ = nullptr;
};

// Code and text in; out: what the user and the peers are told, whether the renderer is stopped,
// and what the now-playing view is asked.
TEST_F(MessagesTest, EachCodeHasItsEffect) {
  struct Case {
    int code;
    const char *text;
    std::vector<std::string> banners;
    std::vector<std::string> applet;  // the remote gets the "error" notices alone
    bool stops;
    std::string screen_call;  // a call the view must get, when not empty
  };
  const std::string start_failed = app_text("plovan_tunelark_session_start_failed");
  const std::string track_failed = app_text("plovan_tunelark_session_set_track_failed");
  const Case cases[] = {
      {3001, "Internal data stream error", {"Internal data stream error"},
       {"error s:Internal data stream error b:false"}, true},
      {3002, "Decoder hiccup", {"Decoder hiccup"}, {"error s:Decoder hiccup b:false"}, false},
      {3004, "42", {}, {}, false, "nowplaying_set_position(42)"},
      {3006, nullptr, {}, {"buffer_update s:200.000000"}, false},
      {4001, nullptr, {}, {"buffer_update s:0.100000"}, false},
      {4002, nullptr, {start_failed}, {"error s:" + start_failed + " b:false"}, true},
      {4003, nullptr, {}, {"buffer_update s:0.200000"}, false},
      {4004, nullptr, {track_failed}, {"error s:" + track_failed + " b:false"}, true},
      {9999, "ignored", {}, {}, false},
      {3001, nullptr, {}, {}, false},  // a text message without its text is dropped
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    renderer_set_state_value(RENDERER_PLAYING);
    player_->stop_flag = false;
    settle();
    hildon_banner_log_clear();
    applet_->clear();
    remote_->clear();
    fake_reset();
    send(c.code, c.text);
    settle();
    EXPECT_EQ(information_banners(), c.banners);
    std::vector<std::string> applet, errors;
    for (const std::string &notice : notices(*applet_))
      if (!notice.starts_with("state_changed"))  // the stop's own notice
        applet.push_back(notice);
    EXPECT_EQ(applet, c.applet);
    for (const std::string &notice : c.applet)
      if (notice.starts_with("error"))
        errors.push_back(notice);
    EXPECT_EQ(notices(*remote_, "error"), errors);
    EXPECT_EQ(renderer_get_state() == RENDERER_STOPPED, c.stops);
    EXPECT_EQ(player_->stop_flag.load(), c.stops) << "a start under way gives up";
    if (!c.screen_call.empty())
      EXPECT_EQ(fake_calls_named("nowplaying_set_position"), std::vector<std::string>{c.screen_call});
  }
  renderer_transport_stop();
}

TEST_F(MessagesTest, ProgressFollowsTheSessionAndBufferingUnlessStopping) {
  send(4001);
  send(4003);
  settle();
  auto steps = progress();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NEAR(steps[0], 0.1, 1e-6);
  EXPECT_NEAR(steps[1], 0.2, 1e-6);
  hildon_banner_log_clear();
  applet_->clear();
  player_->stop_flag = true;
  send(4001);
  send(4003);
  send(3005, "0.5");
  settle();
  EXPECT_TRUE(progress().empty());
  EXPECT_TRUE(applet_->received().empty());
}

// A level of 0.9 or more shows nothing unless a refill is already shown.
TEST_F(MessagesTest, BufferingLevelsShowAsFractions) {
  std::vector<double> steps;
  send(3005, "0.950000");
  settle();
  EXPECT_TRUE(progress().empty());
  EXPECT_FALSE(widgets_.tunelark->buffering);
  send(3005, "0.500000");
  EXPECT_TRUE(widgets_.tunelark->buffering);
  send(3005, "0.950000");
  settle();
  EXPECT_EQ(notices(*applet_), (std::vector<std::string>{"buffer_update s:0.600000", "buffer_update s:0.960000"}));
  steps = progress();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NEAR(steps[0], 0.6, 1e-6);
  EXPECT_NEAR(steps[1], 0.96, 1e-6);
  send(3006);
  EXPECT_FALSE(widgets_.tunelark->buffering);
}

TEST_F(MessagesTest, AStoppedPlayIsReported) {
  TunelarkMeteringInfo *info =
      tunelark_metering_info_new("alice", "cb", nullptr, "Tra.1", 30, "KBF MP3", 128, "client", "key");
  stunelark_message_callback(4005, info, &widgets_, player_);
  EXPECT_EQ(renderer_transport_pending(), std::vector<RendererRequestCode>{RENDERER_REQ_REPORT});
  renderer_transport_stop();
  // Without a record nobody takes the report: it is freed, not leaked.
  stunelark_message_callback(
      4005, tunelark_metering_info_new("alice", "cb", nullptr, "Tra.1", 30, "KBF MP3", 128, "client", "key"), nullptr,
      player_);
}

// play_count 3: the third end in a row stops, and the count starts again.
TEST_F(MessagesTest, ThePlayCountStopsPlaybackAfterThatManyTracksInARow) {
  widgets_.playlist_view = keep(gtk_tree_view_new());
  ASSERT_TRUE(playlist_model_create(&widgets_));
  for (int row = 0; row < 12; ++row) {
    std::string id = "Tra." + std::to_string(row);
    playlist_add_item(&widgets_, id.c_str(), "TunelarkOnline", id.c_str(), 72, FALSE);
  }
  playlist_set_current_index(0);
  set_current(kDidlTrackClass);
  stunelark_set_play_count(&widgets_, 3);
  int count = 0, maximum = 0;
  stunelark_get_play_count(&count, &maximum);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(maximum, 100);
  renderer_set_ended(FALSE);
  for (int end = 1; end <= 5; ++end) {
    send(3003);
    EXPECT_EQ(renderer_get_ended(), end == 3) << "end " << end;
    renderer_set_ended(FALSE);
  }
  // A user action between ends starts the count again.
  stunelark_reset_play_counter();
  send(3003);
  send(3003);
  stunelark_reset_play_counter();
  send(3003);
  send(3003);
  EXPECT_FALSE(renderer_get_ended());
  renderer_transport_stop();
  playlist_model_free(&widgets_);
}

}  // namespace
}  // namespace tunelark::test
