/*
 * Checks that a context takes the program's name on the session bus, answers through the shared
 * connection and gives the name up again. A second connection, the BusPeer, asks the bus who owns
 * the name, so the result does not rest on the context's own word.
 */
#include "platform/osso/osso_context.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/peers/bus_peer.h"
#include "tests/support/peers/main_loop.h"
#include "tests/support/peers/peer_names.h"
#include "tests/support/warning_counter.h"

namespace {

using namespace tunelark::test;

std::string name_owner(BusPeer &peer, const char *name) {
  auto reply = peer.call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetNameOwner", {std::string(name)});
  EXPECT_TRUE(spin_until([&] { return reply->done.load(); }, kCallDoneMs));
  // Arguments carry a type prefix, so "s::1.5" becomes ":1.5". An error reply, as for a name
  // without owner, gives "".
  return reply->error.empty() && !reply->args.empty() ? reply->args[0].substr(2) : "";
}

// Answers "ping" on the connection it is installed on.
DBusHandlerResult answer_ping(DBusConnection *connection, DBusMessage *message, void *) {
  if (!dbus_message_is_method_call(message, program_service.interface, "ping"))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  DBusMessage *reply = dbus_message_new_method_return(message);
  const char *pong = "pong";
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &pong, DBUS_TYPE_INVALID);
  dbus_connection_send(connection, reply, nullptr);
  dbus_message_unref(reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

TEST(OssoContext, OwnsTheProgramsNameOnTheSharedSessionConnection) {
  osso_context_t *osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
  ASSERT_NE(osso, nullptr);
  // Returns the process-wide connection with a reference of its own, released at the end of the
  // test. Equal pointers show that the context did not open a private one.
  DBusConnection *shared = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
  EXPECT_EQ(osso_get_dbus_connection(osso), shared);
  BusPeer peer;
  EXPECT_EQ(name_owner(peer, program_service.name), dbus_bus_get_unique_name(shared));

  // A call to the name reaches the shared connection, whose answer goes back to the caller.
  dbus_connection_add_filter(shared, answer_ping, nullptr, nullptr);
  auto reply = peer.call(program_service.name, program_service.path, program_service.interface, "ping");
  ASSERT_TRUE(spin_until([&] { return reply->done.load(); }, kCallDoneMs));
  EXPECT_EQ(reply->error, "");
  EXPECT_EQ(reply->args, std::vector<std::string>{"s:pong"});
  dbus_connection_remove_filter(shared, answer_ping, nullptr);

  osso_deinitialize(osso);
  // The shared connection is still open here, so the name was released by the call and not by a
  // disconnect.
  EXPECT_EQ(name_owner(peer, program_service.name), "");
  // The name can be had again once given up.
  osso = osso_initialize("tunelark", "3.3.14", FALSE, nullptr);
  EXPECT_NE(osso, nullptr);
  osso_deinitialize(osso);
  dbus_connection_unref(shared);
}

TEST(OssoContext, ANameHeldElsewhereGivesNoContextAndOneLogLine) {
  // Takes the name first, so the context cannot have it; the last check shows the peer still owns
  // it.
  BusPeer other(program_service.name);
  WarningCounter warnings;
  EXPECT_EQ(osso_initialize("tunelark", "3.3.14", FALSE, nullptr), nullptr);
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_EQ(name_owner(other, program_service.name), other.unique_name());
}

TEST(OssoContext, MissingContextOrNameIsHarmless) {
  WarningCounter warnings;
  EXPECT_EQ(osso_initialize(nullptr, "3.3.14", FALSE, nullptr), nullptr);
  EXPECT_EQ(osso_initialize("", "3.3.14", FALSE, nullptr), nullptr);
  // Read before the two null-context calls below, so both warnings come from the missing and the
  // empty name.
  EXPECT_EQ(warnings.count(), 2);
  EXPECT_EQ(osso_get_dbus_connection(nullptr), nullptr);
  osso_deinitialize(nullptr);
}

}  // namespace
