/*
 * Runs a bus connection on a thread that iterates its own GLib context. Public methods post their
 * work to that thread and wait, while incoming messages pass through the filter, which records
 * them, wakes waiters and then lets the handler or a default answer respond. Outgoing calls share
 * a reply object with the caller; the peer's thread fills it from the answer or from a timer,
 * whichever comes first. The mutex covers only the record and the handler.
 */
#include "tests/support/peers/bus_peer.h"

#include <dbus/dbus-glib-lowlevel.h>
#include <gtest/gtest.h>

#include "tests/ui/harness/hang_guard.h"

namespace tunelark::test {

namespace {

// libdbus returns null for a header field that a message lacks, and a std::string must not be
// built from null.
std::string text_or_empty(const char *text) {
  return text != nullptr ? text : "";
}

// The outcome of a call from its answer (a return or an error; NULL when there is none).
void fill_reply(DbusReply &reply, DBusMessage *answer) {
  if (answer == nullptr)
    reply.error = DBUS_ERROR_FAILED;
  else if (dbus_message_get_type(answer) == DBUS_MESSAGE_TYPE_ERROR)
    reply.error = text_or_empty(dbus_message_get_error_name(answer));
  else
    reply.args = describe_args(answer);
  // Set last: a thread that sees the atomic flag true also sees the error and arguments written
  // before it.
  reply.done = true;
}

}  // namespace

BusPeer::BusPeer(const std::string &name, DBusBusType bus) {
  DBusError error;
  dbus_error_init(&error);
  connection_ = dbus_bus_get_private(bus, &error);
  if (connection_ == nullptr) {
    ADD_FAILURE() << "no bus: " << (error.message != nullptr ? error.message : "");
    dbus_error_free(&error);
    return;
  }
  // A connection from dbus_bus_get_private would otherwise end the whole process when the bus goes
  // away.
  dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  unique_name_ = dbus_bus_get_unique_name(connection_);
  dbus_connection_add_filter(connection_, &BusPeer::filter, this, nullptr);
  if (!name.empty()) {
    // The thread does not exist yet, so the claim runs directly on the constructing thread. The
    // filter is already in place, so no call to the new name goes unrecorded.
    EXPECT_TRUE(own(name)) << "cannot own " << name;
  }
  context_ = g_main_context_new();
  dbus_connection_setup_with_g_main(connection_, context_);
  thread_ = std::thread(&BusPeer::run, this);
}

// The thread must end first, since it uses the connection and the context. A private connection
// has to be closed before its last reference goes.
BusPeer::~BusPeer() {
  stop();
  if (connection_ != nullptr) {
    dbus_connection_remove_filter(connection_, &BusPeer::filter, this);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
  // Jobs and late answers that never ran are dropped with the context.
  if (context_ != nullptr)
    g_main_context_unref(context_);
}

void BusPeer::stop() {
  // Not joinable means that the connection failed or an earlier stop already joined the thread.
  if (!thread_.joinable())
    return;
  stopping_ = true;
  // The loop may be blocked waiting for events. Setting the flag before the wake-up makes it see
  // the flag on its next check.
  g_main_context_wakeup(context_);
  thread_.join();
}

void BusPeer::run() {
  // Held for the thread's life, so that only this thread ever dispatches the context.
  g_main_context_acquire(context_);
  while (!stopping_)
    g_main_context_iteration(context_, TRUE);
  g_main_context_release(context_);
}

void BusPeer::run_on_thread(const std::function<void()> &job) {
  // A handler or timer already on the peer's thread must run the job directly; waiting for itself
  // would never end. Without a running thread nobody would pick up a posted job.
  if (!thread_.joinable() || g_main_context_is_owner(context_)) {
    job();
    return;
  }
  struct Posted {
    const std::function<void()> &job;
    std::mutex mutex;
    std::condition_variable ran_cv;
    bool ran = false;  // guarded by mutex
  } posted{job};
  GSource *source = g_idle_source_new();
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto *p = static_cast<Posted *>(data);
        p->job();
        {
          std::lock_guard lock(p->mutex);
          p->ran = true;
        }
        p->ran_cv.notify_all();
        return G_SOURCE_REMOVE;
      },
      &posted, nullptr);
  g_source_attach(source, context_);
  g_source_unref(source);
  std::unique_lock lock(posted.mutex);
  posted.ran_cv.wait(lock, [&] { return posted.ran; });
}

