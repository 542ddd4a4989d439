// A service track from the play queue to the sound output: the policy's grant, the real player
// and pipeline against the fake playback service, the signals and notices, the play report, the
// mute; and the policy interrupting a track and a station.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <mutex>

#include "app/core/didl_writer.h"
#include "app/dbus/dbus_service.h"
#include "app/dbus/remote_commands.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "platform/gst/audio_output.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/media/gst_environment.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/peers/app_bus_test.h"
#include "tests/support/peers/peer_names.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

constexpr const char *kTrackRecord =
    "<r><trackId>Tra.1</trackId><name>Night Song</name><displayArtistName>The Band</displayArtistName>"
    "<artistId>ar1</artistId><playbackSeconds>185</playbackSeconds><trackIndex>2</trackIndex></r>";

class EndToEndTest : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    gst_init(nullptr, nullptr);
    tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_SILENT);
    playback_ = std::make_unique<FakePlayback>();
    std::string error;
    playback_->set_media(make_tone(ToneFormat::Mp3, 440, 6.0, &error));
    ASSERT_EQ(error, "");
    // The catalogue on the same fake service, for the track's metadata.
    TunelarkSettings settings = *tunelark_settings();
    settings.catalogue_service_url = settings.secure_service_url;
    tunelark_settings_install(settings);
    playback_->service().on_operation("getTrack", soap_response(response_body(kMetadataUrn, "getTrack", kTrackRecord)));

    stunelark_init(&widgets_);
    ASSERT_NE(widgets_.tunelark, nullptr);
    {
      std::lock_guard lock(widgets_.tunelark->member_mutex);
      widgets_.tunelark->logon = "member";
      widgets_.tunelark->password = "secret";
    }
    tunelark_player_set_credentials(widgets_.tunelark->player, "member", "secret");
    widgets_.playlist_view = keep(gtk_tree_view_new());
    ASSERT_TRUE(playlist_model_create(&widgets_));
    playlist_add_item(&widgets_, "Night Song", "TunelarkOnline", "Tra.1", 72, FALSE);
    playlist_set_current_index(0);
    ASSERT_TRUE(dbus_service_add_filter(&widgets_));
    listener_.watch_signals(program_service.interface);
    start_transport();
  }
  void TearDown() override {
    dbus_service_remove_filter(&widgets_);
    stop_transport();
    stunelark_exit(&widgets_);
    playlist_model_free(&widgets_);
    AppBusTest::TearDown();
    playback_.reset();
  }

  // STOP, SET_MEDIA and PLAY, as a tap on the queue's row queues them; then waits until the
  // pipeline runs.
  void play_queue_item() {
    renderer_request_set_media(&widgets_);
    renderer_request_play(&widgets_);
    ASSERT_TRUE(
        spin_until([] { return tunelark_player_is_playing() && renderer_get_state() == RENDERER_PLAYING; }, 45000));
  }

  // Plays on until the player has counted two seconds, so that a stop has a play to report.
  void play_a_while() {
    ASSERT_TRUE(spin_until(
        [&] {
          for (const std::string &call : fake_calls_named("nowplaying_set_position"))
            if (call != "nowplaying_set_position(0)" && call != "nowplaying_set_position(1)")
              return true;
          return false;
        },
        45000));
  }

  std::vector<std::string> signals(const std::string &member) { return signal_texts(listener_, member); }

  // The "mute" of the playing pipeline's sink; -1 without one.
  int sink_mute() {
    TunelarkPlayer *player = widgets_.tunelark->player;
    std::lock_guard lock(player->play_mutex);
    if (player->pipeline == nullptr)
      return -1;
    GstElement *sink = gst_bin_get_by_name(GST_BIN(player->pipeline->pipeline), "sink");
    if (sink == nullptr)
      return -1;
    gboolean mute = FALSE;
    g_object_get(sink, "mute", &mute, nullptr);
    gst_object_unref(sink);
    return mute;
  }

  std::unique_ptr<FakePlayback> playback_;
  BusPeer listener_;
};

