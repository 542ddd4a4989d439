// The renderer's state, its signals on the session bus, the volume's bounds, and what a play
// asked for tells the pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "app/core/app_record.h"
#include "app/core/item_kind.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "client/track_start_order.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/signal_watch.h"

namespace tunelark::test {
namespace {

// Checks the renderer's shared state by setting items as DIDL-Lite text and reading back the
// address, kind and duration, the signals sent and the calls the fakes recorded. That state
// outlives a test, so the fixture clears the fakes first and puts the state back afterwards.
// Signal tests create their watch before the action they observe. Tests that request a volume or a
// play start the transport thread first and wait for the recorded call, because the request is
// carried out on that thread.
std::string didl(const std::string &item_class, const std::string &extra) {
  return "<DIDL-Lite xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\" "
         "xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\"><item id=\"Tra.1\" parentID=\"\" restricted=\"1\">" +
         extra + "<upnp:class>" + item_class + "</upnp:class></item></DIDL-Lite>";
}

// The duration is minutes and seconds here: 03:25 is 3 * 60 + 25 = 205 seconds. The address is the
// text of the res element.
const std::string audio_with_res =
    didl("object.item.audioItem", "<dc:title>Song</dc:title><res duration=\"03:25\">http://host/a.mp3</res>");
// Without a res element there is no address and the duration is 0, though the class still gives a
// kind.
const std::string track_without_res = didl("object.item.tunelarkItem.tunelarkTrack", "<dc:title>T</dc:title>");

class RendererModelTest : public testing::Test {
 protected:
  void SetUp() override { fake_reset(); }
  // The thread is stopped first, so that no request still queued can change the state after it has
  // been put back. Clearing the media leaves the kind and duration of the last item, so a test
  // that depends on them sets its own item.
  void TearDown() override {
    renderer_transport_stop();
    renderer_set_media(nullptr);
    renderer_set_state_value(RENDERER_STOPPED);
    fake_reset();
  }
  AppWidgets widgets_;
};

TEST_F(RendererModelTest, MediaGivesKindAddressAndDuration) {
  renderer_set_media(audio_with_res.c_str());
  char *uri = nullptr;
  ASSERT_TRUE(renderer_get_uri(&uri));
  EXPECT_STREQ(uri, "http://host/a.mp3");
  g_free(uri);
  EXPECT_EQ(renderer_get_kind(), ITEM_KIND_AUDIO);
  EXPECT_EQ(renderer_get_duration(), 205);

  renderer_set_media(track_without_res.c_str());
  EXPECT_FALSE(renderer_get_uri(&uri));
  // The pointer still held the freed address from above, so this also shows that a failed get
  // overwrites it with null.
  EXPECT_EQ(uri, nullptr);
  EXPECT_EQ(renderer_get_kind(), ITEM_KIND_TRACK);
  EXPECT_EQ(renderer_get_duration(), 0);

  // The audio item is set again because its kind and its 205 seconds differ from the track's,
  // which makes kept values distinguishable from the track's.
  renderer_set_media(audio_with_res.c_str());
  renderer_set_media(nullptr);
  char *media = nullptr;
  EXPECT_FALSE(renderer_get_media(&media));
  EXPECT_FALSE(renderer_get_uri(&uri));
  EXPECT_EQ(renderer_get_kind(), ITEM_KIND_AUDIO) << "NULL keeps the kind";
  EXPECT_EQ(renderer_get_duration(), 205) << "and the duration";
}

// The transport thread stores items while other threads read them: every copy is whole.
TEST_F(RendererModelTest, ReadersRacingTheWriterGetWholeCopies) {
  std::atomic<bool> done{false};
  // A jthread joins when destroyed, so an ASSERT that leaves the test early still waits for the
  // writer. The flag it captures by reference is declared before it and therefore outlives it.
  std::jthread writer([&] {
    for (int i = 0; i < 3000; i++) {
      // The writes cycle through the track (i = 0), the audio item (1) and none (2), so
      // consecutive writes always differ.
      renderer_set_media(i % 3 == 2 ? nullptr : i % 3 == 1 ? audio_with_res.c_str() : track_without_res.c_str());
    }
    done = true;
  });
  int reads = 0;
  // The second condition gives at least one pass even when the writer finishes before the loop
  // begins.
  while (!done || reads == 0) {
    char *uri = nullptr;
    char *media = nullptr;
    // The item may change between the two gets, so each result is checked alone. Only the audio
    // item has an address, so any address found must be that one.
    if (renderer_get_uri(&uri)) {
      ASSERT_STREQ(uri, "http://host/a.mp3");
    }
    if (renderer_get_media(&media)) {
      std::string text = media;
      ASSERT_TRUE(text == audio_with_res || text == track_without_res);
    }
    g_free(uri);
    g_free(media);
    reads++;
  }
  writer.join();
}

TEST_F(RendererModelTest, AnItemItCannotPlayStopsItOnce) {
  SignalWatch watch;
  renderer_set_media(didl("object.container", "").c_str());  // kind 6: not playable here
  // Setting the value alone also sends a signal. It is consumed here and the fakes are reset, so
  // what follows comes from renderer_set_state only.
  renderer_set_state_value(RENDERER_PLAYING);
  ASSERT_TRUE(watch.next());  // "playing"
  fake_reset();
  renderer_set_state(&widgets_, RENDERER_PLAYING);
  auto signal = watch.next();
  ASSERT_TRUE(signal);
  EXPECT_EQ(signal->member, "state_changed");
  EXPECT_EQ(signal->args, std::vector<std::string>{"stopped"});
  EXPECT_EQ(renderer_get_state(), RENDERER_STOPPED);
  EXPECT_EQ(fake_calls_named("nowplaying_update_buttons"), std::vector<std::string>{"nowplaying_update_buttons(0)"});
  EXPECT_EQ(fake_calls_named("notify_state_changed_all").size(), 1u) << "the applet and the remote are told too";
  renderer_set_state(&widgets_, RENDERER_PAUSED);
  EXPECT_FALSE(watch.next(std::chrono::milliseconds(300))) << "already stopped: no second signal";
}

TEST_F(RendererModelTest, AServiceItemAskedToPlayGetsVolumeAndMuteAgain) {
  renderer_set_media(track_without_res.c_str());
  // The volume sent again is the one read back from playctl_get_volume, so 64 must return in the
  // set call. No transport thread is needed: the calls are recorded by the time renderer_set_state
  // returns.
  fake_set_result("playctl_get_volume", 64);
  renderer_set_state(&widgets_, RENDERER_PLAYING);
  EXPECT_EQ(renderer_get_state(), RENDERER_PLAYING);
  EXPECT_EQ(fake_calls_named("playctl_set_volume"), std::vector<std::string>{"playctl_set_volume(64)"});
  EXPECT_EQ(fake_calls_named("playctl_set_mute"), std::vector<std::string>{"playctl_set_mute(0)"});
}

TEST_F(RendererModelTest, VolumeIsClamped) {
  ASSERT_TRUE(renderer_transport_start(&widgets_));
  EXPECT_FALSE(renderer_request_volume(nullptr, 50));
  renderer_request_volume(&widgets_, 150);
  // Volume requests still in the queue may be coalesced, so the first must have been executed
  // before the second is made. 150 becomes 100, and -5 becomes 0.
  ASSERT_TRUE(fake_wait_for("playctl_set_volume(100)"));
  renderer_request_volume(&widgets_, -5);
  ASSERT_TRUE(fake_wait_for("playctl_set_volume(0)"));
}

TEST_F(RendererModelTest, MediaChangedSignal) {
  SignalWatch watch;
  renderer_emit_media_changed(didl("object.item.tunelarkItem.tunelarkTrack",
                                   "<dc:title>Song</dc:title><upnp:artist>Band</upnp:artist>"
                                   "<res duration=\"1:02:03\">x</res>")
                                  .c_str());
  auto full = watch.next();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->member, "media_changed");
  // The arguments are title, artist, seconds and kind, all as text: 1:02:03 is 3600 + 120 + 3 =
  // 3723.
  EXPECT_EQ(full->args, (std::vector<std::string>{"Song", "Band", "3723", "72"}));

