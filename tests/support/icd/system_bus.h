#pragma once
// A private message bus standing in for the system bus.

#include <dbus/dbus.h>
#include <sys/types.h>

#include <string>

namespace tunelark::test {

// dbus-daemon with the stand-in's system-bus configuration. One per test program: libdbus keeps
// its shared system-bus connection for the whole process, so the bus must outlive every test.
class PrivateSystemBus {
 public:
  // Starts the bus on first use and points DBUS_SYSTEM_BUS_ADDRESS at it (for this process and
  // the programs it starts). Throws std::runtime_error when the bus does not start.
  static const PrivateSystemBus &get();

  const std::string &address() const { return address_; }

  // A new private connection to the bus, registered, that survives the bus going away; the
  // caller closes and unrefs it (close_connection).
  DBusConnection *connect() const;

  ~PrivateSystemBus();

 private:
  PrivateSystemBus();
  pid_t pid_ = 0;
  std::string address_;
};

// Closes and releases a connection made by connect().
void close_connection(DBusConnection *connection);

}  // namespace tunelark::test