TEST_F(EndToEndTest, AQueuedTrackPlaysWithThePoliciesGrant) {
  play_queue_item();
  auto log = policy_log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
            (std::vector<std::string>{"requested 2", "answered 2", "completed 2"}));
  EXPECT_TRUE(spin_until([&] { return !signals("media_changed").empty(); }));
  EXPECT_EQ(signals("media_changed").back(), "s:Night Song s:The Band i:185 i:72");
  EXPECT_TRUE(spin_until([&] { return !signals("state_changed").empty(); }));
  EXPECT_EQ(signals("state_changed").back(), "s:playing");
  EXPECT_TRUE(spin_until([&] { return !notices(*applet_, "state_changed").empty(); }));
  EXPECT_EQ(notices(*remote_, "state_changed").back(), "state_changed s:playing b:false");

  play_a_while();
  remote_stop(&widgets_);
  EXPECT_TRUE(spin_until([&] { return playback_->requests_of("logMeteringInfo").size() == 1; }));
  settle(500);
  EXPECT_EQ(playback_->requests_of("logMeteringInfo").size(), 1u);
  EXPECT_EQ(renderer_get_state(), RENDERER_STOPPED);
  EXPECT_EQ(signals("state_changed").back(), "s:stopped");
}

// The mute button on a service track silences the player's sink; unmuting gives the sound back.
TEST_F(EndToEndTest, MuteReachesThePlayersSink) {
  play_queue_item();
  for (bool mute : {true, false}) {
    remote_set_mute(&widgets_, mute ? TRUE : FALSE);
    EXPECT_TRUE(spin_until([&] { return sink_mute() == (mute ? 1 : 0); })) << "mute " << mute;
  }
}

// The policy refuses to resume a paused track: it stays paused, and says so.
TEST_F(EndToEndTest, ARefusedResumeStaysPaused) {
  play_queue_item();
  remote_pause(&widgets_);
  ASSERT_TRUE(spin_until([] { return tunelark_player_is_paused() && renderer_get_state() == RENDERER_PAUSED; }));
  pb_standin_fail_next("busy");
  applet_->clear();
  remote_play(&widgets_);
  EXPECT_TRUE(spin_until([&] {
    auto log = policy_log();
    return std::find(log.begin(), log.end(), "discarded 2 Request failed") != log.end();
  }));
  settle(300);
  EXPECT_TRUE(tunelark_player_is_paused());
  EXPECT_EQ(renderer_get_state(), RENDERER_PAUSED);
  EXPECT_EQ(notices(*applet_, "state_changed").back(), "state_changed s:paused b:false");
  EXPECT_EQ(notices(*applet_, "error").back(), "error s:Audio device is reserved by other application b:false");
}

// The policy wants the sound back: a track is paused through the program's own service, as the
// pause button would.
TEST_F(EndToEndTest, ThePolicysStopPausesATrack) {
  play_queue_item();
  ASSERT_EQ(pb_standin_ask_state(PB_STATE_STOP), 1);
  EXPECT_TRUE(spin_until([] { return tunelark_player_is_paused() && renderer_get_state() == RENDERER_PAUSED; }));
  auto log = policy_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "completed 1"), log.end());
}

// A station cannot be paused: it stops.
TEST_F(EndToEndTest, ThePolicysStopEndsAStation) {
  set_current(kDidlStationClass, "", "Sta.9");
  renderer_request_play_song(&widgets_);
  ASSERT_TRUE(spin_until([] { return tunelark_player_is_playing(); }, 45000));
  play_a_while();
  ASSERT_EQ(pb_standin_ask_state(PB_STATE_STOP), 1);
  EXPECT_TRUE(spin_until([] { return tunelark_player_is_stopped() && renderer_get_state() == RENDERER_STOPPED; }));
  // The play is reported as the station's.
  ASSERT_TRUE(spin_until([&] { return !playback_->requests_of("logMeteringInfoForStationTrackPlay").empty(); }));
  auto reports = playback_->requests_of("logMeteringInfoForStationTrackPlay");
  EXPECT_EQ(FakePlayback::text_field(reports.back(), "stationId"), "Sta.9");
}

}  // namespace
}  // namespace tunelark::test
