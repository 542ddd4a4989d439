// The connectivity daemon stand-in: owns the daemon's name on the system bus it is pointed at
// (DBUS_SYSTEM_BUS_ADDRESS), answers "activate" and "get_ipinfo" and announces every change of
// state with "status_changed". Options: --disconnected starts without a network; --connect-delay
// puts that many milliseconds between a transition's two states.

#include <dbus/dbus-glib-lowlevel.h>
#include <dbus/dbus.h>
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <cstring>

#include "platform/icd/icd_dbus.h"
#include "platform/icd/standin_control.h"

namespace {

// What the signal carries before the state: the access point and its network type.
constexpr const char *iap_name = "standin";
constexpr const char *network_type = "WLAN_INFRA";
// What "get_ipinfo" answers while connected.
constexpr const char *ip_address = "127.0.0.1";

// All of it runs on the main loop.
struct Daemon {
  DBusConnection *connection = nullptr;
  GMainLoop *loop = nullptr;
  // Points to one of the ICD_STATE_ literals, so it is never freed.
  const char *state = ICD_STATE_IDLE;
  guint delay_ms = 0;
  guint pending = 0;  // the timer that finishes a transition, 0 when none
};

// Sends the signal without touching the daemon's own state, which lets the control interface
// announce any state text. D-Bus takes the address of each string pointer, not the pointer itself.
void emit_status(Daemon *daemon, const char *state) {
  DBusMessage *signal = dbus_message_new_signal(ICD_DBUS_PATH, ICD_DBUS_INTERFACE, ICD_STATUS_CHANGED_SIG);
  dbus_message_append_args(signal, DBUS_TYPE_STRING, &iap_name, DBUS_TYPE_STRING, &network_type, DBUS_TYPE_STRING,
                           &state, DBUS_TYPE_INVALID);
  dbus_connection_send(daemon->connection, signal, nullptr);
  dbus_connection_flush(daemon->connection);
  dbus_message_unref(signal);
}

// The state is stored before it is announced, so a client that asks back on receiving the signal
// gets the new state.
void enter(Daemon *daemon, const char *state) {
  daemon->state = state;
  emit_status(daemon, state);
}

// The state being left decides the one entered: CONNECTING leads to CONNECTED, and DISCONNECTING
// to IDLE. Runs as a timer callback or, without a delay, as a direct call whose return value is
// unused.
gboolean finish_transition(gpointer data) {
  auto *daemon = static_cast<Daemon *>(data);
  daemon->pending = 0;
  enter(daemon, std::strcmp(daemon->state, ICD_STATE_CONNECTING) == 0 ? ICD_STATE_CONNECTED : ICD_STATE_IDLE);
  return G_SOURCE_REMOVE;
}

// Announces the first state of a transition and finishes it after the delay.
void begin_transition(Daemon *daemon, const char *first) {
  // A request the other way cancels the transition under way. With a delay of 500, going down
  // while CONNECTING drops the timer, announces DISCONNECTING at once and IDLE 500 ms later;
  // CONNECTED is not announced.
  if (daemon->pending != 0)
    g_source_remove(daemon->pending);
  daemon->pending = 0;
  enter(daemon, first);
  // Without a delay both signals are sent within the call that asked for the change, and so before
  // its reply.
  if (daemon->delay_ms == 0)
    finish_transition(daemon);
  else
    daemon->pending = g_timeout_add(daemon->delay_ms, finish_transition, daemon);
}

bool is(const Daemon *daemon, const char *state) {
  return std::strcmp(daemon->state, state) == 0;
}

// Does nothing when already connected or on the way there, so repeated requests neither repeat
// signals nor restart the delay.
void go_up(Daemon *daemon) {
  if (!is(daemon, ICD_STATE_CONNECTED) && !is(daemon, ICD_STATE_CONNECTING))
    begin_transition(daemon, ICD_STATE_CONNECTING);
}

void go_down(Daemon *daemon) {
  if (!is(daemon, ICD_STATE_IDLE) && !is(daemon, ICD_STATE_DISCONNECTING))
    begin_transition(daemon, ICD_STATE_DISCONNECTING);
}

// Sends `reply` unless the caller asked for none; takes it over.
void send_reply(Daemon *daemon, DBusMessage *call, DBusMessage *reply) {
  // The reply is released on both paths, as sending it takes a reference of its own.
  if (!dbus_message_get_no_reply(call))
    dbus_connection_send(daemon->connection, reply, nullptr);
  dbus_message_unref(reply);
}

// The string argument of a call, or NULL when the call has none.
const char *string_argument(DBusMessage *call) {
  // The string lives inside the message, so the result is valid only as long as `call` is.
  const char *value = nullptr;
  DBusError error;
  dbus_error_init(&error);
  if (!dbus_message_get_args(call, &error, DBUS_TYPE_STRING, &value, DBUS_TYPE_INVALID)) {
    dbus_error_free(&error);
    return nullptr;
  }
  return value;
}

DBusMessage *invalid_arguments(DBusMessage *call) {
  return dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "expected one string");
}

