// The connectivity daemon stand-in on a private system bus, driven as the program drives it.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/icd/icd_dbus.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/icd/system_bus.h"

namespace tunelark::test {
namespace {

using std::chrono::milliseconds;

// A client of the daemon: calls it and records the states its signals carry.
class IcdClient {
 public:
  // With a null error the match request does not wait for a reply, so the flush sends it out at
  // once. The bus takes a connection's messages in order, so the rule is in place before any call
  // this client makes later.
  IcdClient() : connection_(PrivateSystemBus::get().connect()) {
    dbus_bus_add_match(connection_, "type='signal',interface='" ICD_DBUS_INTERFACE "'", nullptr);
    dbus_connection_flush(connection_);
  }
  ~IcdClient() { close_connection(connection_); }

  // The reply's string, or the error's name prefixed with "error:".
  std::string call(const char *member, const char *argument = nullptr) {
    DBusMessage *message = dbus_message_new_method_call(ICD_DBUS_SERVICE, ICD_DBUS_PATH, ICD_DBUS_INTERFACE, member);
    if (argument != nullptr)
      dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // Waits at most 5000 ms. Signals that arrive meanwhile stay queued on the connection until
    // states() pops them.
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection_, message, 5000, &error);
    dbus_message_unref(message);
    if (reply == nullptr) {
      // The name is copied before dbus_error_free releases it.
      std::string name = std::string("error:") + error.name;
      dbus_error_free(&error);
      return name;
    }
    // Stays empty when the reply carries no string, so a successful activation reads as "".
    const char *text = "";
    dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    std::string answer = text;
    dbus_message_unref(reply);
    return answer;
  }

  // The states of the "status_changed" signals received within `wait` (stops early at `count`).
  std::vector<std::string> states(size_t count, milliseconds wait = milliseconds(3000)) {
    // Both the count and the result cover all states since the client was made, not just new ones;
    // that is why a test asks for 2, then 4, then 5. The queue is drained in full on each pass, so
    // more than `count` may come back.
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (states_.size() < count && std::chrono::steady_clock::now() < deadline) {
      dbus_connection_read_write(connection_, 10);
      while (DBusMessage *message = dbus_connection_pop_message(connection_)) {
        record(message);
        dbus_message_unref(message);
      }
    }
    return states_;
  }

 private:
  void record(DBusMessage *message) {
    if (!dbus_message_is_signal(message, ICD_DBUS_INTERFACE, ICD_STATUS_CHANGED_SIG))
      return;
    const char *iap = nullptr, *type = nullptr, *state = nullptr;
    // The assertion leaves only this method, not the calling test. The strings belong to the
    // message, so the state is copied before the caller drops its reference.
    ASSERT_TRUE(dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &iap, DBUS_TYPE_STRING, &type,
                                      DBUS_TYPE_STRING, &state, DBUS_TYPE_INVALID));
    EXPECT_STREQ(dbus_message_get_path(message), ICD_DBUS_PATH);
    states_.push_back(state);
  }

  DBusConnection *connection_;
  std::vector<std::string> states_;
};

using States = std::vector<std::string>;

TEST(IcdStandin, StartsConnectedAndAnswersIpInfo) {
  IcdProcess icd;
  IcdClient client;
  EXPECT_EQ(client.call(ICD_GET_IPINFO_REQ), "127.0.0.1");
  EXPECT_EQ(icd.state(), ICD_STATE_CONNECTED);
  // Already connected: activating announces nothing.
  EXPECT_EQ(client.call(ICD_ACTIVATE_REQ, ICD_ANY_IAP), "");
  // Expecting nothing means asking for one state and letting the full 200 ms run out.
  EXPECT_EQ(client.states(1, milliseconds(200)), States{});
}

