// Notices to the desktop applet and the phone remote (library tunelark_app_dbus).
#pragma once

#include <glib.h>

struct DBusConnection;

// "state_changed" with the renderer's state to the applet, then the remote, on `connection`.
// Any thread.
gboolean notify_state_changed_all(DBusConnection *connection);
