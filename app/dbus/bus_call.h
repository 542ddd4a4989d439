// One-way method calls, as the program sends them to its peers (the applet, the remote, the
// platform media server) and to its own service: build, append the arguments, send, flush.
//
// Threads: any thread (libdbus connections may be shared between threads).
#pragma once

#include <dbus/dbus.h>
#include <glib.h>

#include <initializer_list>

// One argument of a call.
struct BusArg {
  int type;  // DBUS_TYPE_STRING, DBUS_TYPE_INT32 or DBUS_TYPE_BOOLEAN
  const char *text = nullptr;
  dbus_int32_t number = 0;

  static BusArg string(const char *text) { return {DBUS_TYPE_STRING, text != nullptr ? text : ""}; }
  static BusArg int32(dbus_int32_t number) { return {DBUS_TYPE_INT32, nullptr, number}; }
  static BusArg boolean(gboolean flag) { return {DBUS_TYPE_BOOLEAN, nullptr, flag ? 1 : 0}; }
};

// Where a call goes and how it is sent.
struct BusCall {
  const char *service;
  const char *path;
  const char *interface;
  const char *member;
  bool no_reply = true;     // the receiver is told that nobody waits for an answer
  bool auto_start = false;  // the bus may start the receiver for it
  bool flush = true;
};

// The call as a message with its arguments; NULL when it cannot be built (a text that is not
// UTF-8 included). The caller unrefs it.
DBusMessage *bus_call_new(const BusCall &call, std::initializer_list<BusArg> args);

// Sends the call; FALSE without connection, or when it cannot be built or sent.
gboolean bus_call_send(DBusConnection *connection, const BusCall &call, std::initializer_list<BusArg> args = {});
