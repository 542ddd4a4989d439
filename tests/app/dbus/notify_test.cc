// Notices to the applet and the remote: every sender, its member, arguments and flags.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/core/didl_writer.h"
#include "app/dbus/notify.h"
#include "app/playback/login_state.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "platform/osso/osso_context.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/activation_bus.h"
#include "tests/support/peers/app_bus_test.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/temp_dir.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

class NotifyTest : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    osso_ = widgets_.osso;
    set_current(kDidlStationClass, "", "Sta.9");
    renderer_set_state_value(RENDERER_PLAYING);
    // Notices caused by setting the item and the state must arrive before the records are cleared,
    // or they would be counted in the test.
    settle();
    applet_->clear();
    remote_->clear();
  }

  // Borrowed from widgets_, so the tests do not release it.
  osso_context_t *osso_ = nullptr;
};

// One sender: what the applet and the remote receive ("" for nothing).
struct NoticeCase {
  const char *name;
  // Takes both the context and the connection, because the state sender works on the connection
  // and the others on the context. Each case ignores the one it does not need.
  std::function<gboolean(osso_context_t *, DBusConnection *)> send;
  gboolean result;
  std::string applet;
  std::string remote;
  // Whether the bus may start the receiver if it is not running. Only "start server" sets it.
  bool auto_start = false;
};

TEST_F(NotifyTest, EverySenderReachesItsReceiversWithoutAskingForAnAnswer) {
  // In the expected texts s: marks a string, b: a boolean and i: an integer. The buffer level
  // travels as a string, so 0.25f arrives as "0.250000".
  const NoticeCase cases[] = {
      {"close all", [](auto *o, auto *) { return notify_close_all(o); }, TRUE, "tunelark_close", "tunelark_close"},
      {"close remote", [](auto *o, auto *) { return notify_remote_close(o); }, TRUE, "", "tunelark_close"},
      {"close one", [](auto *o, auto *) { return notify_close(o, kAppletService, kAppletPath); }, TRUE,
       "tunelark_close", ""},
      {"start server", [](auto *o, auto *) { return notify_remote_start_server(o); }, TRUE, "", "start_server", true},
      {"state", [](auto *, auto *c) { return notify_state_changed_all(c); }, TRUE, "state_changed s:playing b:true",
       "state_changed s:playing b:true"},
      {"metadata", [](auto *o, auto *) { return applet_send_metadata(o); }, TRUE,
       "metadata s:Song s:Album s:Artist s:03:05", ""},
      {"album art", [](auto *o, auto *) { return applet_send_album_art(o); }, TRUE, "album_art b:true", ""},
      {"position", [](auto *o, auto *) { return applet_send_pos_update(o, "01:02"); }, TRUE, "pos_update s:01:02", ""},
      {"buffer quarter", [](auto *o, auto *) { return applet_send_buffer_update(o, 0.25f); }, TRUE,
       "buffer_update s:0.250000", ""},
      {"buffer full", [](auto *o, auto *) { return applet_send_buffer_update(o, 1.0f); }, TRUE,
       "buffer_update s:1.000000", ""},
      {"error handled", [](auto *o, auto *) { return applet_send_error_handled(o, TRUE); }, TRUE,
       "error_handled b:true", ""},
      {"error", [](auto *o, auto *) { return notify_error_all(o, "Boom", FALSE); }, TRUE, "error s:Boom b:false",
       "error s:Boom b:false"},
      {"modal error to one", [](auto *o, auto *) { return notify_error(o, kRemoteService, kRemotePath, "x", TRUE); },
       TRUE, "", "error s:x b:true"},
      {"skip on", [](auto *o, auto *) { return notify_skip_all(o, TRUE); }, TRUE, "skip_enabled", "skip_enabled"},
      {"skip off", [](auto *o, auto *) { return notify_skip_all(o, FALSE); }, TRUE, "skip_disabled", "skip_disabled"},
      {"rewind on", [](auto *o, auto *) { return notify_rew_all(o, TRUE); }, TRUE, "rew_enabled", "rew_enabled"},
      {"rewind off", [](auto *o, auto *) { return notify_rew_all(o, FALSE); }, TRUE, "rew_disabled", "rew_disabled"},
      {"skip to one", [](auto *o, auto *) { return notify_skip(o, FALSE, kAppletService, kAppletPath); }, TRUE,
       "skip_disabled", ""},
      {"rewind to one", [](auto *o, auto *) { return notify_rew(o, TRUE, kRemoteService, kRemotePath); }, TRUE, "",
       "rew_enabled"},
      // A text that is not UTF-8 is refused rather than handed to libdbus.
      {"bad text", [](auto *o, auto *) { return notify_error(o, kAppletService, kAppletPath, "\xff\xfe", FALSE); },
       FALSE, "", ""},
  };
  for (const NoticeCase &c : cases) {
    SCOPED_TRACE(c.name);
    applet_->clear();
    remote_->clear();
    EXPECT_EQ(c.send(osso_, widgets_.session_bus), c.result);
    // A case sends at most one notice to each receiver, so this is 0, 1 or 2. For "bad text" it is
    // 0 and the wait below ends at once.
    size_t expected = (c.applet.empty() ? 0 : 1) + (c.remote.empty() ? 0 : 1);
    EXPECT_TRUE(spin_until([&] { return applet_->received().size() + remote_->received().size() >= expected; }));
    // The wait stops at the expected count. This leaves time for a surplus notice, or one to the
    // wrong receiver, to arrive and fail the comparison.
    settle();
    EXPECT_EQ(notices(*applet_), c.applet.empty() ? std::vector<std::string>{} : std::vector{c.applet});
    EXPECT_EQ(notices(*remote_), c.remote.empty() ? std::vector<std::string>{} : std::vector{c.remote});
    // The flags are checked on both peers: no answer is asked for, and the sender must be the
    // shared session connection rather than a second one opened for the purpose.
    for (BusPeer *peer : {applet_.get(), remote_.get()}) {
      for (const DbusMessage &message : peer->received()) {
        EXPECT_TRUE(message.no_reply);
        EXPECT_EQ(message.auto_start, c.auto_start);
        EXPECT_EQ(message.interface, message.destination) << "the interface is named like the receiver";
        EXPECT_EQ(message.sender, dbus_bus_get_unique_name(widgets_.session_bus));
      }
    }
  }
}

