// The program's own D-Bus service, called as the applet calls it: every member, the debounced
// previous and next, malformed calls, and who may call at all.
#include <gtest/gtest.h>

#include "app/core/app_text.h"
#include "app/core/didl_writer.h"
#include "app/dbus/dbus_service.h"
#include "app/dbus/peer_access.h"
#include "app/dbus/remote_commands.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/app_bus_test.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/warning_counter.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

class ServiceTest : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    widgets_.playlist_view = keep(gtk_tree_view_new());
    ASSERT_TRUE(playlist_model_create(&widgets_));
    for (const char *id : {"Tra.0", "Tra.1", "Tra.2", "Tra.3"})
      playlist_add_item(&widgets_, id, "TunelarkOnline", id, 72, FALSE);
    playlist_set_current_index(0);
    for (GtkWidget **button : {&widgets_.shuffle_button, &widgets_.repeat_button}) {
      *button = keep(gtk_button_new());
      g_signal_connect_swapped(*button, "clicked", G_CALLBACK(+[](int *count) { ++*count; }),
                               button == &widgets_.shuffle_button ? &shuffle_clicks_ : &repeat_clicks_);
    }
    ASSERT_TRUE(dbus_service_add_filter(&widgets_));
    start_transport();
    renderer_set_ended(FALSE);
    fake_reset();
  }
  void TearDown() override {
    dbus_service_remove_filter(&widgets_);
    stop_transport();
    // While the kept view is there.
    playlist_model_free(&widgets_);
    AppBusTest::TearDown();
  }

  // A call from `peer` to the program's service; with `answer` false nobody waits for a reply. A
  // caller that waits is done one way or the other: answered, or NoReply after the call's time-out
  // (which the cases then see as an error).
  std::shared_ptr<const DbusReply> call(BusPeer &peer, const std::string &member, const std::vector<DbusArg> &args = {},
                                        bool answer = true, const char *interface = program_service.interface) {
    auto reply = peer.call(program_service.name, program_service.path, interface, member, args, !answer);
    EXPECT_TRUE(spin_until([&] { return reply->done.load(); }, kCallDoneMs));
    return reply;
  }

  // Runs the main loop (where the service's filter runs) until the fakes recorded `call`.
  bool wait_call(const std::string &call) {
    return spin_until([&] {
      auto calls = fake_calls();
      return std::find(calls.begin(), calls.end(), call) != calls.end();
    });
  }

  int shuffle_clicks_ = 0;
  int repeat_clicks_ = 0;
};

