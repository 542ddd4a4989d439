/*
 * Subscribes to one interface's signals when constructed, then turns queued bus messages into
 * texts on request. Only signals sent after construction are seen, so a watch must exist before
 * the action it observes. Without a bus the constructor fails the test and next() returns none at
 * once.
 */
#include "tests/support/app/signal_watch.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

namespace tunelark::test {

SignalWatch::SignalWatch(const char *interface) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection is not shared with other users of libdbus in the process, so closing it
  // in the destructor cuts off nobody else.
  connection_ = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (connection_ == nullptr) {
    ADD_FAILURE() << "no session bus: " << (error.message != nullptr ? error.message : "");
    dbus_error_free(&error);
    return;
  }
  // libdbus would otherwise call _exit when the bus goes away, ending the whole test program.
  dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  rule_ = std::string("type='signal',interface='") + interface + "'";
  // Passing an error makes this call wait for the bus's reply, so the rule is in force when the
  // constructor returns.
  dbus_bus_add_match(connection_, rule_.c_str(), &error);
  if (dbus_error_is_set(&error)) {
    ADD_FAILURE() << "match rule refused: " << error.message;
    dbus_error_free(&error);
  }
}

SignalWatch::~SignalWatch() {
  if (connection_ != nullptr) {
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

std::optional<BusSignal> SignalWatch::next(std::chrono::milliseconds timeout) {
  if (connection_ == nullptr) {
    return std::nullopt;
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The queue is emptied before reading the socket, since one read can bring in several
    // messages.
    while (DBusMessage *message = dbus_connection_pop_message(connection_)) {
      // The bus sends NameAcquired to a new connection whatever its match rules, so it is skipped.
      if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL || rule_.empty() ||
          dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameAcquired")) {
        dbus_message_unref(message);
        continue;
      }
      BusSignal signal{dbus_message_get_member(message), {}};
      DBusMessageIter args;
      for (bool more = dbus_message_iter_init(message, &args); more; more = dbus_message_iter_next(&args)) {
        int type = dbus_message_iter_get_arg_type(&args);
        if (type == DBUS_TYPE_STRING) {
          const char *text = nullptr;
          dbus_message_iter_get_basic(&args, &text);
          // The text belongs to the message, so it is copied before the unref below.
          signal.args.emplace_back(text);
        } else if (type == DBUS_TYPE_INT32) {
          dbus_int32_t number = 0;
          dbus_message_iter_get_basic(&args, &number);
          signal.args.push_back(std::to_string(number));
        } else if (type == DBUS_TYPE_BOOLEAN) {
          dbus_bool_t flag = 0;
          dbus_message_iter_get_basic(&args, &flag);
          signal.args.push_back(flag ? "true" : "false");
        } else {
          signal.args.push_back("?");
        }
      }
      dbus_message_unref(message);
      return signal;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !dbus_connection_read_write(connection_, static_cast<int>(left.count()))) {
      return std::nullopt;
    }
  }
}

std::vector<BusSignal> SignalWatch::drain(std::chrono::milliseconds quiet) {
  std::vector<BusSignal> signals;
  // The wait starts afresh after each signal: with 300 ms, signals at 0, 200 and 450 ms are all
  // taken, and the drain ends near 750 ms.
  while (auto signal = next(quiet)) {
    signals.push_back(std::move(*signal));
  }
  return signals;
}

}  // namespace tunelark::test