// A name held by another connection is refused at once because queueing is off. A bus error yields
// -1, which matches neither accepted reply, so it also returns false.
bool BusPeer::own(const std::string &name) {
  if (connection_ == nullptr)
    return false;
  int result = 0;
  run_on_thread([&] {
    DBusError error;
    dbus_error_init(&error);
    result = dbus_bus_request_name(connection_, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
  });
  return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || result == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
}

// Releasing a name that has no owner, or another owner, returns false.
bool BusPeer::release(const std::string &name) {
  if (connection_ == nullptr)
    return false;
  int result = 0;
  run_on_thread([&] {
    DBusError error;
    dbus_error_init(&error);
    result = dbus_bus_release_name(connection_, name.c_str(), &error);
    dbus_error_free(&error);
  });
  return result == DBUS_RELEASE_NAME_REPLY_RELEASED;
}

// Passing an error makes libdbus wait for the bus's answer, so the rule is in force on return.
// Method calls addressed to the peer need no rule.
void BusPeer::watch_signals(const std::string &interface) {
  if (connection_ == nullptr)
    return;
  std::string rule = "type='signal',interface='" + interface + "'";
  run_on_thread([&] {
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(connection_, rule.c_str(), &error);
    EXPECT_FALSE(dbus_error_is_set(&error)) << rule;
    dbus_error_free(&error);
  });
}

// Takes effect from the next message filtered; a handler already running is a separate copy and
// finishes.
void BusPeer::set_handler(DbusCallHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<DbusMessage> BusPeer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// Works on the copy that the other overload returns, so moving messages out leaves the record
// intact.
std::vector<DbusMessage> BusPeer::received(const std::string &member) const {
  std::vector<DbusMessage> matching;
  for (DbusMessage &message : received())
    if (message.member == member && message.type == DBUS_MESSAGE_TYPE_METHOD_CALL)
      matching.push_back(std::move(message));
  return matching;
}

void BusPeer::clear() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

// Counts all recorded messages since the last clear, signals included. The wait is cut into 100 ms
// slices so that the guard is consulted even when nothing arrives.
bool BusPeer::wait_for(size_t count, std::chrono::milliseconds timeout) const {
  HangGuard guard(timeout);
  std::unique_lock lock(mutex_);
  while (received_.size() < count) {
    if (guard.expired())
      return false;
    changed_.wait_for(lock, std::chrono::milliseconds(100));
  }
  return true;
}

void BusPeer::send(DBusMessage *message) {
  if (connection_ == nullptr)
    return;
  run_on_thread([&] {
    dbus_connection_send(connection_, message, nullptr);
    dbus_connection_flush(connection_);
  });
}

// The shared pointer takes over the caller's reference and drops it with the timer, whether the
// message was sent or the context went first.
void BusPeer::send_later(DBusMessage *message, std::chrono::milliseconds delay) {
  std::shared_ptr<DBusMessage> held(message, dbus_message_unref);
  run_after(delay, [this, held] { send(held.get()); });
}

// The timer ticks every 20 ms: if the guard expires after 50 ms, the job runs at the next tick, at
// about 60 ms. The destroy function frees the timer however it ends.
void BusPeer::run_after(std::chrono::milliseconds delay, std::function<void()> job, std::function<bool()> moot) {
  struct Timer {
    HangGuard guard;
    std::function<void()> job;
    std::function<bool()> moot;
  };
  // Looked at often enough for a test's delays; the guard counts the time.
  GSource *source = g_timeout_source_new(20);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto *timer = static_cast<Timer *>(data);
        // Asked before the guard, so a call that was answered by the same tick is not reported as
        // timed out.
        if (timer->moot && timer->moot())
          return G_SOURCE_REMOVE;
        if (!timer->guard.expired())
          return G_SOURCE_CONTINUE;
        timer->job();
        return G_SOURCE_REMOVE;
      },
      new Timer{HangGuard(delay), std::move(job), std::move(moot)},
      [](gpointer data) { delete static_cast<Timer *>(data); });
  g_source_attach(source, context_);
  g_source_unref(source);
}

DBusHandlerResult BusPeer::filter(DBusConnection *connection, DBusMessage *message, void *data) {
  auto *peer = static_cast<BusPeer *>(data);
  int type = dbus_message_get_type(message);
  if (type != DBUS_MESSAGE_TYPE_METHOD_CALL && type != DBUS_MESSAGE_TYPE_SIGNAL)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  // The bus's own signals (NameAcquired and the like) are not what tests look for.
  if (type == DBUS_MESSAGE_TYPE_SIGNAL && text_or_empty(dbus_message_get_sender(message)) == DBUS_SERVICE_DBUS)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  DbusMessage received{type,
                       text_or_empty(dbus_message_get_sender(message)),
                       text_or_empty(dbus_message_get_destination(message)),
                       text_or_empty(dbus_message_get_path(message)),
                       text_or_empty(dbus_message_get_interface(message)),
                       text_or_empty(dbus_message_get_member(message)),
                       describe_args(message),
                       static_cast<bool>(dbus_message_get_no_reply(message)),
                       static_cast<bool>(dbus_message_get_auto_start(message))};
  DbusCallHandler handler;
  {
    // The handler is copied under the lock and called outside it, so it may itself use received()
    // or set_handler() without deadlock.
    std::lock_guard lock(peer->mutex_);
    peer->received_.push_back(std::move(received));
    handler = peer->handler_;
  }
  // Waiters wake before the handler runs, so a satisfied wait_for does not mean that the call has
  // been answered.
  peer->changed_.notify_all();
  if (type != DBUS_MESSAGE_TYPE_METHOD_CALL)
    return DBUS_HANDLER_RESULT_HANDLED;
  if (handler && handler(connection, message))
    return DBUS_HANDLER_RESULT_HANDLED;
  // Without this empty return the caller would wait until its own time-out.
  if (!dbus_message_get_no_reply(message)) {
    DBusMessage *reply = dbus_message_new_method_return(message);
    if (reply != nullptr) {
      dbus_connection_send(connection, reply, nullptr);
      dbus_message_unref(reply);
    }
  }
  return DBUS_HANDLER_RESULT_HANDLED;
}