TEST_F(ServiceTest, EveryMemberHasItsEffectAndAnswer) {
  struct Case {
    const char *member;
    std::vector<DbusArg> args;
    std::string effect;               // the call at the fakes, or the notice at the applet ("notice ...")
    std::vector<std::string> answer;  // empty: an empty return
  };
  const std::string unknown =
      std::string("s:") + app_text("plovan_unknown_title") + " s:" + app_text("plovan_unknown_artist");
  const Case cases[] = {
      {"tlk_launch", {}, "interface_minimize_clicked()", {}},
      {"state_request", {}, "notice state_changed s:stopped b:false", {}},
      {"volume_up", {}, "interface_volume_up()", {}},
      {"volume_down", {}, "interface_volume_down()", {}},
      {"uninstall", {}, "interface_quit()", {}},
      {"playlist_data", {}, "notice album_art b:true", {}},
      {"play", {}, "playctl_play()", {}},
      {"pause", {}, "playctl_pause()", {}},
      {"stop", {}, "playctl_stop()", {}},
      {"set_position", {int32_t{42}}, "playctl_seek(42)", {}},
      {"set_mute", {true}, "playctl_set_mute(1)", {}},
      {"set_volume", {int32_t{120}}, "playctl_set_volume(100)", {}},
      {"get_position", {}, "", {"i:0"}},
      {"get_media_details",
       {},
       "",
       {unknown.substr(0, unknown.find(" s:")), unknown.substr(unknown.find(" s:") + 1), "i:0", "i:2147483647"}},
      {"get_transport_state", {}, "", {"s:stopped"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.member);
    renderer_set_state_value(RENDERER_STOPPED);
    settle(50);
    fake_reset();
    applet_->clear();
    auto reply = call(*applet_, c.member, c.args);
    EXPECT_EQ(reply->error, "");
    EXPECT_EQ(reply->args, c.answer);
    if (c.effect.starts_with("notice ")) {
      std::string notice = c.effect.substr(7);
      EXPECT_TRUE(spin_until([&] {
        auto got = notices(*applet_);
        return std::find(got.begin(), got.end(), notice) != got.end();
      }));
    } else if (!c.effect.empty()) {
      EXPECT_TRUE(wait_call(c.effect));
    }
  }
}

// The applet's shuffle and repeat keys press the window's own buttons.
TEST_F(ServiceTest, ShuffleAndRepeatPressTheButtons) {
  call(*applet_, "shuffle", {}, false);
  call(*applet_, "repeat", {}, false);
  call(*applet_, "repeat", {}, false);
  EXPECT_TRUE(spin_until([&] { return shuffle_clicks_ == 1 && repeat_clicks_ == 2; }));
}

TEST_F(ServiceTest, MediaDetailsAndStateOfTheCurrentItem) {
  set_current(kDidlStationClass, "", "Sta.9");
  renderer_set_state_value(RENDERER_PAUSED);
  EXPECT_EQ(call(*applet_, "get_media_details")->args,
            (std::vector<std::string>{"s:Song", "s:Artist", "i:185", "i:76"}));
  EXPECT_EQ(call(*applet_, "get_transport_state")->args, std::vector<std::string>{"s:paused"});
}

// A burst of presses moves through the queue; only the item reached is started, 750 ms later.
TEST_F(ServiceTest, ThreeNextsStartOnlyTheThird) {
  for (int press = 0; press < 3; ++press)
    call(*applet_, "next", {}, false);
  ASSERT_TRUE(spin_until([] { return playlist_get_current_index() == 3; }));
  EXPECT_TRUE(fake_calls_named("playctl_play").empty()) << "started before the presses settled";
  ASSERT_TRUE(wait_call("playctl_play()"));
  settle(900);
  EXPECT_EQ(fake_calls_named("playctl_play").size(), 1u);
  auto posted = fake_calls_named("nowplaying_post_media_changed");
  ASSERT_FALSE(posted.empty());
  EXPECT_NE(posted.back().find("id=\"Tra.3\""), std::string::npos) << posted.back();
}

TEST_F(ServiceTest, PreviousAndNextWrapWhateverTheRepeatMode) {
  ASSERT_EQ(playlist_get_repeat(), PLAYLIST_REPEAT_OFF);
  call(*applet_, "prev", {}, false);
  ASSERT_TRUE(spin_until([] { return playlist_get_current_index() == 3; }));
  call(*applet_, "next", {}, false);
  ASSERT_TRUE(spin_until([] { return playlist_get_current_index() == 0; }));
}

// On an artist station next skips to the station's next track and the queue stays.
TEST_F(ServiceTest, NextOnAStationCountsASkip) {
  set_current(kDidlStationClass, "", "Sta.9");
  call(*applet_, "next", {}, false);
  ASSERT_TRUE(wait_call("stunelark_station_skip()"));
  ASSERT_TRUE(wait_call("playctl_play()"));
  EXPECT_EQ(playlist_get_current_index(), 0);
  // With the station's skips used up, next does nothing at all.
  settle(200);
  set_current(kDidlStationClass, "", "Sta.9");
  fake_reset();
  fake_set_result("stunelark_is_skip_enabled", FALSE);
  call(*applet_, "next", {}, false);
  settle(900);
  EXPECT_EQ(fake_calls(), std::vector<std::string>{});
}

// A wrong argument is refused at once as InvalidArgs (nothing when no answer is asked for).
TEST_F(ServiceTest, MalformedAndForeignCallsChangeNothing) {
  struct Case {
    const char *member;
    std::vector<DbusArg> args;
  } const malformed[] = {
      {"set_volume", {std::string("loud")}},
      {"set_position", {std::string("10")}},
      {"set_position", {}},
      {"set_mute", {int32_t{1}}},
  };
  for (const Case &c : malformed) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(call(*applet_, c.member, c.args)->error, DBUS_ERROR_INVALID_ARGS);
    call(*applet_, c.member, c.args, false);
  }
  auto other = call(*applet_, "play", {}, true, "com.sivra.other");
  EXPECT_EQ(other->error, DBUS_ERROR_UNKNOWN_METHOD) << "another interface is left to others";
  auto unknown = call(*applet_, "dance");
  EXPECT_EQ(unknown->error, DBUS_ERROR_UNKNOWN_METHOD);
  settle(300);
  EXPECT_EQ(fake_calls(), std::vector<std::string>{});
}

