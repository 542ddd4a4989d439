/*
 * A BusCall and its arguments become a libdbus message, which bus_call_send queues on the
 * connection before dropping its own reference. No reply is awaited. Success therefore means that
 * libdbus accepted the message, not that the receiver acted on it.
 */
#include "app/dbus/bus_call.h"

DBusMessage *bus_call_new(const BusCall &call, std::initializer_list<BusArg> args) {
  if (call.service == nullptr || call.path == nullptr)
    return nullptr;
  DBusMessage *message = dbus_message_new_method_call(call.service, call.path, call.interface, call.member);
  if (message == nullptr)
    return nullptr;
  dbus_message_set_no_reply(message, call.no_reply);
  dbus_message_set_auto_start(message, call.auto_start);
  DBusMessageIter iter;
  dbus_message_iter_init_append(message, &iter);
  for (const BusArg &arg : args) {
    // libdbus accepts only 0 or 1 as a boolean, so a number such as 5 becomes 1.
    dbus_bool_t flag = arg.number != 0;
    // Appending takes the address of the value, so a string is passed as a pointer to its char
    // pointer.
    const void *value = arg.type == DBUS_TYPE_STRING    ? static_cast<const void *>(&arg.text)
                        : arg.type == DBUS_TYPE_BOOLEAN ? static_cast<const void *>(&flag)
                                                        : static_cast<const void *>(&arg.number);
    // libdbus ends the program on a text that is not UTF-8: refuse the call instead.
    bool usable = arg.type != DBUS_TYPE_STRING || g_utf8_validate(arg.text, -1, nullptr);
    if (!usable || !dbus_message_iter_append_basic(&iter, arg.type, value)) {
      dbus_message_unref(message);
      return nullptr;
    }
  }
  return message;
}

gboolean bus_call_send(DBusConnection *connection, const BusCall &call, std::initializer_list<BusArg> args) {
  if (connection == nullptr)
    return FALSE;
  DBusMessage *message = bus_call_new(call, args);
  if (message == nullptr)
    return FALSE;
  gboolean sent = dbus_connection_send(connection, message, nullptr);
  // Flushing blocks until the outgoing queue is written.
  if (sent && call.flush)
    dbus_connection_flush(connection);
  dbus_message_unref(message);
  return sent;
}
