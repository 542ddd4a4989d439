// What plays next: at the end of a track as the player reports it (a station's next track, the
// queue's next row, nothing at the end of the queue), on previous and next from the applet, and
// the limit of tracks in a row read from GConf.
#include <gconf/gconf-client.h>
#include <gtest/gtest.h>

#include <string>

#include "app/core/didl_writer.h"
#include "app/dbus/remote_commands.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/support/app/app_service.h"
#include "tests/support/peers/app_bus_test.h"

namespace tunelark::test {
namespace {

const std::string kPlayCountKey = std::string(kTunelarkGConfDir) + "/play_count";

// The requests queued for the transport thread, by name.
std::string pending() {
  std::string text;
  for (RendererRequestCode code : renderer_transport_pending())
    text += std::string(text.empty() ? "" : " ") + renderer_code(code)->name;
  return text;
}

class QueueMovesTest : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    stunelark_init(&widgets_);
    ASSERT_NE(widgets_.tunelark, nullptr);
  }
  void TearDown() override {
    remote_cancel_track_timer();
    stop_transport();
    playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_OFF);
    playlist_model_free(&widgets_);
    stunelark_exit(&widgets_);
    gconf_client_unset(widgets_.gconf, kPlayCountKey.c_str(), nullptr);
    AppBusTest::TearDown();
  }

  // A queue of `rows` service tracks with row `current` current, a paused transport thread with
  // nothing queued (what a case queues stays to be read), and the item playing of `item_class`.
  void make_queue(int rows, int current, int repeat, const char *item_class) {
    playlist_model_free(&widgets_);
    widgets_.playlist_view = keep(gtk_tree_view_new());
    ASSERT_TRUE(playlist_model_create(&widgets_));
    for (int row = 0; row < rows; ++row) {
      std::string id = "Tra." + std::to_string(row);
      playlist_add_item(&widgets_, id.c_str(), "TunelarkOnline", id.c_str(), 72, FALSE);
    }
    playlist_set_current_index(current);
    playlist_set_repeat(&widgets_, repeat);
    set_current(item_class, "", "Sta.9");
    renderer_set_state_value(RENDERER_PLAYING);
    renderer_set_ended(FALSE);
    stunelark_reset_play_counter();
    WithoutGdkLock unlocked;
    renderer_transport_stop();
    ASSERT_TRUE(renderer_transport_start(&widgets_));
    renderer_transport_pause();
  }

  // The player's end of the current track, from the main loop's bus watch (without the GDK lock).
  void track_ended() {
    WithoutGdkLock unlocked;
    stunelark_message_callback(TUNELARK_PLAYER_MESSAGE_EOS, nullptr, &widgets_, widgets_.tunelark->player);
  }

  AppTestService service_;
};

TEST_F(QueueMovesTest, WhatPlaysAtTheEndOfATrack) {
  struct Case {
    const char *name;
    const char *item_class;  // of the item playing
    int rows, current, repeat;
    int current_after;
    bool ended;  // the renderer is marked ended
    const char *queued;
  };
  const Case cases[] = {
      {"a station plays its next track", kDidlStationClass, 1, 0, PLAYLIST_REPEAT_OFF, 0, false, "STOP SET_MEDIA PLAY"},
      {"a track moves on", kDidlTrackClass, 3, 0, PLAYLIST_REPEAT_OFF, 1, false, "STOP SET_MEDIA PLAY NEXT_INFO"},
      {"the queue ends with repeat off", kDidlTrackClass, 3, 2, PLAYLIST_REPEAT_OFF, 2, true, "STOP"},
      {"the queue starts again with repeat all", kDidlTrackClass, 3, 2, PLAYLIST_REPEAT_ALL, 0, false,
       "STOP SET_MEDIA PLAY NEXT_INFO"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    make_queue(c.rows, c.current, c.repeat, c.item_class);
    track_ended();
    EXPECT_EQ(playlist_get_current_index(), c.current_after);
    EXPECT_EQ(renderer_get_ended() != FALSE, c.ended);
    EXPECT_EQ(pending(), c.queued);
  }
}

// Previous wraps to the last row from the first row only, next to the first from the last only,
// whatever the repeat mode.
TEST_F(QueueMovesTest, PreviousAndNextWrapOnlyAtTheEnds) {
  struct Case {
    int step;  // -1 previous, 1 next
    int current, repeat;
    int current_after;
  };
  const Case cases[] = {
      {-1, 0, PLAYLIST_REPEAT_OFF, 3}, {-1, 2, PLAYLIST_REPEAT_OFF, 1}, {-1, 3, PLAYLIST_REPEAT_ALL, 2},
      {-1, 1, PLAYLIST_REPEAT_ONE, 0}, {1, 3, PLAYLIST_REPEAT_OFF, 0},  {1, 1, PLAYLIST_REPEAT_OFF, 2},
      {1, 0, PLAYLIST_REPEAT_ALL, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + " from " + std::to_string(c.current) + ", repeat " +
                 std::to_string(c.repeat));
    make_queue(4, c.current, c.repeat, kDidlTrackClass);
    if (c.step < 0)
      remote_previous(&widgets_);
    else
      remote_next(&widgets_);
    remote_cancel_track_timer();
    EXPECT_EQ(playlist_get_current_index(), c.current_after);
  }
}

// The limit of tracks in a row comes from GConf at start; outside 1 to 100 it is 30.
TEST_F(QueueMovesTest, ThePlayCountLimitIsReadFromItsSetting) {
  const struct {
    int stored;  // -1: unset
    int limit;
  } cases[] = {{-1, 30}, {0, 30}, {150, 30}, {101, 30}, {1, 1}, {12, 12}, {100, 100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.stored == -1)
      gconf_client_unset(widgets_.gconf, kPlayCountKey.c_str(), nullptr);
    else
      gconf_client_set_int(widgets_.gconf, kPlayCountKey.c_str(), c.stored, nullptr);
    stunelark_exit(&widgets_);
    stunelark_init(&widgets_);
    int limit = 0;
    stunelark_get_play_count(&limit, nullptr);
    EXPECT_EQ(limit, c.limit);
  }
}

}  // namespace
}  // namespace tunelark::test