TEST_F(NotifyTest, StateChangedTellsStationsByTheirKind) {
  // Title and id are the same in both rounds, so only the item class can turn the boolean.
  for (auto [item_class, station] : std::vector<std::pair<const char *, const char *>>{{kDidlStationClass, "b:true"},
                                                                                       {kDidlTrackClass, "b:false"}}) {
    set_current(item_class, "", "Sta.9");
    renderer_set_state_value(RENDERER_PAUSED);
    settle();
    // Changing the state may send notices too. They are cleared here so that the one compared
    // below comes from the direct call.
    applet_->clear();
    notify_state_changed(widgets_.session_bus, kAppletService, kAppletPath);
    ASSERT_TRUE(applet_->wait_for(1));
    EXPECT_EQ(notices(*applet_), std::vector<std::string>{std::string("state_changed s:paused ") + station});
  }
}

TEST_F(NotifyTest, MetadataOfNoItemIsEmptyWithNoDuration) {
  renderer_set_media(nullptr);
  // The missing texts go out as empty strings, so the notice still has its four arguments.
  applet_send_metadata(osso_);
  ASSERT_TRUE(applet_->wait_for(1));
  EXPECT_EQ(notices(*applet_), std::vector<std::string>{"metadata s: s: s: s:03:05"})
      << "the duration stays that of the last item";
}

// With rows the queue's state and the item go out; with none, its size and the sign-in state.
TEST_F(NotifyTest, PlaylistDataDependsOnTheQueue) {
  playlist_set_count(2);
  notify_playlist_data(osso_, FALSE);
  // The applet gets two notices and the remote one. D-Bus keeps the order of messages from one
  // connection to one receiver, so the state can be expected ahead of the metadata.
  ASSERT_TRUE(spin_until([&] { return applet_->received().size() == 2 && remote_->received().size() == 1; }));
  EXPECT_EQ(notices(*applet_),
            (std::vector<std::string>{"state_changed s:playing b:true", "metadata s:Song s:Album s:Artist s:03:05"}));
  EXPECT_EQ(notices(*remote_), std::vector<std::string>{"state_changed s:playing b:true"});

  playlist_set_count(0);
  // The fake answers the sign-in query with a fixed state, which shows up as the 3 in the notices
  // below.
  fake_set_result("server_get_login_state", kLoginStateSignedOut);
  // The flag decides only whether the applet is told as well; the remote gets the notice in both
  // rounds.
  for (gboolean flag : {gboolean{FALSE}, gboolean{TRUE}}) {
    SCOPED_TRACE(flag);
    applet_->clear();
    remote_->clear();
    notify_playlist_data(osso_, flag);
    ASSERT_TRUE(remote_->wait_for(1));
    // Having the remote's notice says nothing about the applet's. With the flag FALSE, this pause
    // is what gives an unwanted one time to show.
    settle();
    EXPECT_EQ(notices(*remote_), std::vector<std::string>{"playlist_data i:0 i:3"});
    EXPECT_EQ(notices(*applet_), flag ? std::vector<std::string>{"playlist_data i:0 i:3"} : std::vector<std::string>{});
  }
}

