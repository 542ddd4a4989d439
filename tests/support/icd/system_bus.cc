/*
 * Starts one dbus-daemon for the whole test program, learns its address from its standard output
 * and hands out private connections to it. The constructor returns only once the address is known
 * and exported, so connect() can rely on it.
 */
#include "tests/support/icd/system_bus.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "tests/support/ends_with_test.h"

namespace tunelark::test {

const PrivateSystemBus &PrivateSystemBus::get() {
  // Built on the first call and destroyed at program exit; if the constructor throws, the next
  // call tries again.
  static PrivateSystemBus bus;
  return bus;
}

PrivateSystemBus::PrivateSystemBus() {
  // With --nofork the spawned pid stays the daemon's own, so the signal and the wait reach it.
  // Descriptor 1 is the pipe read below.
  const char *argv[] = {"dbus-daemon", "--nofork", "--config-file=" TUNELARK_SYSTEM_BUS_CONF, "--print-address=1",
                        nullptr};
  GPid pid = 0;
  gint out = -1;
  GError *error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char **>(argv), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                end_with_test, test_process(), &pid, nullptr, &out, nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start dbus-daemon: " + message);
  }
  pid_ = pid;
  // The daemon prints its address as one line once it listens.
  std::string line;
  char c;
  // Also ends when the daemon exits without printing, since the pipe then reports its end; the
  // line stays empty in that case.
  while (read(out, &c, 1) == 1 && c != '\n')
    line += c;
  close(out);
  if (line.empty()) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("dbus-daemon printed no address");
  }
  address_ = line;
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSystemBus::~PrivateSystemBus() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

DBusConnection *PrivateSystemBus::connect() const {
  DBusError error;
  dbus_error_init(&error);
  // A private connection may be closed by its owner, unlike libdbus's shared ones. It has to be
  // registered with the bus before it can send other messages.
  DBusConnection *connection = dbus_connection_open_private(address_.c_str(), &error);
  if (connection == nullptr || !dbus_bus_register(connection, &error)) {
    std::string message = error.message != nullptr ? error.message : "unknown error";
    dbus_error_free(&error);
    if (connection != nullptr)
      close_connection(connection);
    throw std::runtime_error("cannot connect to the private system bus: " + message);
  }
  // Keeps libdbus from ending the test process when the bus disconnects.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  return connection;
}

void close_connection(DBusConnection *connection) {
  // libdbus requires a private connection to be closed before its last reference is dropped.
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
}

}  // namespace tunelark::test
