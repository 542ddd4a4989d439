// Who may call the program's own service: its own connection (the now-playing view's buttons and
// the policy's pause) and whichever connections own the applet's and the remote's names right
// now. The owners are looked up when watching starts and followed through the bus's
// NameOwnerChanged signals.
//
// Threads: main thread only (the filter that feeds and asks it runs there).
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

// Starts following the peers' names on `connection`: asks the bus for their NameOwnerChanged
// signals, then for their current owners. Blocks for the bus's answers.
void peer_access_watch(DBusConnection *connection);
// Stops following them and forgets the owners.
void peer_access_unwatch(DBusConnection *connection);

// Takes note of a NameOwnerChanged signal from the bus; FALSE for any other message.
gboolean peer_access_note(DBusMessage *message);

// Whether a message from `sender` (a unique name) may be served on `connection`.
gboolean peer_access_allowed(DBusConnection *connection, const char *sender);