TEST(IcdStandin, ActivateConnectsWhenStartedWithoutNetwork) {
  IcdProcess icd({.connected = false});
  IcdClient client;
  EXPECT_EQ(client.call(ICD_GET_IPINFO_REQ), "error:com.sivra.icd.error.not_connected");
  EXPECT_EQ(client.call(ICD_ACTIVATE_REQ, ICD_ANY_IAP), "");
  // The activation reply is empty; the progress shows only in these two signals, in this order.
  EXPECT_EQ(client.states(2), (States{ICD_STATE_CONNECTING, ICD_STATE_CONNECTED}));
  EXPECT_EQ(client.call(ICD_GET_IPINFO_REQ), "127.0.0.1");
}

TEST(IcdStandin, RefusesBadCalls) {
  IcdProcess icd({.connected = false});
  IcdClient client;
  EXPECT_EQ(client.call(ICD_ACTIVATE_REQ, "home-wlan"), "error:" DBUS_ERROR_INVALID_ARGS);
  EXPECT_EQ(client.call(ICD_ACTIVATE_REQ), "error:" DBUS_ERROR_INVALID_ARGS);
  EXPECT_EQ(client.call("connect"), "error:" DBUS_ERROR_UNKNOWN_METHOD);
  // None of the refused calls may start a connection or send a signal.
  EXPECT_EQ(icd.state(), ICD_STATE_IDLE);
  EXPECT_EQ(client.states(1, milliseconds(200)), States{});
}

TEST(IcdStandin, ControlTakesTheNetworkDownAndUp) {
  IcdProcess icd;
  IcdClient client;
  icd.down();
  icd.down();  // already down: nothing more
  EXPECT_EQ(client.states(2), (States{ICD_STATE_DISCONNECTING, ICD_STATE_IDLE}));
  EXPECT_EQ(client.call(ICD_GET_IPINFO_REQ), "error:com.sivra.icd.error.not_connected");
  icd.up();
  // The list is complete from the start, so an extra signal from the second down() would show up
  // here.
  EXPECT_EQ(client.states(4),
            (States{ICD_STATE_DISCONNECTING, ICD_STATE_IDLE, ICD_STATE_CONNECTING, ICD_STATE_CONNECTED}));
  // Sends a signal with this state but leaves the daemon's own state alone, which is still
  // connected below.
  icd.emit("ROAMING");
  EXPECT_EQ(client.states(5).back(), "ROAMING");
  EXPECT_EQ(icd.state(), ICD_STATE_CONNECTED);
}

TEST(IcdStandin, DelayHoldsTheIntermediateState) {
  // The 300 ms delay keeps the daemon in the connecting state long enough for the next calls to
  // see it.
  IcdProcess icd({.connected = false, .connect_delay_ms = 300});
  IcdClient client;
  client.call(ICD_ACTIVATE_REQ, ICD_ANY_IAP);
  EXPECT_EQ(icd.state(), ICD_STATE_CONNECTING);
  EXPECT_EQ(client.call(ICD_GET_IPINFO_REQ), "error:com.sivra.icd.error.not_connected");
  // Going down while connecting ends the attempt: CONNECTED never comes.
  icd.down();
  // Asks for a fourth state that must not come. The 1000 ms wait outlasts the 300 ms delay, so a
  // late CONNECTED would be caught.
  EXPECT_EQ(client.states(4, milliseconds(1000)),
            (States{ICD_STATE_CONNECTING, ICD_STATE_DISCONNECTING, ICD_STATE_IDLE}));
  icd.up();
  EXPECT_EQ(client.states(5), (States{ICD_STATE_CONNECTING, ICD_STATE_DISCONNECTING, ICD_STATE_IDLE,
                                      ICD_STATE_CONNECTING, ICD_STATE_CONNECTED}));
}

TEST(IcdStandin, SecondDaemonCannotOwnTheName) {
  IcdProcess icd;
  const char *argv[] = {icd_program(), nullptr};
  gint status = 0;
  // Returns only when the second process has exited, so that process has to give up by itself, and
  // with a failing exit status.
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char **>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr,
                           nullptr, nullptr, &status, nullptr));
  EXPECT_FALSE(g_spawn_check_wait_status(status, nullptr));
  // The first daemon keeps running and its state is unaffected.
  EXPECT_EQ(icd.state(), ICD_STATE_CONNECTED);
}

}  // namespace
}  // namespace tunelark::test
