// The phone remote as the bus starts it on demand: owns its name and appends one line per call
// it receives ("member arg arg ...", arguments as BusPeer writes them) to the file named by
// TUNELARK_FAKE_REMOTE_LOG in the bus's activation environment. Ends when the bus goes away or
// after two minutes.
#include <dbus/dbus.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/peers/dbus_args.h"
#include "tests/support/peers/peer_names.h"

namespace {

DBusHandlerResult record(DBusConnection *connection, DBusMessage *message, void *data) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  std::string line = dbus_message_get_member(message);
  for (const std::string &arg : tunelark::test::describe_args(message))
    line += " " + arg;
  if (auto *log = static_cast<std::FILE *>(data)) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fflush(log);
  }
  if (!dbus_message_get_no_reply(message)) {
    DBusMessage *reply = dbus_message_new_method_return(message);
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
  }
  return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace

int main() {
  const char *log_path = std::getenv("TUNELARK_FAKE_REMOTE_LOG");
  std::FILE *log = log_path != nullptr ? std::fopen(log_path, "a") : nullptr;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *connection = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (connection == nullptr)
    return 1;
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  dbus_connection_add_filter(connection, record, log, nullptr);
  if (dbus_bus_request_name(connection, tunelark::test::remote_service.name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
      DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    return 1;
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < end && dbus_connection_read_write_dispatch(connection, 500)) {
  }
  if (log != nullptr)
    std::fclose(log);
  dbus_connection_unref(connection);
  return 0;
}
