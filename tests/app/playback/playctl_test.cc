// Playback control: each operation by the current item's kind, the media server's calls, the
// volume and the settings in GConf.
#include <gconf/gconf-client.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/core/app_text.h"
#include "app/core/didl_writer.h"
#include "app/playback/playback_settings.h"
#include "app/playback/playctl.h"
#include "app/playback/stunelark_playback.h"
#include "app/renderer/renderer.h"
#include "platform/osso/osso_context.h"
#include "tests/support/peers/app_bus_test.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;
using namespace std::chrono_literals;

// Generic UPnP classes, kept apart from kDidlTrackClass and kDidlStationClass, whose items take
// the policy's path in the table below and not the media server's.
constexpr const char *kAudioClass = "object.item.audioItem";
constexpr const char *kImageClass = "object.item.imageItem";
constexpr const char *kVideoClass = "object.item.videoItem";
constexpr const char *kOtherClass = "object.container";

// A failing case prints its operation as a number in this order, so play is 0 and volume is 5.
enum class Op { play, stop, pause, seek, mute, volume };

// As the transport thread calls them: without the GDK lock.
gboolean run(Op op, AppWidgets *widgets) {
  WithoutGdkLock unlocked;
  switch (op) {
    case Op::play:
      return playctl_play(widgets);
    case Op::stop:
      return playctl_stop(widgets);
    case Op::pause:
      return playctl_pause(widgets);
    case Op::seek:
      // Seconds go in and milliseconds come out: the 7 here is the "seek i:1 i:7000" of the table.
      return playctl_seek(widgets, 7);
    case Op::mute:
      return playctl_set_mute(widgets, TRUE);
    case Op::volume:
      return playctl_set_volume(widgets, 40);
  }
  // Each enumerator returns above; this line is for the compiler, which must allow for an Op value
  // outside the list.
  return FALSE;
}

// One operation on one kind: its result and what it reached: the media server's calls, the
// policy (the service glue asks it before playing and tells it after stopping) and the art.
struct DispatchCase {
  const char *item_class;
  Op op;
  // FALSE does not mean that nothing happened: playing an image returns FALSE and still shows the
  // art full screen.
  gboolean result;
  // Compared as a whole and in order, so an empty list means that the media server must get no
  // call.
  std::vector<std::string> media;
  // The numbers are the policy's states, 2 for play and 1 for stop, in the order the policy logged
  // them.
  std::vector<std::string> policy;
  bool art = false;
};

