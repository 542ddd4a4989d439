/*
 * Asks the bus driver GetNameOwner in one blocking round trip and folds every failure (no memory
 * for the call, no answer, an error reply, a reply without a string) into the empty string.
 */
#include "platform/osso/bus_names.h"

std::string osso_bus_name_owner(DBusConnection *connection, const char *name) {
  DBusMessage *call =
      dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "GetNameOwner");
  if (call == nullptr)
    return {};
  dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, DBUS_TIMEOUT_USE_DEFAULT, &error);
  dbus_message_unref(call);
  std::string owner;
  const char *unique = nullptr;
  // The string points into the reply, so it is copied before the reply is released below.
  if (reply != nullptr && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID))
    owner = unique;
  if (reply != nullptr)
    dbus_message_unref(reply);
  dbus_error_free(&error);  // no owner: the usual NameHasNoOwner
  return owner;
}