// Stealing the reply passes its reference to this function. `data` is the heap-held pointer made
// in call(), freed by the function registered with it, not here.
void BusPeer::answered(DBusPendingCall *pending, void *data) {
  DBusMessage *answer = dbus_pending_call_steal_reply(pending);
  fill_reply(**static_cast<std::shared_ptr<DbusReply> *>(data), answer);
  if (answer != nullptr)
    dbus_message_unref(answer);
}

// Every path ends with `done` set, including failures to build or send, so a caller can poll that
// one flag.
std::shared_ptr<const DbusReply> BusPeer::call(const std::string &destination, const std::string &path,
                                               const std::string &interface, const std::string &member,
                                               const std::vector<DbusArg> &args, bool no_reply, int timeout_ms) {
  auto reply = std::make_shared<DbusReply>();
  DBusMessage *message = connection_ != nullptr ? dbus_message_new_method_call(destination.c_str(), path.c_str(),
                                                                               interface.c_str(), member.c_str())
                                                : nullptr;
  if (message == nullptr || !append_args(message, args)) {
    ADD_FAILURE() << "cannot build the call " << member;
    if (message != nullptr)
      dbus_message_unref(message);
    reply->error = "build";
    reply->done = true;
    return reply;
  }
  if (no_reply) {
    dbus_message_set_no_reply(message, TRUE);
    send(message);
    dbus_message_unref(message);
    // Here `done` says only that the call was written, not that anyone received it.
    reply->done = true;
    return reply;
  }
  // Sent from the peer's thread, which also completes the call: its dispatch runs `answered`
  // with the answer, or the call's time-out ends it with NoReply.
  run_on_thread([&] {
    DBusPendingCall *sent = nullptr;
    // The libdbus time-out is off because run_after counts the time instead. On a disconnected
    // connection libdbus reports success but leaves the pending call null, hence the second test.
    if (!dbus_connection_send_with_reply(connection_, message, &sent, DBUS_TIMEOUT_INFINITE) || sent == nullptr) {
      reply->error = DBUS_ERROR_DISCONNECTED;
      reply->done = true;
      return;
    }
    std::shared_ptr<DBusPendingCall> pending(sent, dbus_pending_call_unref);
    auto *kept = new std::shared_ptr<DbusReply>(reply);
    // Setting the notification after sending loses no answer, because the thread that dispatches
    // answers is busy with this job.
    if (!dbus_pending_call_set_notify(sent, &BusPeer::answered, kept,
                                      [](void *data) { delete static_cast<std::shared_ptr<DbusReply> *>(data); })) {
      // A failed registration does not take over the data, so it is freed here.
      delete kept;
      dbus_pending_call_cancel(sent);
      reply->error = DBUS_ERROR_NO_MEMORY;
      reply->done = true;
      return;
    }
    run_after(
        std::chrono::milliseconds(timeout_ms),
        [pending, reply] {
          // Cancelling first keeps a late answer from running `answered` and overwriting this
          // outcome.
          dbus_pending_call_cancel(pending.get());
          reply->error = DBUS_ERROR_NO_REPLY;
          reply->done = true;
        },
        [reply] { return reply->done.load(); });
  });
  // libdbus holds its own reference to a queued message, so this one can go.
  dbus_message_unref(message);
  return reply;
}

// Arguments "a" and "b" become "a b". A signal without arguments still adds an empty string, so
// the size equals the number of matching signals.
std::vector<std::string> signal_texts(const BusPeer &peer, const std::string &member) {
  std::vector<std::string> texts;
  for (const DbusMessage &message : peer.received())
    if (message.type == DBUS_MESSAGE_TYPE_SIGNAL && message.member == member) {
      std::string text;
      for (const std::string &arg : message.args)
        text += (text.empty() ? "" : " ") + arg;
      texts.push_back(text);
    }
  return texts;
}

}  // namespace tunelark::test