DBusMessage *string_reply(DBusMessage *call, const char *text) {
  DBusMessage *reply = dbus_message_new_method_return(call);
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  return reply;
}

// Answers the daemon's public methods. The result is a new message for the caller to send and
// release; NULL means the member is unknown, which the filter turns into an error reply.
DBusMessage *daemon_call(Daemon *daemon, DBusMessage *call, const char *member) {
  if (std::strcmp(member, ICD_ACTIVATE_REQ) == 0) {
    const char *iap = string_argument(call);
    // Only the "any network" name is accepted; a missing argument and a named access point get the
    // same error.
    if (iap == nullptr || std::strcmp(iap, ICD_ANY_IAP) != 0)
      return invalid_arguments(call);
    go_up(daemon);
    // This reply only acknowledges the request. With a delay set the network is not up yet, and
    // "get_ipinfo" keeps failing until the timer has moved the state to CONNECTED.
    return dbus_message_new_method_return(call);
  }
  if (std::strcmp(member, ICD_GET_IPINFO_REQ) == 0) {
    if (!is(daemon, ICD_STATE_CONNECTED))
      return dbus_message_new_error(call, "com.sivra.icd.error.not_connected", "no network connection");
    return string_reply(call, ip_address);
  }
  return nullptr;
}

// Answers the control interface with the same reply convention as daemon_call. Up and down go
// through the same transitions as a real request, so their signals look no different to clients.
DBusMessage *control_call(Daemon *daemon, DBusMessage *call, const char *member) {
  if (std::strcmp(member, ICD_STANDIN_UP) == 0) {
    go_up(daemon);
    return dbus_message_new_method_return(call);
  }
  if (std::strcmp(member, ICD_STANDIN_DOWN) == 0) {
    go_down(daemon);
    return dbus_message_new_method_return(call);
  }
  if (std::strcmp(member, ICD_STANDIN_STATE) == 0)
    return string_reply(call, daemon->state);
  if (std::strcmp(member, ICD_STANDIN_EMIT) == 0) {
    const char *state = string_argument(call);
    if (state == nullptr)
      return invalid_arguments(call);
    // Only the signal goes out: the stored state, and with it the answer of "get_ipinfo", stays as
    // it was.
    emit_status(daemon, state);
    return dbus_message_new_method_return(call);
  }
  return nullptr;
}

