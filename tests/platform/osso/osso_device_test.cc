/*
 * Checks that device-state indications reach the callbacks registered on an osso context, whether
 * the test hook raises them or a signal on the session bus does. A test registers `record` with a
 * Received as its user data, raises indications, runs the default GLib main loop and then compares
 * the stored states. Delivery happens only while that loop runs, so settle() or spin_until() has
 * to come before a check on what arrived. Sender plays the other connections on the bus, with or
 * without the daemon's name. A session bus must be reachable, and the daemon's name must be free
 * on it.
 */
#include "platform/osso/osso_device.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/peers/main_loop.h"

namespace {

using tunelark::test::spin_until;

// What one registration received.
struct Received {
  // Copies in order of arrival: the size counts the deliveries and the index picks one of them.
  std::vector<osso_hw_state_t> states;
};

// `data` must be the Received given at registration, and it has to outlive that registration. The
// state is copied, so later checks don't depend on the pointer after the callback returns.
void record(osso_hw_state_t *state, gpointer data) {
  static_cast<Received *>(data)->states.push_back(*state);
}

class OssoDevice : public testing::Test {
 protected:
  // The context is made by the member initializer, before SetUp. A fatal failure here makes gtest
  // skip the test body.
  void SetUp() override { ASSERT_NE(osso_, nullptr); }
  void TearDown() override { osso_deinitialize(osso_); }

  // Runs the main loop until nothing is pending any more, events from the bus included.
  static void settle() {
    // An empty queue is no proof that nothing is coming, since a bus message may still be on its
    // way. Twenty rounds with 5 ms of sleep each give it at least 100 ms.
    for (int round = 0; round < 20; ++round) {
      // FALSE makes the iteration return instead of blocking when no event is ready.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(5000);
    }
  }

  // gtest builds a new fixture for each test, so registrations in one test don't carry over to
  // another through this context.
  osso_context_t *osso_ = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
};

TEST_F(OssoDevice, MaskedAndUnmaskedRegistrationsCoexistEachGettingItsIndications) {
  Received all, masked;
  // The mask leaves out save_unsaved_data, so the first indication below must pass this
  // registration by.
  constexpr osso_hw_state_t memory_and_inactivity = {FALSE, FALSE, TRUE, TRUE};
  ASSERT_EQ(osso_hw_set_event_cb(osso_, nullptr, record, &all), OSSO_OK);
  ASSERT_EQ(osso_hw_set_event_cb(osso_, &memory_and_inactivity, record, &masked), OSSO_OK);

  osso_hw_test_indicate(osso_, OSSO_HW_SAVE_UNSAVED_DATA, TRUE);
  osso_hw_test_indicate(osso_, OSSO_HW_SYSTEM_INACTIVITY, TRUE);
  // Nothing arrives before the main loop runs.
  EXPECT_TRUE(all.states.empty());
  settle();
  ASSERT_EQ(all.states.size(), 2u);
  // Two indications were raised, but only the inactivity one is in the mask. The save flag is
  // still set in that one delivery, because the earlier indication had already changed the state.
  ASSERT_EQ(masked.states.size(), 1u);
  // Each delivery carries the whole current state.
  EXPECT_TRUE(masked.states[0].save_unsaved_data_ind);
  EXPECT_TRUE(masked.states[0].system_inactivity_ind);
  EXPECT_FALSE(masked.states[0].memory_low_ind);

  // Removing the masked one leaves the other.
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, &memory_and_inactivity), OSSO_OK);
  // The mask identifies the registration, so a second removal with the same mask finds nothing.
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, &memory_and_inactivity), OSSO_INVALID);
  osso_hw_test_indicate(osso_, OSSO_HW_MEMORY_LOW, TRUE);
  settle();
  // Low memory is in the removed mask, so a registration that was still alive would show up here
  // as a second entry.
  EXPECT_EQ(masked.states.size(), 1u);
  ASSERT_EQ(all.states.size(), 3u);
  EXPECT_TRUE(all.states[2].memory_low_ind);
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, nullptr), OSSO_OK);

  // Without a registration the hook delivers nothing.
  osso_hw_test_indicate(osso_, OSSO_HW_MEMORY_LOW, FALSE);
  settle();
  EXPECT_EQ(all.states.size(), 3u);
}

// The null mask serves as the key both times, so `second` takes the place of `first` and one
// removal is enough at the end.
TEST_F(OssoDevice, RegisteringTheSameMaskAgainReplacesIt) {
  Received first, second;
  ASSERT_EQ(osso_hw_set_event_cb(osso_, nullptr, record, &first), OSSO_OK);
  ASSERT_EQ(osso_hw_set_event_cb(osso_, nullptr, record, &second), OSSO_OK);
  osso_hw_test_indicate(osso_, OSSO_HW_SHUTDOWN, TRUE);
  settle();
  EXPECT_TRUE(first.states.empty());
  EXPECT_EQ(second.states.size(), 1u);
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, nullptr), OSSO_OK);
}

