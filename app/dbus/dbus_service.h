// The program's own D-Bus service "com.sivra.tunelark" (interface of the same name, any object
// path) on the shared session connection: the now-playing view's buttons, the desktop applet,
// the phone remote and the audio-resource policy's pause drive playback through it. It serves
// only its own connection and the current owners of the applet's and the remote's names; anyone
// else is refused. A call that expects a reply always gets one: its values, an empty return, or
// an error (wrong arguments, refused).
//
// Threads: main thread (the connection is attached to the default main loop).
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

#include "app/renderer/renderer_state.h"

struct AppWidgets;

inline constexpr const char *kServiceName = "com.sivra.tunelark";
inline constexpr const char *kServicePath = "/com/sivra/tunelark";
inline constexpr const char *kServiceInterface = "com.sivra.tunelark";

// Installs the filter on the record's session connection (replacing one installed for another
// record) and starts following the applet's and the remote's owners. The calls kept by
// dbus_service_hold are served first, in their order, as the main loop begins (later ones wait
// behind them). FALSE without record or connection.
gboolean dbus_service_add_filter(AppWidgets *widgets);
// Installs the filter while the record is still being built: each member but "uninstall" is kept,
// in order, until dbus_service_add_filter serves it; "uninstall" is served at once, so that a quit
// asked during start-up is read then. Callers are checked as always. FALSE without record or
// connection.
gboolean dbus_service_hold(AppWidgets *widgets);
// Start-up has failed and will serve nothing: the calls kept by dbus_service_hold that wait for
// an answer get an error (Failed) now, and so does every later member but "uninstall", which is
// still served, so that a note on screen gives way to it. Installs the filter when it is not.
// FALSE without record or connection.
gboolean dbus_service_refuse(AppWidgets *widgets);
// Removes it, with a pending previous/next start; a kept call that waits for an answer gets an
// error. FALSE without record or connection.
gboolean dbus_service_remove_filter(AppWidgets *widgets);

// The filter: serves the members of the interface; leaves other messages to other filters.
DBusHandlerResult dbus_service_message_filter(DBusConnection *connection, DBusMessage *message, void *widgets);
