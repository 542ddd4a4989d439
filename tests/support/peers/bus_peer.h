// Another program on the session bus, for tests: a private connection with a thread of its own
// that records every method call and watched signal it receives, answers calls that want an
// answer, may own names, and calls other services.
#pragma once

#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/peers/dbus_args.h"

namespace tunelark::test {

// A message as received, its arguments as describe_args writes them.
struct DbusMessage {
  int type = 0;  // DBUS_MESSAGE_TYPE_METHOD_CALL or _SIGNAL
  std::string sender, destination, path, interface, member;
  std::vector<std::string> args;
  bool no_reply = false;
  bool auto_start = false;
};

// The outcome of a method call: the reply's arguments, or the error's name. Read the fields only
// once `done` holds.
struct DbusReply {
  std::atomic<bool> done{false};
  std::string error;  // empty for a method return
  std::vector<std::string> args;
};

// What the peer does with a method call it received: return true after answering it itself
// (or deciding not to); false lets the peer send an empty answer when one is wanted.
using DbusCallHandler = std::function<bool(DBusConnection *connection, DBusMessage *call)>;

class BusPeer {
 public:
  // Connects to `bus`; owns `name` unless it is empty (a failed claim fails the test).
  explicit BusPeer(const std::string &name = {}, DBusBusType bus = DBUS_BUS_SESSION);
  virtual ~BusPeer();
  BusPeer(const BusPeer &) = delete;
  BusPeer &operator=(const BusPeer &) = delete;

  const std::string &unique_name() const { return unique_name_; }
  DBusConnection *connection() const { return connection_; }

  // Claims a name outright (no queueing), or gives it up; true on success.
  bool own(const std::string &name);
  bool release(const std::string &name);

  // Also records signals of this interface (from anyone).
  void watch_signals(const std::string &interface);

  // Handles method calls before the peer's default (record, answer when wanted).
  void set_handler(DbusCallHandler handler);

  // Everything received, in order; and just the method calls with this member.
  std::vector<DbusMessage> received() const;
  std::vector<DbusMessage> received(const std::string &member) const;
  void clear();
  // Blocks (without running any main loop) until `count` messages were received.
  bool wait_for(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Sends a method call from a thread of its own; the reply is filled in when the answer comes
  // or the call fails. With `no_reply` no answer is asked for and the reply is done at once.
  std::shared_ptr<const DbusReply> call(const std::string &destination, const std::string &path,
                                        const std::string &interface, const std::string &member,
                                        const std::vector<DbusArg> &args = {}, bool no_reply = false,
                                        int timeout_ms = 5000);

 protected:
  // Stops receiving and waits for the calls under way; a subclass whose handler uses its own
  // fields calls it first in its destructor. Idempotent.
  void stop();

 private:
  static DBusHandlerResult filter(DBusConnection *connection, DBusMessage *message, void *data);
  void run();

  DBusConnection *connection_ = nullptr;
  std::string unique_name_;
  mutable std::mutex mutex_;  // guards received_, handler_, stopping_ and callers_
  mutable std::condition_variable changed_;
  std::vector<DbusMessage> received_;
  DbusCallHandler handler_;
  bool stopping_ = false;  // guarded by mutex_
  std::thread thread_;
  std::vector<std::thread> callers_;
};

// The arguments of each signal of `member` that `peer` received, joined by blanks.
std::vector<std::string> signal_texts(const BusPeer &peer, const std::string &member);

}  // namespace tunelark::test
