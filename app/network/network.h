// Connectivity: the platform's connectivity daemon on the system bus. At start the program asks
// whether a connection exists and requests one if not; a connection coming up signs the member
// in, one going down signs out. Main thread unless said otherwise.
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

struct AppWidgets;

// Makes the application mutex, listens to the daemon, signs in (from the main loop) when a
// connection exists or requests one, and watches the proxy settings. FALSE for a NULL record or
// when the mutex cannot be made.
gboolean network_start(AppWidgets *widgets);
// Signs out while a service client exists, stops listening and watching, frees `app_mutex`
// (tear-down). NULL does nothing.
void network_stop(GMutex *app_mutex);

// A new application mutex; the record is published for the service-root functions.
GMutex *app_mutex_new(AppWidgets *widgets);

// "activate" with any access point, sent without waiting; FALSE without a system bus.
gboolean icd_activate(AppWidgets *widgets);
// TRUE when "get_ipinfo" answers with a value (blocks for the reply).
gboolean icd_get_ipinfo(AppWidgets *widgets);
// Adds the status filter and the match rules on the system bus; icd_unlisten removes them.
void icd_listen(AppWidgets *widgets);
void icd_unlisten(AppWidgets *widgets);
// Handles the daemon's "status_changed" (only from the daemon's current owner).
DBusHandlerResult icd_status_filter(DBusConnection *connection, DBusMessage *message, void *widgets);

// Main-loop idles run once each: sign in, sign out.
gboolean network_connected_idle(gpointer widgets);
gboolean network_disconnected_idle(gpointer widgets);
// The start-up sign-in under the GDK lock; the sign-out when a service client exists.
void network_set_connected(AppWidgets *widgets);
void network_set_disconnected(AppWidgets *widgets);
