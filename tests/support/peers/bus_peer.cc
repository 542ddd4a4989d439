#include "tests/support/peers/bus_peer.h"

#include <gtest/gtest.h>

namespace tunelark::test {

namespace {

std::string text_or_empty(const char *text) {
  return text != nullptr ? text : "";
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
  dbus_connection_set_exit_on_disconnect(connection_, FALSE);
  unique_name_ = dbus_bus_get_unique_name(connection_);
  dbus_connection_add_filter(connection_, &BusPeer::filter, this, nullptr);
  if (!name.empty()) {
    EXPECT_TRUE(own(name)) << "cannot own " << name;
  }
  thread_ = std::thread(&BusPeer::run, this);
}

BusPeer::~BusPeer() {
  stop();
  if (connection_ != nullptr) {
    dbus_connection_remove_filter(connection_, &BusPeer::filter, this);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
  }
}

void BusPeer::stop() {
  std::vector<std::thread> callers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    callers.swap(callers_);
  }
  for (std::thread &caller : callers)
    caller.join();
  if (thread_.joinable())
    thread_.join();
}

void BusPeer::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_)
        return;
    }
    if (!dbus_connection_read_write_dispatch(connection_, 50))
      return;
  }
}

bool BusPeer::own(const std::string &name) {
  if (connection_ == nullptr)
    return false;
  DBusError error;
  dbus_error_init(&error);
  int result = dbus_bus_request_name(connection_, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
  dbus_error_free(&error);
  return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || result == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
}

bool BusPeer::release(const std::string &name) {
  if (connection_ == nullptr)
    return false;
  DBusError error;
  dbus_error_init(&error);
  int result = dbus_bus_release_name(connection_, name.c_str(), &error);
  dbus_error_free(&error);
  return result == DBUS_RELEASE_NAME_REPLY_RELEASED;
}

void BusPeer::watch_signals(const std::string &interface) {
  std::string rule = "type='signal',interface='" + interface + "'";
  DBusError error;
  dbus_error_init(&error);
  dbus_bus_add_match(connection_, rule.c_str(), &error);
  EXPECT_FALSE(dbus_error_is_set(&error)) << rule;
  dbus_error_free(&error);
}

void BusPeer::set_handler(DbusCallHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<DbusMessage> BusPeer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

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

bool BusPeer::wait_for(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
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
    std::lock_guard lock(peer->mutex_);
    peer->received_.push_back(std::move(received));
    handler = peer->handler_;
  }
  peer->changed_.notify_all();
  if (type != DBUS_MESSAGE_TYPE_METHOD_CALL)
    return DBUS_HANDLER_RESULT_HANDLED;
  if (handler && handler(connection, message))
    return DBUS_HANDLER_RESULT_HANDLED;
  if (!dbus_message_get_no_reply(message)) {
    DBusMessage *reply = dbus_message_new_method_return(message);
    if (reply != nullptr) {
      dbus_connection_send(connection, reply, nullptr);
      dbus_message_unref(reply);
    }
  }
  return DBUS_HANDLER_RESULT_HANDLED;
}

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
    dbus_connection_send(connection_, message, nullptr);
    dbus_connection_flush(connection_);
    dbus_message_unref(message);
    reply->done = true;
    return reply;
  }
  std::lock_guard lock(mutex_);
  callers_.emplace_back([this, message, reply, timeout_ms] {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *answer = dbus_connection_send_with_reply_and_block(connection_, message, timeout_ms, &error);
    dbus_message_unref(message);
    if (answer != nullptr) {
      reply->args = describe_args(answer);
      dbus_message_unref(answer);
    } else {
      reply->error = error.name != nullptr ? error.name : "unknown";
      dbus_error_free(&error);
    }
    reply->done = true;
  });
  return reply;
}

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
