// Who may call the program's own service: its own connection (the now-playing view's buttons and
// the policy's pause) and whichever connections own the applet's and the remote's names right
// now. The owners are looked up when watching starts and followed through the bus's
// NameOwnerChanged signals; so are the refused callers, until they leave.
//
// Threads: main thread only (the filter that feeds and asks it runs there).
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

#include <cstddef>

// Starts following the peers' names on `connection`: asks the bus for their NameOwnerChanged
// signals, then for their current owners. Blocks for the bus's answers.
void peer_access_watch(DBusConnection *connection);
// Stops following them and forgets the owners.
void peer_access_unwatch(DBusConnection *connection);

// Takes note of a NameOwnerChanged signal from the bus on `connection`; FALSE for any other
// message.
gboolean peer_access_note(DBusConnection *connection, DBusMessage *message);

// Whether a message from `sender` (a unique name) may be served on `connection`.
gboolean peer_access_allowed(DBusConnection *connection, const char *sender);

// TRUE the first time `sender` is refused while it stays connected (its refusal is logged then),
// FALSE after; follows its leaving on `connection` without waiting for the bus.
gboolean peer_access_first_refusal(DBusConnection *connection, const char *sender);
// How many refused peers are remembered (for checks and tests).
size_t peer_access_refused_count();