// Sees every incoming message first. Messages that are not method calls on the daemon's path are
// passed on for libdbus to handle; a call on that path always gets an answer here, an error if
// need be, so callers are not left waiting for a timeout.
DBusHandlerResult filter(DBusConnection *, DBusMessage *message, void *data) {
  auto *daemon = static_cast<Daemon *>(data);
  // libdbus makes this signal up locally when the connection drops; quitting the loop lets main
  // clean up and return.
  if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
    g_main_loop_quit(daemon->loop);
    return DBUS_HANDLER_RESULT_HANDLED;
  }
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL || !dbus_message_has_path(message, ICD_DBUS_PATH))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char *interface = dbus_message_get_interface(message);
  const char *member = dbus_message_get_member(message);
  DBusMessage *reply = nullptr;
  if (interface != nullptr && std::strcmp(interface, ICD_DBUS_INTERFACE) == 0)
    reply = daemon_call(daemon, message, member);
  else if (interface != nullptr && std::strcmp(interface, ICD_STANDIN_CONTROL_INTERFACE) == 0)
    reply = control_call(daemon, message, member);
  if (reply == nullptr)
    reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  send_reply(daemon, message, reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

gboolean quit(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop *>(data));
  // The source stays installed because main removes it by id after the loop, which needs it to
  // exist still.
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char **argv) {
  gboolean disconnected = FALSE;
  gint delay_ms = 0;
  GOptionEntry entries[] = {
      {"disconnected", 0, 0, G_OPTION_ARG_NONE, &disconnected, "Start without a network connection", nullptr},
      {"connect-delay", 0, 0, G_OPTION_ARG_INT, &delay_ms, "Milliseconds between a transition's two states", "MS"},
      {}};
  GOptionContext *options = g_option_context_new("- connectivity daemon stand-in");
  g_option_context_add_main_entries(options, entries, nullptr);
  GError *option_error = nullptr;
  gboolean parsed = g_option_context_parse(options, &argc, &argv, &option_error);
  g_option_context_free(options);
  // A negative delay parses without a GError, hence the fallback text. It must be refused before
  // the cast to guint below, where -1 would become 4294967295 ms.
  if (!parsed || delay_ms < 0) {
    std::fprintf(stderr, "tunelark-icd: %s\n", option_error != nullptr ? option_error->message : "bad delay");
    g_clear_error(&option_error);
    return 2;
  }

  DBusError error;
  dbus_error_init(&error);
  // A private connection: the daemon ends by itself when its bus goes away.
  DBusConnection *connection = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
  if (connection == nullptr) {
    std::fprintf(stderr, "tunelark-icd: no system bus: %s\n", error.message);
    dbus_error_free(&error);
    return 1;
  }
  // Bus connections are set up to end the process on disconnect. Turning that off lets the filter
  // see the "Disconnected" signal and the loop end in order.
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // Without queueing, a second daemon on the same bus fails here instead of waiting for the name
  // to become free.
  int owned = dbus_bus_request_name(connection, ICD_DBUS_SERVICE, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
  if (owned != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    std::fprintf(stderr, "tunelark-icd: cannot own %s\n", ICD_DBUS_SERVICE);
    dbus_error_free(&error);
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    return 1;
  }

  Daemon daemon;
  daemon.connection = connection;
  daemon.loop = g_main_loop_new(nullptr, FALSE);
  daemon.delay_ms = static_cast<guint>(delay_ms);
  // The starting state is set without a signal; clients learn it by asking.
  daemon.state = disconnected ? ICD_STATE_IDLE : ICD_STATE_CONNECTED;
  dbus_connection_setup_with_g_main(connection, nullptr);
  dbus_connection_add_filter(connection, filter, &daemon, nullptr);
  guint term = g_unix_signal_add(SIGTERM, quit, daemon.loop);
  guint interrupt = g_unix_signal_add(SIGINT, quit, daemon.loop);

  g_main_loop_run(daemon.loop);

  g_source_remove(term);
  g_source_remove(interrupt);
  // A transition may still be waiting when the loop ends; its timer points to the Daemon on this
  // stack frame, as does the filter removed next.
  if (daemon.pending != 0)
    g_source_remove(daemon.pending);
  dbus_connection_remove_filter(connection, filter, &daemon);
  // A private connection has to be closed explicitly before its last reference is dropped.
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  g_main_loop_unref(daemon.loop);
  return 0;
}
