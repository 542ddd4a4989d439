// Who owns a well-known bus name, for code that takes messages only from a name's owner.
#pragma once

#include <dbus/dbus.h>

#include <string>

// The unique name that owns `name` on `connection`'s bus now; "" when nobody does or the bus
// does not answer. Blocks for the bus's answer: main thread, at start.
std::string osso_bus_name_owner(DBusConnection *connection, const char *name);
