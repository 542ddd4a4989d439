// The two shared bus connections of the record.
#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus.h>

#include "app/core/app_record.h"
#include "app/program/program.h"

namespace {

DBusConnection *open_bus(DBusBusType type) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection *connection = dbus_bus_get(type, &error);
  if (connection == nullptr || dbus_error_is_set(&error)) {
    dbus_error_free(&error);
    if (connection != nullptr)
      dbus_connection_unref(connection);
    return nullptr;
  }
  dbus_connection_setup_with_g_main(connection, nullptr);
  return connection;
}

}  // namespace

gboolean dbus_connections_open(AppWidgets *app) {
  if (app == nullptr)
    return FALSE;
  // Each alone: the own service and the peers live on the session bus whatever the system bus does.
  app->system_bus = open_bus(DBUS_BUS_SYSTEM);
  app->session_bus = open_bus(DBUS_BUS_SESSION);
  return app->system_bus != nullptr && app->session_bus != nullptr;
}

void dbus_connections_close(AppWidgets *app) {
  if (app == nullptr)
    return;
  for (DBusConnection **bus : {&app->system_bus, &app->session_bus}) {
    if (*bus != nullptr)
      dbus_connection_unref(*bus);
    *bus = nullptr;
  }
}
