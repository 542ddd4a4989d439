// Another program on the session bus, for tests: a private connection with a thread of its own
// that records every method call and watched signal it receives, answers calls that want an
// answer, may own names, and calls other services.
//
// Threads: the peer's thread owns the connection. It runs a GLib main context of the peer's own
// (dbus-glib watches and time-outs), reads, dispatches, runs the handler and sends; every other
// thread hands its work to it. A thread that blocked in libdbus on a connection that another
// thread keeps reading could wait far past its own time-out (docs/test-support.md).
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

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

// A call's time-out unless told otherwise (libdbus's own default): by then it is done, answered
// or with NoReply. It only guards against an answer that never comes (a whole program starting
// under the sanitizers on a loaded machine may take many seconds to serve its first call), and
// like the peer's other delays it is counted by a HangGuard (tests/ui/harness/hang_guard.h).
inline constexpr int kCallTimeoutMs = 25000;
// How long a test waits for a call to be done one way or the other: the call's time-out, and
// room for a loaded machine to deliver the NoReply.
inline constexpr int kCallDoneMs = kCallTimeoutMs + 15000;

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

// What the peer does with a method call it received, on the peer's thread: return true after
// answering it itself (or deciding not to); false lets the peer send an empty answer when one is
// wanted.
using DbusCallHandler = std::function<bool(DBusConnection *connection, DBusMessage *call)>;

class BusPeer {
 public:
  // Connects to `bus`; owns `name` unless it is empty (a failed claim fails the test).
  explicit BusPeer(const std::string &name = {}, DBusBusType bus = DBUS_BUS_SESSION);
  virtual ~BusPeer();
  BusPeer(const BusPeer &) = delete;
  BusPeer &operator=(const BusPeer &) = delete;

  const std::string &unique_name() const { return unique_name_; }

  // Claims a name outright (no queueing), or gives it up; true on success. Returns when the bus
  // has answered.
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
  // Blocks (without running any main loop) until `count` messages were received; `timeout` is a
  // guard against hangs, which a loaded machine stretches (tests/ui/harness/hang_guard.h).
  bool wait_for(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Sends `message` as it stands and returns once it is written (the caller keeps its reference).
  void send(DBusMessage *message);
  // Sends `message` after `delay` (counted by a HangGuard), unless the peer stops first; takes the
  // caller's reference.
  void send_later(DBusMessage *message, std::chrono::milliseconds delay);

  // Sends a method call; the reply is filled in when the answer comes or the call fails, at the
  // latest when `timeout_ms` have passed (NoReply). With `no_reply` no answer is asked for and
  // the reply is done once the call is written.
  std::shared_ptr<const DbusReply> call(const std::string &destination, const std::string &path,
                                        const std::string &interface, const std::string &member,
                                        const std::vector<DbusArg> &args = {}, bool no_reply = false,
                                        int timeout_ms = kCallTimeoutMs);

 protected:
  // Ends the peer's thread; nothing is received or sent after it. A subclass whose handler uses
  // its own fields calls it first in its destructor. Idempotent; the thread that made the peer.
  void stop();

 private:
  static DBusHandlerResult filter(DBusConnection *connection, DBusMessage *message, void *data);
  static void answered(DBusPendingCall *pending, void *data);
  void run();
  // Runs `job` on the peer's thread (at once when called there or when the thread does not run)
  // and returns when it has run.
  void run_on_thread(const std::function<void()> &job);
  // Runs `job` on the peer's thread once `delay` has run out on a HangGuard, unless `moot` holds
  // first (then nothing runs) or the peer stops. Any thread.
  void run_after(std::chrono::milliseconds delay, std::function<void()> job, std::function<bool()> moot = {});

  DBusConnection *connection_ = nullptr;
  std::string unique_name_;
  GMainContext *context_ = nullptr;  // the peer's thread's; the connection's watches live here
  mutable std::mutex mutex_;         // guards received_ and handler_
  mutable std::condition_variable changed_;
  std::vector<DbusMessage> received_;
  DbusCallHandler handler_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // iterates context_ from the constructor until stop()
};

// The arguments of each signal of `member` that `peer` received, joined by blanks.
std::vector<std::string> signal_texts(const BusPeer &peer, const std::string &member);

}  // namespace tunelark::test
