/*
 * Plays a media server on the bus by installing a handler that treats "seek" specially and
 * declines other calls. The answer settings are shared between the test and the handler under one
 * mutex.
 */
#include "tests/support/peers/fake_media_server.h"

#include <cstring>

#include "tests/support/peers/peer_names.h"

namespace tunelark::test {

FakeMediaServer::FakeMediaServer() : BusPeer(media_server.name) {
  set_handler([this](DBusConnection *connection, DBusMessage *call) { return handle(connection, call); });
}

FakeMediaServer::~FakeMediaServer() {
  // The handler uses this class's fields, which are destroyed before the base destructor runs.
  stop();
}

void FakeMediaServer::set_seek_answer(bool answer, std::chrono::milliseconds delay) {
  std::lock_guard lock(seek_mutex_);
  seek_answers_ = answer;
  seek_delay_ = delay;
}

bool FakeMediaServer::handle(DBusConnection *connection, DBusMessage *call) {
  if (std::strcmp(dbus_message_get_member(call), "seek") != 0)
    return false;
  std::lock_guard lock(seek_mutex_);
  // Returning true without a reply leaves the caller waiting.
  if (!seek_answers_ || dbus_message_get_no_reply(call))
    return true;
  DBusMessage *reply = dbus_message_new_method_return(call);
  if (reply == nullptr)
    return true;
  if (seek_delay_.count() == 0) {
    dbus_connection_send(connection, reply, nullptr);
    // The connection keeps its own reference while the reply is queued.
    dbus_message_unref(reply);
  } else {
    // A late answer must not hold up the calls that follow it.
    send_later(reply, seek_delay_);
  }
  return true;
}

}  // namespace tunelark::test
