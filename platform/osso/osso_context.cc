/*
 * Sets the context up as a chain: check the arguments, get the connection, take the name, attach
 * to the main loop, and only then allocate the record. A failed step gives back what the earlier
 * ones took, so a non-NULL context has all its fields set. Teardown releases the name first, while
 * the connection reference is still held.
 */
#include "platform/osso/osso_context.h"

#include <dbus/dbus-glib-lowlevel.h>

namespace {

constexpr char bus_name_prefix[] = "com.sivra.";

// Owns `name` on `connection` outright: queueing behind another owner would leave the program
// without its service while it believes it has one.
bool own_name(DBusConnection *connection, const char *name) {
  DBusError error;
  dbus_error_init(&error);
  int result = dbus_bus_request_name(connection, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
  // The connection is shared by the whole program, so a name it already holds is reported as
  // ALREADY_OWNER; that counts as success.
  bool owned = result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || result == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
  if (dbus_error_is_set(&error)) {
    owned = false;
    dbus_error_free(&error);
  }
  return owned;
}

}  // namespace

osso_context_t *osso_initialize(const gchar *application, const gchar *version, gboolean, GMainContext *context) {
  if (application == nullptr || *application == '\0' || version == nullptr) {
    g_warning("Platform context: no application name");
    return nullptr;
  }
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *connection = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (connection == nullptr) {
    g_warning("Platform context: no session bus");
    dbus_error_free(&error);
    return nullptr;
  }
  gchar *bus_name = g_strconcat(bus_name_prefix, application, nullptr);
  if (!own_name(connection, bus_name)) {
    g_warning("Platform context: the bus name %s is taken", bus_name);
    g_free(bus_name);
    // Only the reference is dropped: libdbus forbids closing a shared connection.
    dbus_connection_unref(connection);
    return nullptr;
  }
  dbus_connection_setup_with_g_main(connection, context);
  auto *osso = g_new0(osso_context_t, 1);
  osso->application = g_strdup(application);
  osso->version = g_strdup(version);
  // The context takes over this string; osso_deinitialize frees it.
  osso->bus_name = bus_name;
  osso->connection = connection;
  return osso;
}

void osso_deinitialize(osso_context_t *osso) {
  if (osso == nullptr)
    return;
  // Releasing a name needs an answer from the bus, which drops a disconnected client's names by
  // itself.
  if (dbus_connection_get_is_connected(osso->connection)) {
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_release_name(osso->connection, osso->bus_name, &error);
    dbus_error_free(&error);
  }
  dbus_connection_unref(osso->connection);
  g_free(osso->application);
  g_free(osso->version);
  g_free(osso->bus_name);
  g_free(osso);
}

DBusConnection *osso_get_dbus_connection(osso_context_t *osso) { return osso != nullptr ? osso->connection : nullptr; }