// Only the program itself and the current owners of the applet's and the remote's names may call.
TEST_F(ServiceTest, StrangersAndFormerOwnersAreRefused) {
  WarningCounter warnings;
  {
    // However often a stranger calls, its refusal is logged once; it is forgotten when it leaves.
    BusPeer stranger;
    EXPECT_EQ(call(stranger, "get_transport_state")->error, DBUS_ERROR_ACCESS_DENIED);
    call(stranger, "stop", {}, false);
    for (int again = 0; again < 5; ++again)
      EXPECT_EQ(call(stranger, "play")->error, DBUS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(warnings.count(), 1);
    EXPECT_EQ(peer_access_refused_count(), 1u);
  }
  EXPECT_TRUE(spin_until([] { return peer_access_refused_count() == 0; })) << "a stranger that left is kept";
  BusPeer another;
  EXPECT_EQ(call(another, "pause")->error, DBUS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(warnings.count(), 2);
  EXPECT_EQ(call(*remote_, "get_position")->args, std::vector<std::string>{"i:0"});

  // The applet gives its name up; whoever has it next is served instead.
  ASSERT_TRUE(applet_->release(applet_service.name));
  EXPECT_TRUE(spin_until([&] { return call(*applet_, "get_position")->error == DBUS_ERROR_ACCESS_DENIED; }));
  BusPeer new_applet(applet_service.name);
  EXPECT_TRUE(spin_until([&] { return call(new_applet, "get_position")->error.empty(); }));
  settle(200);
  EXPECT_EQ(fake_calls_named("playctl_stop"), std::vector<std::string>{}) << "the stranger's stop was not run";
  EXPECT_EQ(fake_calls_named("playctl_play"), std::vector<std::string>{});

  // The program's own connection: the now-playing buttons and the policy's pause.
  DBusMessage *stop =
      dbus_message_new_method_call(program_service.name, program_service.path, program_service.interface, "stop");
  dbus_message_set_no_reply(stop, TRUE);
  dbus_connection_send(widgets_.session_bus, stop, nullptr);
  dbus_message_unref(stop);
  EXPECT_TRUE(wait_call("playctl_stop()"));
}

// While start-up runs the service keeps its calls, in their order, for when start-up is done; only
// "uninstall" is served at once, and strangers are refused as ever. A kept call that waits gets
// its answer then, or an error when the program ends first.
TEST_F(ServiceTest, HeldCallsWaitForTheEndOfStartUpButUninstallIsServedAtOnce) {
  ASSERT_TRUE(dbus_service_remove_filter(&widgets_));
  ASSERT_TRUE(dbus_service_hold(&widgets_));
  auto kept = [&](const std::string &member) {
    return applet_->call(program_service.name, program_service.path, program_service.interface, member, {});
  };
  auto position = kept("get_position");
  call(*applet_, "stop", {}, false);
  EXPECT_EQ(call(*applet_, "uninstall")->error, "");
  BusPeer stranger;
  EXPECT_EQ(call(stranger, "play")->error, DBUS_ERROR_ACCESS_DENIED);
  settle(300);
  EXPECT_EQ(fake_calls(), std::vector<std::string>{"interface_quit()"});
  EXPECT_FALSE(position->done.load());

  ASSERT_TRUE(dbus_service_add_filter(&widgets_));
  EXPECT_TRUE(spin_until([&] { return position->done.load(); }));
  EXPECT_EQ(position->args, std::vector<std::string>{"i:0"});
  EXPECT_TRUE(wait_call("playctl_stop()"));
  EXPECT_EQ(fake_calls_named("interface_quit").size(), 1u);

  ASSERT_TRUE(dbus_service_hold(&widgets_));
  auto unanswered = kept("get_transport_state");
  settle(300);
  EXPECT_FALSE(unanswered->done.load());
  ASSERT_TRUE(dbus_service_remove_filter(&widgets_));
  EXPECT_TRUE(spin_until([&] { return unanswered->done.load(); }));
  EXPECT_EQ(unanswered->error, DBUS_ERROR_FAILED);
  EXPECT_FALSE(dbus_service_hold(nullptr));
}

// A start-up that fails serves nothing: what it kept, and every later call that waits, gets an
// error at once rather than after the user has answered the failure's note; "uninstall" is still
// served, and strangers refused as ever.
TEST_F(ServiceTest, AFailedStartUpAnswersEveryCallWithAnErrorButServesUninstall) {
  ASSERT_TRUE(dbus_service_remove_filter(&widgets_));
  ASSERT_TRUE(dbus_service_hold(&widgets_));
  auto kept = applet_->call(program_service.name, program_service.path, program_service.interface,
                            "get_transport_state", {});
  settle(300);
  ASSERT_FALSE(kept->done.load());

  ASSERT_TRUE(dbus_service_refuse(&widgets_));
  EXPECT_TRUE(spin_until([&] { return kept->done.load(); }));
  EXPECT_EQ(kept->error, DBUS_ERROR_FAILED);
  EXPECT_EQ(call(*applet_, "get_position")->error, DBUS_ERROR_FAILED);
  BusPeer stranger;
  EXPECT_EQ(call(stranger, "play")->error, DBUS_ERROR_ACCESS_DENIED);
  EXPECT_EQ(call(*applet_, "uninstall")->error, "");
  EXPECT_EQ(fake_calls(), std::vector<std::string>{"interface_quit()"});
  EXPECT_FALSE(dbus_service_refuse(nullptr));
}

TEST_F(ServiceTest, NoCommandIsServedAfterTheFilterIsRemoved) {
  ASSERT_TRUE(dbus_service_remove_filter(&widgets_));
  EXPECT_EQ(call(*applet_, "get_position")->error, DBUS_ERROR_UNKNOWN_METHOD);
  EXPECT_TRUE(dbus_service_add_filter(&widgets_));
  EXPECT_TRUE(dbus_service_add_filter(&widgets_)) << "installing twice replaces";
  EXPECT_EQ(call(*applet_, "get_position")->args, std::vector<std::string>{"i:0"});
  EXPECT_FALSE(dbus_service_add_filter(nullptr));
  AppWidgets no_bus;
  EXPECT_FALSE(dbus_service_add_filter(&no_bus));
}

}  // namespace
}  // namespace tunelark::test
