/*
 * Starts a private dbus-daemon, reads its address from its standard output and exports that
 * address to this process. The destructor ends and reaps the daemon. Environment changes for
 * activated services go to the daemon as a D-Bus call over a short-lived connection to the stored
 * address.
 */
#include "tests/support/peers/activation_bus.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/ends_with_test.h"

namespace tunelark::test {

ActivationBus::ActivationBus() {
  const gchar *argv[] = {"dbus-daemon", "--nofork", "--print-address", "--config-file=" TUNELARK_TEST_BUS_CONFIG,
                         nullptr};
  gint out = -1;
  GError *error = nullptr;
  // DO_NOT_REAP_CHILD keeps the child waitable, which the destructor's waitpid relies on.
  if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar **>(argv), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                end_with_test, test_process(), &pid_, nullptr, &out, nullptr, &error)) {
    ADD_FAILURE() << "cannot start dbus-daemon: " << error->message;
    g_error_free(error);
    return;
  }
  // The daemon prints its address and a newline once it listens.
  char c;
  // One byte at a time stops the read exactly at the newline. If the daemon exits early, the end
  // of the pipe ends the loop too.
  while (read(out, &c, 1) == 1 && c != '\n')
    address_ += c;
  close(out);
  EXPECT_FALSE(address_.empty());
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

ActivationBus::~ActivationBus() {
  // The pid stays 0 when the spawn failed, and kill with 0 would signal this whole process group.
  if (pid_ == 0)
    return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  g_spawn_close_pid(pid_);
}

bool ActivationBus::set_activation_env(const std::string &name, const std::string &value) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection may be closed here; libdbus forbids closing a shared one.
  DBusConnection *connection = dbus_connection_open_private(address_.c_str(), &error);
  bool set = false;
  // The bus accepts no other call from a connection that has not registered.
  if (connection != nullptr && dbus_bus_register(connection, &error)) {
    DBusMessage *call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                     "UpdateActivationEnvironment");
    DBusMessageIter iter, dict, entry;
    dbus_message_iter_init_append(call, &iter);
    // The call takes a dictionary of strings, built as an array of "{ss}" entries; containers
    // close innermost first.
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{ss}", &dict);
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char *key = name.c_str(), *text = value.c_str();
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &text);
    dbus_message_iter_close_container(&dict, &entry);
    dbus_message_iter_close_container(&iter, &dict);
    // An error answer also yields null, so the result is true only if the bus accepted the change.
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, 5000, &error);
    set = reply != nullptr;
    if (reply != nullptr)
      dbus_message_unref(reply);
    dbus_message_unref(call);
  }
  dbus_error_free(&error);
  if (connection != nullptr) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  return set;
}

}  // namespace tunelark::test
