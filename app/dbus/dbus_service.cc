#include "app/dbus/dbus_service.h"

#include <gtk/gtk.h>

#include <cstring>
#include <deque>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/didl.h"
#include "app/dbus/notify.h"
#include "app/dbus/peer_access.h"
#include "app/dbus/remote_commands.h"
#include "app/renderer/renderer.h"
#include "ui/interface.h"

namespace {

// The one argument a member takes, when it takes one.
struct MemberArg {
  dbus_int32_t number = 0;
  dbus_bool_t flag = FALSE;
};

// One member of the interface: the argument it reads (DBUS_TYPE_INVALID: none), what it does
// (NULL: nothing) and the values of its answer (NULL: an empty one).
struct ServiceMember {
  const char *member;
  int arg_type;
  void (*effect)(AppWidgets *widgets, const MemberArg &arg);
  void (*answer)(AppWidgets *widgets, DBusMessageIter *reply);
};

void append_string(DBusMessageIter *iter, const char *text) {
  dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

void append_int32(DBusMessageIter *iter, dbus_int32_t number) {
  dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &number);
}

// A field of the current item's description, or the translation of `fallback`.
void append_media_field(DBusMessageIter *iter, const char *didl, gboolean (*read)(const char *, char **),
                        const char *fallback) {
  char *text = nullptr;
  if (didl != nullptr && read(didl, &text) && text != nullptr && g_utf8_validate(text, -1, nullptr))
    append_string(iter, text);
  else
    append_string(iter, app_text(fallback));
  g_free(text);
}

// The window's own button, as if tapped, so that its banner and face follow.
void click(GtkWidget *button) {
  if (button != nullptr)
    g_signal_emit_by_name(button, "clicked");
}

void answer_media_details(AppWidgets *, DBusMessageIter *reply) {
  char *didl = nullptr;
  renderer_get_media(&didl);
  append_media_field(reply, didl, didl_get_title, "plovan_unknown_title");
  append_media_field(reply, didl, didl_get_artist, "plovan_unknown_artist");
  append_int32(reply, renderer_get_duration());
  append_int32(reply, renderer_get_kind());
  g_free(didl);
}

void answer_transport_state(AppWidgets *, DBusMessageIter *reply) {
  append_string(reply, renderer_state_text(renderer_get_state()));
}

const ServiceMember members[] = {
    {"tlk_launch", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { interface_minimize_clicked(nullptr, w); },
     nullptr},
    {"state_request", DBUS_TYPE_INVALID,
     [](AppWidgets *w, const MemberArg &) { notify_state_changed_all(w->session_bus); }, nullptr},
    {"shuffle", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { click(w->shuffle_button); }, nullptr},
    {"repeat", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { click(w->repeat_button); }, nullptr},
    {"playlist_data", DBUS_TYPE_INVALID,
     [](AppWidgets *w, const MemberArg &) {
       notify_playlist_data(w->osso, w->playlist_loaded);
       applet_send_album_art(w->osso);
     },
     nullptr},
    {"volume_up", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { interface_volume_up(w); }, nullptr},
    {"volume_down", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { interface_volume_down(w); }, nullptr},
    {"play", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { remote_play(w); }, nullptr},
    {"pause", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { remote_pause(w); }, nullptr},
    {"stop", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { remote_stop(w); }, nullptr},
    {"prev", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { remote_previous(w); }, nullptr},
    {"next", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { remote_next(w); }, nullptr},
    {"uninstall", DBUS_TYPE_INVALID, [](AppWidgets *w, const MemberArg &) { interface_quit(w); }, nullptr},
    {"set_position", DBUS_TYPE_INT32, [](AppWidgets *w, const MemberArg &a) { remote_set_position(w, a.number); },
     nullptr},
    {"get_position", DBUS_TYPE_INVALID, nullptr, [](AppWidgets *, DBusMessageIter *reply) { append_int32(reply, 0); }},
    {"set_mute", DBUS_TYPE_BOOLEAN, [](AppWidgets *w, const MemberArg &a) { remote_set_mute(w, a.flag); }, nullptr},
    {"set_volume", DBUS_TYPE_INT32, [](AppWidgets *w, const MemberArg &a) { remote_set_volume(w, a.number); }, nullptr},
    {"get_media_details", DBUS_TYPE_INVALID, nullptr, answer_media_details},
    {"get_transport_state", DBUS_TYPE_INVALID, nullptr, answer_transport_state},
};

const ServiceMember *find_member(const char *name) {
  for (const ServiceMember &member : members)
    if (std::strcmp(member.member, name) == 0)
      return &member;
  return nullptr;
}

// Reads the member's one argument; FALSE when it is missing or of another type.
gboolean read_arg(DBusMessage *message, int type, MemberArg *arg) {
  if (type == DBUS_TYPE_INVALID)
    return TRUE;
  void *value = type == DBUS_TYPE_INT32 ? static_cast<void *>(&arg->number) : static_cast<void *>(&arg->flag);
  DBusError error;
  dbus_error_init(&error);
  gboolean read = dbus_message_get_args(message, &error, type, value, DBUS_TYPE_INVALID);
  dbus_error_free(&error);
  return read;
}

void send_reply(DBusConnection *connection, DBusMessage *reply) {
  if (reply == nullptr)
    return;
  dbus_connection_send(connection, reply, nullptr);
  dbus_message_unref(reply);
}

// A caller that waits for an answer gets this error at once; one that asked for none, nothing.
void send_error(DBusConnection *connection, DBusMessage *message, const char *name, const char *text) {
  if (!dbus_message_get_no_reply(message))
    send_reply(connection, dbus_message_new_error(message, name, text));
}

void refuse(DBusConnection *connection, DBusMessage *message, const char *member) {
  const char *sender = dbus_message_get_sender(message);
  // Once per caller: any client of the bus could otherwise fill the log.
  if (peer_access_first_refusal(connection, sender))
    g_warning("D-Bus service: refused %s from %s", member, sender != nullptr ? sender : "(nobody)");
  send_error(connection, message, DBUS_ERROR_ACCESS_DENIED, "Not a peer of this service");
}

void serve(DBusConnection *connection, DBusMessage *message, const ServiceMember &member, AppWidgets *widgets) {
  MemberArg arg;
  if (!read_arg(message, member.arg_type, &arg)) {
    send_error(connection, message, DBUS_ERROR_INVALID_ARGS, "The argument is missing or of another type");
    return;
  }
  // The handlers touch widgets and the play queue; GTK does not lock D-Bus callbacks for us.
  gdk_threads_enter();
  if (member.effect != nullptr)
    member.effect(widgets, arg);
  // A caller that waits gets a return, empty for a member that only acts.
  DBusMessage *reply = nullptr;
  if (!dbus_message_get_no_reply(message)) {
    reply = dbus_message_new_method_return(message);
    if (reply != nullptr && member.answer != nullptr) {
      DBusMessageIter iter;
      dbus_message_iter_init_append(reply, &iter);
      member.answer(widgets, &iter);
    }
  }
  gdk_threads_leave();
  send_reply(connection, reply);
}

// Main thread: the record the filter was installed with, NULL when none is.
AppWidgets *installed = nullptr;

// A call kept while start-up runs, and the member it asks for.
struct KeptCall {
  DBusConnection *connection;
  DBusMessage *message;
  const ServiceMember *member;
};
// What becomes of a member other than "uninstall" (which is always served): served, kept until
// start-up is done (dbus_service_hold), or refused with an error once start-up has failed
// (dbus_service_refuse). The failure is learned by start-up, which found no service client; it
// holds until the filter is removed at tear-down.
enum class Intake { serve, keep, refuse };

// Main thread: the intake, the calls kept, oldest first, and the idle that serves them once
// start-up is done (0: none).
Intake intake = Intake::serve;
std::deque<KeptCall> kept;
guint serve_kept_source = 0;

// Serves the kept calls in their order, or (with a `refusal`) answers those that wait for an
// answer with that error text; none is kept after. Without the GDK lock: serving takes it.
void end_kept(AppWidgets *widgets, const char *refusal) {
  while (!kept.empty()) {
    KeptCall call = kept.front();
    kept.pop_front();
    if (refusal == nullptr)
      serve(call.connection, call.message, *call.member, widgets);
    else
      send_error(call.connection, call.message, DBUS_ERROR_FAILED, refusal);
    dbus_message_unref(call.message);
  }
}

gboolean serve_kept(gpointer widgets) {
  serve_kept_source = 0;
  end_kept(static_cast<AppWidgets *>(widgets), nullptr);
  return FALSE;
}

constexpr char kStartFailed[] = "The program could not start";

// Puts the filter on the record's connection, replacing one installed for another record.
void install(AppWidgets *widgets) {
  if (installed == widgets)
    return;
  if (installed != nullptr)
    dbus_service_remove_filter(installed);
  if (dbus_connection_add_filter(widgets->session_bus, dbus_service_message_filter, widgets, nullptr))
    installed = widgets;
  DBusError error;
  dbus_error_init(&error);
  dbus_bus_add_match(widgets->session_bus, "type='method_call',destination='com.sivra.tunelark'", &error);
  dbus_error_free(&error);
  peer_access_watch(widgets->session_bus);
}

}  // namespace

