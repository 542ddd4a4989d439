/*
 * Runs the D-Bus peers that other tests talk to against one another, on a bus made anew for each
 * test. A BusPeer serves as client or as receiver: it sends calls or hand-built libdbus messages,
 * and what reaches a peer is recorded in order. Since delivery is asynchronous, each test waits
 * for a reply, a count of messages or a log file before it reads the results.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/peers/activation_bus.h"
#include "tests/support/peers/bus_peer.h"
#include "tests/support/peers/fake_media_server.h"
#include "tests/support/peers/main_loop.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tunelark::test;
using namespace std::chrono_literals;

// The peers are locals of the test bodies, so they are gone before the fixture takes the bus down.
class Peers : public ::testing::Test {
 protected:
  ActivationBus bus_;
};

// The false asks for a reply. The result is shared and filled in later: wait for `done` before
// reading `error`.
std::shared_ptr<const DbusReply> seek(BusPeer &client, int timeout_ms) {
  return client.call(media_server.name, media_server.path, media_server.interface, "seek", {int32_t{1}, int32_t{5000}},
                     false, timeout_ms);
}

TEST_F(Peers, MediaServerRecordsCallsAndAnswersSeekOnTimeLateOrNever) {
  FakeMediaServer server;
  BusPeer client;
  auto on_time = seek(client, 2000);
  ASSERT_TRUE(spin_until([&] { return on_time->done.load(); }));
  EXPECT_EQ(on_time->error, "");

  server.set_seek_answer(true, 1500ms);
  auto late = seek(client, 500);
  server.set_seek_answer(false);
  auto never = seek(client, 500);
  ASSERT_TRUE(spin_until([&] { return late->done && never->done; }));
  // An answer due after 1500 ms and one that never comes look the same to a caller that waits 500
  // ms.
  EXPECT_EQ(late->error, DBUS_ERROR_NO_REPLY);
  EXPECT_EQ(never->error, DBUS_ERROR_NO_REPLY);

  client.call(media_server.name, media_server.path, media_server.interface, "mute", {true}, true);
  // Three seeks and the mute make 4. The mute asks for no reply, so its record is the only sign
  // that it arrived.
  ASSERT_TRUE(server.wait_for(4));
  auto calls = server.received();
  EXPECT_EQ(calls[0].member, "seek");
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"i:1", "i:5000"}));
  EXPECT_FALSE(calls[0].no_reply);
  EXPECT_EQ(calls[3].member, "mute");
  EXPECT_EQ(calls[3].args, std::vector<std::string>{"b:true"});
  EXPECT_TRUE(calls[3].no_reply);
  EXPECT_EQ(calls[3].sender, client.unique_name());
  EXPECT_EQ(calls[3].interface, media_server.interface);
}

TEST_F(Peers, ReceiversRecordTheFlagsAndWatchedSignals) {
  BusPeer applet(applet_service.name);
  BusPeer sender;
  DBusMessage *call =
      dbus_message_new_method_call(applet_service.name, applet_service.path, applet_service.interface, "buffer_update");
  ASSERT_TRUE(append_args(call, {std::string("0.250000")}));
  dbus_message_set_no_reply(call, TRUE);
  // libdbus sets auto-start on a new call, so finding it false at the receiver shows that the flag
  // was carried over.
  dbus_message_set_auto_start(call, FALSE);
  sender.send(call);
  dbus_message_unref(call);

  // The watch must be in place before the signal is sent, as the bus does not keep signals for
  // later listeners.
  applet.watch_signals(program_service.interface);
  DBusMessage *signal = dbus_message_new_signal(program_service.path, program_service.interface, "state_changed");
  ASSERT_TRUE(append_args(signal, {std::string("playing")}));
  sender.send(signal);
  dbus_message_unref(signal);

  ASSERT_TRUE(applet.wait_for(2));
  auto received = applet.received();
  EXPECT_EQ(received[0].member, "buffer_update");
  EXPECT_EQ(received[0].args, std::vector<std::string>{"s:0.250000"});
  EXPECT_TRUE(received[0].no_reply);
  EXPECT_FALSE(received[0].auto_start);
  EXPECT_EQ(received[1].type, DBUS_MESSAGE_TYPE_SIGNAL);
  EXPECT_EQ(received[1].member, "state_changed");
  EXPECT_EQ(applet.received("state_changed").size(), 0u) << "signals are not method calls";
}

TEST_F(Peers, TheRemoteIsStartedOnDemand) {
  TempDir dir;
  std::string log = dir / "remote.log";
  // Set before the call below, which is what makes the bus start the remote.
  ASSERT_TRUE(bus_.set_activation_env("TUNELARK_FAKE_REMOTE_LOG", log));
  BusPeer sender;
  sender.call(remote_service.name, remote_service.path, remote_service.interface, "start_server", {}, true);
  std::string text;
  ASSERT_TRUE(spin_until(
      [&] {
        // The file is read afresh each time; until the remote has written to it, the text stays
        // empty and the wait goes on.
        std::ifstream in(log);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
        return !text.empty();
      },
      10000));
  EXPECT_EQ(text, "start_server\n");
}

}  // namespace