// Another process on the session bus; `daemon` makes it own the state daemon's name.
class Sender {
 public:
  // A private connection has its own unique name and can be closed without touching the program's.
  // DO_NOT_QUEUE makes the name request fail at once when another connection owns it, which leaves
  // owns_ false.
  explicit Sender(bool daemon) {
    connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
    if (connection_ != nullptr && daemon)
      owns_ = dbus_bus_request_name(connection_, kOssoDeviceStateService, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
              DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
  }
  // libdbus requires a private connection to be closed before its last reference is dropped.
  // Closing also gives up the name, so the end of a Sender's scope plays the daemon leaving.
  ~Sender() {
    if (connection_ == nullptr)
      return;
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  // Passing false also checks that the connection does not own the name, so a stranger can't be
  // the daemon by accident.
  bool ready(bool daemon) const { return connection_ != nullptr && owns_ == daemon; }

  // The signal, well-formed or not; to one connection alone when `to` is given.
  void indicate(const std::vector<std::pair<int, const void *>> &args, const char *to = nullptr) {
    DBusMessage *signal = dbus_message_new_signal("/com/sivra/osso/device_state", kOssoDeviceStateInterface,
                                                  kOssoDeviceStateMember);
    for (auto [type, value] : args)
      dbus_message_append_args(signal, type, value, DBUS_TYPE_INVALID);
    if (to != nullptr)
      dbus_message_set_destination(signal, to);
    dbus_connection_send(connection_, signal, nullptr);
    // Nothing else drives this connection, so the flush is what pushes the signal out before the
    // call returns.
    dbus_connection_flush(connection_);
    dbus_message_unref(signal);
  }

 private:
  DBusConnection *connection_ = nullptr;
  bool owns_ = false;
};

TEST_F(OssoDevice, TheSessionBusSignalDeliversOnTheMainLoopAndIgnoresMalformedOnes) {
  Received got;
  constexpr osso_hw_state_t memory_only = {FALSE, FALSE, TRUE, FALSE};
  ASSERT_EQ(osso_hw_set_event_cb(osso_, &memory_only, record, &got), OSSO_OK);
  const char *unknown = "battery_low";
  const char *memory = "memory_low";
  dbus_bool_t on = TRUE;
  Sender daemon(true);
  ASSERT_TRUE(daemon.ready(true));
  // An unknown name, a missing flag and swapped arguments go out first, and the well-formed signal
  // goes last. The bus keeps the order of one sender, so once the last has arrived the others have
  // been dealt with, and a count of exactly one shows that they were dropped.
  daemon.indicate({{DBUS_TYPE_STRING, &unknown}, {DBUS_TYPE_BOOLEAN, &on}});
  daemon.indicate({{DBUS_TYPE_STRING, &memory}});
  daemon.indicate({{DBUS_TYPE_BOOLEAN, &on}, {DBUS_TYPE_STRING, &memory}});
  daemon.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}});
  ASSERT_TRUE(spin_until([&] { return !got.states.empty(); }));
  settle();
  ASSERT_EQ(got.states.size(), 1u);
  EXPECT_TRUE(got.states[0].memory_low_ind);
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, &memory_only), OSSO_OK);
}

// Only the connection owning the daemon's name speaks for the device: another connection's
// signal, broadcast or sent to the program alone, changes nothing, before the daemon is there
// and while it is; a daemon that comes back under a new connection is followed.
TEST_F(OssoDevice, SignalsFromAnyoneButTheDaemonAreIgnored) {
  Received got;
  ASSERT_EQ(osso_hw_set_event_cb(osso_, nullptr, record, &got), OSSO_OK);
  const char *memory = "memory_low";
  dbus_bool_t on = TRUE;
  // The unique name addresses the program's connection directly, which a signal can do without any
  // match rule.
  const char *program = dbus_bus_get_unique_name(osso_get_dbus_connection(osso_));
  Sender stranger(false);
  ASSERT_TRUE(stranger.ready(false));
  stranger.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}});
  stranger.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}}, program);
  {
    Sender daemon(true);
    ASSERT_TRUE(daemon.ready(true));
    stranger.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}});
    stranger.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}}, program);
    settle();
    // Four signals from the stranger are out by now, two before the daemon took its name and two
    // after.
    EXPECT_TRUE(got.states.empty());
    daemon.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}});
    ASSERT_TRUE(spin_until([&] { return got.states.size() == 1; }));
  }
  // The daemon left; a new one takes its name.
  settle();
  stranger.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &on}}, program);
  Sender again(true);
  ASSERT_TRUE(again.ready(true));
  dbus_bool_t off = FALSE;
  // The strangers' signals all carry TRUE, so a cleared flag in the second state shows that it
  // came from the new daemon.
  again.indicate({{DBUS_TYPE_STRING, &memory}, {DBUS_TYPE_BOOLEAN, &off}});
  ASSERT_TRUE(spin_until([&] { return got.states.size() == 2; }));
  settle();
  EXPECT_EQ(got.states.size(), 2u);
  EXPECT_FALSE(got.states[1].memory_low_ind);
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, nullptr), OSSO_OK);
}

TEST_F(OssoDevice, MissingContextOrCallbackIsRefusedAndPausesAreCounted) {
  EXPECT_EQ(osso_hw_set_event_cb(nullptr, nullptr, record, nullptr), OSSO_INVALID);
  EXPECT_EQ(osso_hw_set_event_cb(osso_, nullptr, nullptr, nullptr), OSSO_INVALID);
  EXPECT_EQ(osso_hw_unset_event_cb(nullptr, nullptr), OSSO_INVALID);
  // Nothing is registered in this test, so there is nothing to remove.
  EXPECT_EQ(osso_hw_unset_event_cb(osso_, nullptr), OSSO_INVALID);
  // The count takes no context, so the test compares with the value found here instead of assuming
  // zero. The refused pause must not count: one success gives before + 1.
  guint before = osso_display_blanking_pause_count();
  EXPECT_EQ(osso_display_blanking_pause(nullptr), OSSO_INVALID);
  EXPECT_EQ(osso_display_blanking_pause(osso_), OSSO_OK);
  EXPECT_EQ(osso_display_blanking_pause_count(), before + 1);
}

}  // namespace