DBusHandlerResult dbus_service_message_filter(DBusConnection *connection, DBusMessage *message, void *data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  if (peer_access_note(connection, message))
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char *interface = dbus_message_get_interface(message);
  if (interface == nullptr || std::strcmp(interface, kServiceInterface) != 0 || widgets == nullptr)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  int type = dbus_message_get_type(message);
  if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN)
    return DBUS_HANDLER_RESULT_HANDLED;
  const char *name = dbus_message_get_member(message);
  if (type != DBUS_MESSAGE_TYPE_METHOD_CALL || name == nullptr)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const ServiceMember *member = find_member(name);
  if (member == nullptr)
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  if (!peer_access_allowed(connection, dbus_message_get_sender(message)))
    refuse(connection, message, member->member);
  else if (std::strcmp(member->member, "uninstall") == 0)
    serve(connection, message, *member, widgets);
  else if (intake == Intake::refuse)
    send_error(connection, message, DBUS_ERROR_FAILED, kStartFailed);
  // Until the kept calls are served, a later one waits behind them.
  else if (intake == Intake::keep || !kept.empty())
    kept.push_back({connection, dbus_message_ref(message), member});
  else
    serve(connection, message, *member, widgets);
  return DBUS_HANDLER_RESULT_HANDLED;
}