TEST_F(NotifyTest, WithoutContextOrConnectionNothingIsSent) {
  EXPECT_FALSE(notify_close_all(nullptr));
  EXPECT_FALSE(notify_remote_start_server(nullptr));
  EXPECT_FALSE(notify_state_changed_all(nullptr));
  EXPECT_FALSE(applet_send_metadata(nullptr));
  EXPECT_FALSE(applet_send_buffer_update(nullptr, 0.5f));
  EXPECT_FALSE(notify_error_all(nullptr, "x", FALSE));
  EXPECT_FALSE(notify_skip_all(nullptr, TRUE));
  // This sender returns nothing, so only the empty records below can show that it stayed silent.
  notify_playlist_data(nullptr, TRUE);
  settle();
  EXPECT_TRUE(applet_->received().empty());
  EXPECT_TRUE(remote_->received().empty());
}

// Several threads send at once on the one connection.
TEST_F(NotifyTest, NoticesMayBeSentFromAnyThread) {
  constexpr int per_thread = 50;
  std::vector<std::thread> senders;
  // Four threads with 50 notices each make the 200 awaited at the end. The notices are identical,
  // so the test checks that none is lost, not their order.
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&] {
      for (int i = 0; i < per_thread; ++i)
        applet_send_pos_update(osso_, "00:01");
    });
  // The threads use osso_ through the fixture, so they must end before it is torn down.
  for (std::thread &sender : senders)
    sender.join();
  EXPECT_TRUE(applet_->wait_for(4 * per_thread));
}

// On a bus that starts services on demand: a stopped applet stays stopped, the remote is started
// by "start_server" alone.
TEST(NotifyActivation, OnlyStartServerStartsTheRemote) {
  // Comes first so that the context and the watcher connect to this bus, and is destroyed after
  // the watcher.
  ActivationBus bus;
  TempDir dir;
  std::string log = dir / "remote.log";
  // Set before anything can be started: a service started by the bus takes its environment from
  // there, and learns in this way where to write its log.
  ASSERT_TRUE(bus.set_activation_env("TUNELARK_FAKE_REMOTE_LOG", log));
  osso_context_t *osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
  ASSERT_NE(osso, nullptr);
  BusPeer watcher;
  auto has_owner = [&](const char *name) {
    // Asks the bus itself, since a call to the service could start it. The answer arrives later,
    // so the loop spins until it is marked done.
    auto reply =
        watcher.call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner", {std::string(name)});
    EXPECT_TRUE(spin_until([&] { return reply->done.load(); }, kCallDoneMs));
    return reply->args == std::vector<std::string>{"b:true"};
  };
  EXPECT_TRUE(notify_close_all(osso));
  EXPECT_TRUE(notify_error_all(osso, "x", FALSE));
  // The condition is never true, so this runs for the full 300 ms, in which a wrongly started
  // service could claim its name.
  spin_until([] { return false; }, 300);
  EXPECT_FALSE(has_owner(applet_service.name));
  EXPECT_FALSE(has_owner(remote_service.name)) << "plain notices start nobody";

  EXPECT_TRUE(notify_remote_start_server(osso));
  std::string text;
  // The log is written by another process at a time of its own, so it is opened afresh on each
  // try. A file that does not exist yet reads as empty and is tried again.
  ASSERT_TRUE(spin_until([&] {
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return !text.empty();
  }));
  // Comparing the whole log also shows that the earlier close and error notices were not kept and
  // delivered once the remote came up.
  EXPECT_EQ(text, "start_server\n");
  EXPECT_TRUE(has_owner(remote_service.name));
  osso_deinitialize(osso);
}

}  // namespace
}  // namespace tunelark::test
