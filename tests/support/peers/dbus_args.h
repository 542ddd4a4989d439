// Message arguments in tests: values to send, and received arguments as short texts.
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tunelark::test {

// A value to send: string, int32, boolean or double.
using DbusArg = std::variant<std::string, int32_t, bool, double>;

// Appends the arguments to a message; false when one could not be appended.
bool append_args(DBusMessage *message, const std::vector<DbusArg> &args);

// The arguments of a message as texts with their type: "s:playing", "i:3", "b:true",
// "d:0.250000", a string list "as:[a, b]"; a type this list does not know is "?:<type code>".
std::vector<std::string> describe_args(DBusMessage *message);

}  // namespace tunelark::test