  renderer_emit_media_changed(didl("object.item.tunelarkItem.tunelarkStation", "").c_str());
  auto bare = watch.next();
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->args, (std::vector<std::string>{"plovan_server_no_title", "plovan_unknown_artist", "0", "76"}));
}

// A play asked for holds every picture (a track already seen shows at once, and its picture is
// asked for before the player has the start) until the player begins the start; a stop, or a
// play that starts no player (none done, an item the platform plays), holds none.
TEST_F(RendererModelTest, APlayAskedForHoldsThePicturesUntilItsStartBeginsOrNoneIsComing) {
  using namespace std::chrono_literals;
  // One order object serves the whole process, so a hold left by one case would carry into the
  // next.
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  // Whether a picture asking for its turn now gets it within `bound`.
  auto picture_goes_within = [&](std::chrono::milliseconds bound) {
    std::atomic<bool> given_up{false};
    std::future<void> turn =
        std::async(std::launch::async, [&] { (void)order.picture_turn("images.example:443", &given_up); });
    const bool went = turn.wait_for(bound) == std::future_status::ready;
    // The result is taken before giving up, so a picture that leaves for that reason does not
    // count as having gone. The flag must be set before returning, because the future's destructor
    // waits for the async call, which would otherwise sit there as long as the picture is held.
    given_up = true;
    return went;
  };
  struct Case {
    const char *what;
    const std::string &media;
    gboolean played;  // what the kind's play gives
    bool stopped;     // a stop asked for after it
    bool holds;
  } cases[] = {
      {"a track's play, its start not begun", track_without_res, TRUE, false, true},
      {"the same, then a stop", track_without_res, TRUE, true, false},
      {"a play that does nothing", track_without_res, FALSE, false, false},
      {"an item the platform plays", audio_with_res, TRUE, false, false},
  };
  ASSERT_TRUE(renderer_transport_start(&widgets_));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset, the wait below could be satisfied by the play recorded in an earlier
    // case.
    fake_reset();
    fake_set_result("playctl_play", c.played);
    renderer_set_media(c.media.c_str());
    renderer_set_state_value(RENDERER_STOPPED);
    renderer_request_play(&widgets_);
    // The play must have reached the player before the stop is requested, so that the stop acts on
    // a play already made.
    ASSERT_TRUE(fake_wait_for("playctl_play()"));
    if (c.stopped)
      renderer_request_stop(&widgets_);
    if (c.holds)
      EXPECT_FALSE(picture_goes_within(300ms));
    else  // well before a decision would lapse (kLongestWait)
      EXPECT_TRUE(picture_goes_within(5s));
    // Drops the hold a case may have left, as the first one does, so that the next starts with
    // pictures free.
    order.start_called_off();
  }
}

}  // namespace
}  // namespace tunelark::test