class PlayctlTest : public AppBusTest {
 protected:
  // The base comes first because stunelark_init works on the widgets_ it inherits. A failed ASSERT
  // makes gtest skip the test body, which matters because a body may use widgets_.tunelark without
  // a check of its own.
  void SetUp() override {
    AppBusTest::SetUp();
    stunelark_init(&widgets_);
    ASSERT_NE(widgets_.tunelark, nullptr);
    ASSERT_NE(widgets_.playback, nullptr);
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the playback side ends while the base fixture is still up.
    stunelark_exit(&widgets_);
    AppBusTest::TearDown();
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it outlives the client
  // that stunelark_init makes.
  AppTestService service_;
};

// The rows show separate routes. Service tracks and stations ask the policy and leave the media
// server alone; plain audio calls the server and leaves the policy alone. A service track refuses
// seek but takes volume, plain audio the other way round. Video refuses the four operations tried,
// and a container accepts stop alone.
TEST_F(PlayctlTest, EachOperationGoesWhereTheKindSays) {
  const DispatchCase cases[] = {
      {kDidlTrackClass, Op::play, TRUE, {}, {"requested 2", "answered 2", "completed 2"}},
      {kDidlTrackClass, Op::stop, TRUE, {}, {"requested 1", "completed 1"}},
      {kDidlTrackClass, Op::pause, TRUE, {}, {"requested 2", "answered 2", "completed 2"}},  // stopped: asks to resume
      {kDidlTrackClass, Op::seek, FALSE, {}, {}},
      {kDidlTrackClass, Op::mute, TRUE, {}, {}},
      {kDidlTrackClass, Op::volume, TRUE, {}, {}},
      {kDidlStationClass, Op::play, TRUE, {}, {"requested 2", "answered 2", "completed 2"}},
      {kAudioClass, Op::play, TRUE, {"play_media s:http://media.test/a.mp3"}, {}},
      {kAudioClass, Op::stop, TRUE, {"stop"}, {}},
      {kAudioClass, Op::pause, TRUE, {"pause"}, {}},
      {kAudioClass, Op::seek, TRUE, {"seek i:1 i:7000"}, {}},
      {kAudioClass, Op::mute, TRUE, {"mute b:true"}, {}},
      {kAudioClass, Op::volume, FALSE, {}, {}},
      {kImageClass, Op::play, FALSE, {}, {}, true},
      {kImageClass, Op::stop, TRUE, {}, {}},
      {kImageClass, Op::pause, FALSE, {}, {}},
      {kImageClass, Op::mute, TRUE, {"mute b:true"}, {}},
      {kVideoClass, Op::play, FALSE, {}, {}},
      {kVideoClass, Op::stop, FALSE, {}, {}},
      {kVideoClass, Op::pause, FALSE, {}, {}},
      {kVideoClass, Op::seek, FALSE, {}, {}},
      {kOtherClass, Op::play, FALSE, {}, {}},
      {kOtherClass, Op::stop, TRUE, {}, {}},
      {kOtherClass, Op::pause, FALSE, {}, {}},
      {kOtherClass, Op::volume, FALSE, {}, {}},
  };
  for (const DispatchCase &c : cases) {
    SCOPED_TRACE(std::string(c.item_class) + " op " + std::to_string(static_cast<int>(c.op)));
    set_current(c.item_class);
    // What pause does depends on the state, so a row must not inherit the one left by the row
    // before.
    renderer_set_state_value(RENDERER_STOPPED);
    // The logs are emptied after the item and the state are set, so that the operation's own
    // traces are what is compared.
    media_->clear();
    pb_standin_log_clear();
    fake_reset();
    EXPECT_EQ(run(c.op, &widgets_), c.result);
    // The calls are recorded while the main loop runs, so it runs until the expected number is
    // there or the limit passes.
    spin_until([&] { return media_->received().size() >= c.media.size(); }, 2000);
    // This condition is never true, so the loop runs for its full time and a surplus call can
    // still show up. Where no call is expected the wait above ends at once (0 >= 0), hence the
    // longer 50.
    spin_until([] { return false; }, c.media.empty() ? 50 : 10);
    EXPECT_EQ(notices(*media_), c.media);
    EXPECT_EQ(policy_log(), c.policy);
    EXPECT_EQ(fake_calls_named("nowplaying_art_fullscreen").size(), c.art ? 1u : 0u);
    // The stand-in answers on the main loop: drop what a play asked before the next case.
    WithoutGdkLock unlocked;
    stunelark_stop(&widgets_);
  }
}

// One call both pauses and resumes: the first takes PLAYING to PAUSED, the second takes it back.
TEST_F(PlayctlTest, PausingTogglesTheRendererState) {
  set_current(kAudioClass);
  renderer_set_state_value(RENDERER_PLAYING);
  EXPECT_TRUE(playctl_pause(&widgets_));
  EXPECT_EQ(renderer_get_state(), RENDERER_PAUSED);
  EXPECT_TRUE(playctl_pause(&widgets_));
  EXPECT_EQ(renderer_get_state(), RENDERER_PLAYING);
  // The state is PLAYING at this point, so a toggle made before the kind is refused would show as
  // PAUSED.
  set_current(kVideoClass);
  EXPECT_FALSE(playctl_pause(&widgets_));
  EXPECT_EQ(renderer_get_state(), RENDERER_PLAYING) << "a refused pause leaves the state";
}

TEST_F(PlayctlTest, AMediaItemWithoutAddressIsNotFound) {
  set_current(kAudioClass, "");
  EXPECT_FALSE(playctl_play(&widgets_));
  // The banner may arrive after playctl_play has returned, so the main loop has to run before it
  // is counted.
  EXPECT_TRUE(spin_until([&] { return information_banners().size() == 1; }));
  EXPECT_EQ(information_banners()[0], app_text("plovan_object_not_found"));
  EXPECT_TRUE(media_->received().empty());
}

// An int32 holds at most 2147483647 milliseconds, which is 2147483 whole seconds. One second more
// would be 2147484000 and overflow, so larger values are held at 2147483000; a negative position
// becomes 0.
TEST_F(PlayctlTest, SeekSendsMillisecondsWithinAnInt32) {
  set_current(kAudioClass);
  for (auto [seconds, sent] : std::vector<std::pair<int, std::string>>{
           {-5, "seek i:1 i:0"}, {2147483, "seek i:1 i:2147483000"}, {2147484, "seek i:1 i:2147483000"},
           {INT32_MAX, "seek i:1 i:2147483000"}}) {
    media_->clear();
    EXPECT_TRUE(playctl_seek(&widgets_, seconds));
    // Read without a wait: playctl_seek returns after the server has answered, so the call is
    // already recorded.
    EXPECT_EQ(notices(*media_), std::vector<std::string>{sent});
  }
}

TEST_F(PlayctlTest, ASeekWithoutAnswerWithinFiveSecondsFails) {
  set_current(kAudioClass);
  // The answer is set to come after 6 seconds. The wait must end between 4.9 and 5.9 seconds,
  // early enough that the late answer cannot be what ended it.
  media_->set_seek_answer(true, 6000ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(playctl_seek(&widgets_, 3));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 4900ms);
  EXPECT_LT(waited, 5900ms);
  media_->set_seek_answer(false);
  EXPECT_FALSE(playctl_seek(&widgets_, 3));
}

TEST_F(PlayctlTest, WithoutPlatformContextNothingIsSent) {
  set_current(kAudioClass);
  // Taken out for the four calls and put back below, because TearDown passes the same widgets_ to
  // stunelark_exit.
  osso_context_t *osso = std::exchange(widgets_.osso, nullptr);
  EXPECT_FALSE(playctl_play(&widgets_));
  EXPECT_FALSE(playctl_stop(&widgets_));
  EXPECT_FALSE(playctl_seek(&widgets_, 1));
  EXPECT_FALSE(playctl_set_mute(&widgets_, TRUE));
  widgets_.osso = osso;
  // Runs the loop for the full time, so that a call sent by mistake would be received before the
  // check.
  spin_until([] { return false; }, 50);
  EXPECT_TRUE(media_->received().empty());
}

TEST_F(PlayctlTest, MuteIsKeptWhateverTheKind) {
  set_current(kDidlTrackClass);
  EXPECT_TRUE(playctl_set_mute(&widgets_, TRUE));
  EXPECT_TRUE(playctl_get_mute());
  set_current(kVideoClass);
  // The result is left unchecked, as the kept value is what counts. It is the opposite of the one
  // set above, so a stale TRUE would fail.
  playctl_set_mute(&widgets_, FALSE);
  EXPECT_FALSE(playctl_get_mute());
}

// GConf belongs to the main thread: a volume set on the transport thread is written from the
// main loop, and a burst of changes makes one write of the last value.
TEST_F(PlayctlTest, VolumeIsClampedAndWrittenFromTheMainLoop) {
  const char *key = "/apps/extras/tunelark/volume";
  // Starts without a stored value, so that a value found before the main loop runs must come from
  // this test.
  gconf_client_unset(widgets_.gconf, key, nullptr);
  set_current(kAudioClass);
  std::thread transport([&] {
    // FALSE because plain audio takes no volume, yet the value is kept: -5 is clamped to 0, and
    // 120 below to 100.
    EXPECT_FALSE(playctl_set_volume(&widgets_, -5));
    EXPECT_EQ(playctl_get_volume(), 0);
    EXPECT_FALSE(playctl_set_volume(&widgets_, 120));
  });
  // While this thread waits in join it runs no main loop, so the key must still be unset when it
  // is read next.
  transport.join();
  EXPECT_EQ(playctl_get_volume(), 100);
  // gconf_client_get returns null for an unset key and otherwise a value the caller must free.
  GConfValue *before = gconf_client_get(widgets_.gconf, key, nullptr);
  EXPECT_EQ(before, nullptr) << "written before the main loop ran";
  if (before != nullptr)
    gconf_value_free(before);
  ASSERT_TRUE(spin_until([&] { return gconf_client_get_int(widgets_.gconf, key, nullptr) == 100; }));
  EXPECT_TRUE(media_->received().empty()) << "the media server gets no volume";
}

TEST_F(PlayctlTest, ServiceVolumeReachesThePlayer) {
  set_current(kDidlTrackClass);
  EXPECT_TRUE(playctl_set_volume(&widgets_, 40));
  // The player's volume is read with play_mutex held. The player keeps it as a fraction, so 40
  // becomes 0.4.
  std::lock_guard lock(widgets_.tunelark->player->play_mutex);
  EXPECT_FLOAT_EQ(widgets_.tunelark->player->volume, 0.4f);
}

// A first start: what the volume and the remote option come from.
TEST_F(PlayctlTest, SettingsLoadTakesTheStoredVolumeElseTheMasterVolumeElse30) {
  struct Case {
    const char *name;
    int volume;  // -1: unset
    int master;  // -1: unset
    int remote;  // -1: unset
    bool other_key = false;  // another key of the program's directory is stored
    int expected_volume;
    int expected_remote;
  };
  // The stored volume wins over the master volume (55 over 70), and a stored 250 is clamped to
  // 100, not replaced by the default. An unset remote option reads as 0.
  const Case cases[] = {
      {"stored", 55, 70, 1, false, 55, 1},
      {"master volume", -1, 70, -1, false, 70, 0},
      {"directory exists, no volume", -1, 70, -1, true, 70, 0},
      {"nothing stored", -1, -1, -1, true, 30, 0},
      {"out of range", 250, -1, 0, false, 100, 0},
  };
  GConfClient *client = widgets_.gconf;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gconf_client_recursive_unset(client, "/apps/extras/tunelark", GCONF_UNSET_INCLUDING_SCHEMA_NAMES, nullptr);
    // The master volume lies outside the program's directory, so the recursive unset above does
    // not reach it.
    gconf_client_unset(client, "/apps/osso/sound/master_volume", nullptr);
    if (c.volume >= 0)
      gconf_client_set_int(client, "/apps/extras/tunelark/volume", c.volume, nullptr);
    if (c.master >= 0)
      gconf_client_set_int(client, "/apps/osso/sound/master_volume", c.master, nullptr);
    if (c.remote >= 0)
      gconf_client_set_bool(client, "/apps/extras/tunelark/remote", c.remote, nullptr);
    if (c.other_key)
      gconf_client_set_bool(client, "/apps/extras/tunelark/playlist_shuffle", TRUE, nullptr);
    // Set to the opposite of what is expected, so the check passes only if settings_load assigns
    // the field.
    widgets_.remote_enabled = 1 - c.expected_remote;
    fake_reset();
    settings_load(&widgets_, client);
    EXPECT_EQ(playctl_get_volume(), c.expected_volume);
    EXPECT_EQ(widgets_.remote_enabled, c.expected_remote);
    EXPECT_EQ(fake_calls_named("nowplaying_set_volume"),
              std::vector<std::string>{"nowplaying_set_volume(" + std::to_string(c.expected_volume) + ")"});
    // Loading also stores the volume it settled on, for example 30 when nothing was stored.
    // Waiting for it also keeps a late write from landing in the next case, after that case has
    // cleared the directory.
    ASSERT_TRUE(spin_until([&] {
      return gconf_client_get_int(client, "/apps/extras/tunelark/volume", nullptr) == c.expected_volume;
    }));
  }
  // Either argument may be null; the calls have to return without a crash.
  settings_load(nullptr, client);
  settings_load(&widgets_, nullptr);
}

TEST_F(PlayctlTest, SaveUnsavedDataWritesTheSettings) {
  GConfClient *client = widgets_.gconf;
  gconf_client_recursive_unset(client, "/apps/extras/tunelark", GCONF_UNSET_INCLUDING_SCHEMA_NAMES, nullptr);
  // Zeroed, so save_unsaved_data_ind is FALSE and the first callback must write nothing.
  osso_hw_state_t state{};
  hw_state_save_cb(&state, &widgets_);
  EXPECT_EQ(gconf_client_get(client, "/apps/extras/tunelark/remote", nullptr), nullptr);
  // An unset boolean key reads as FALSE, so the option has to be on for the check below to prove a
  // write.
  widgets_.remote_enabled = 1;
  state.save_unsaved_data_ind = TRUE;
  hw_state_save_cb(&state, &widgets_);
  EXPECT_TRUE(gconf_client_get_bool(client, "/apps/extras/tunelark/remote", nullptr));
  EXPECT_EQ(gconf_client_get_int(client, "/apps/extras/tunelark/volume", nullptr), playctl_get_volume());
  hw_state_save_cb(nullptr, &widgets_);
}

}  // namespace
}  // namespace tunelark::test