namespace {

// Installs the filter for the record, taking members in `mode`; false without record or connection.
bool install_with(AppWidgets *widgets, Intake mode) {
  if (widgets == nullptr || widgets->session_bus == nullptr)
    return false;
  install(widgets);
  intake = mode;
  return true;
}

}  // namespace

gboolean dbus_service_hold(AppWidgets *widgets) {
  return install_with(widgets, Intake::keep);
}

gboolean dbus_service_refuse(AppWidgets *widgets) {
  if (!install_with(widgets, Intake::refuse))
    return FALSE;
  if (serve_kept_source != 0)
    g_source_remove(serve_kept_source);
  serve_kept_source = 0;
  end_kept(widgets, kStartFailed);
  return TRUE;
}

gboolean dbus_service_add_filter(AppWidgets *widgets) {
  if (!install_with(widgets, Intake::serve))
    return FALSE;
  // From the main loop, first thing: the caller may hold the GDK lock, which serving takes.
  if (!kept.empty() && serve_kept_source == 0)
    serve_kept_source = g_idle_add_full(G_PRIORITY_HIGH, serve_kept, widgets, nullptr);
  return TRUE;
}

gboolean dbus_service_remove_filter(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->session_bus == nullptr)
    return FALSE;
  if (installed != nullptr) {
    dbus_connection_remove_filter(installed->session_bus, dbus_service_message_filter, installed);
    peer_access_unwatch(installed->session_bus);
    if (serve_kept_source != 0)
      g_source_remove(serve_kept_source);
    serve_kept_source = 0;
    end_kept(installed, "The program is quitting");
    installed = nullptr;
  }
  intake = Intake::serve;
  remote_cancel_track_timer();
  return TRUE;
}
