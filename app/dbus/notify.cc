/*
 * Turns program events into one-way D-Bus method calls to the applet and the remote. Each public
 * function gathers its values, often read from the renderer or the play queue at that moment, and
 * hands them to notice_send, which makes the bus call. The functions for both receivers walk one
 * table, either through notice_send_all or, for the state, in a loop of their own. Nothing is
 * stored between calls, so a notice shows the state as it was when sent.
 */
#include "app/dbus/notify.h"

#include "app/core/didl.h"
#include "app/core/time_text.h"
#include "app/dbus/bus_call.h"
#include "app/dbus/dbus_service.h"
#include "app/playback/login_state.h"
#include "app/playback/station_kind.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "platform/osso/osso_context.h"

namespace {

// A receiver of notices.
struct NoticeReceiver {
  const char *service;  // also the interface
  const char *path;
};

// The applet, then the remote.
constexpr NoticeReceiver receivers[] = {{kAppletService, kAppletPath}, {kRemoteService, kRemotePath}};

// Every notice goes through here: no answer asked for, the receiver started only for `auto_start`.
gboolean notice_send(DBusConnection *connection, const char *service, const char *path, const char *member,
                     std::initializer_list<BusArg> args = {}, bool auto_start = false) {
  // A caller may pass a NULL service: nothing is sent then, not even to the other receiver.
  if (service == nullptr)
    return FALSE;
  // The service name is given twice, as the destination and as the interface of the call.
  return bus_call_send(connection, {service, path, service, member, true, auto_start}, args);
}

// The same notice to every receiver, in table order.
gboolean notice_send_all(DBusConnection *connection, const char *member, std::initializer_list<BusArg> args = {}) {
  if (connection == nullptr)
    return FALSE;
  for (const NoticeReceiver &receiver : receivers)
    notice_send(connection, receiver.service, receiver.path, member, args);
  // TRUE says only that there was a connection. The result of each send is dropped, so one
  // receiver's failure neither stops the loop nor reaches the caller.
  return TRUE;
}

DBusConnection *connection_of(osso_context_t *osso) {
  return osso_get_dbus_connection(osso);
}

// An owned copy of one field of the DIDL-Lite text, read as "" when missing.
struct Field {
  // Filled through its address by the didl_get_ readers and freed with g_free, so only
  // GLib-allocated text may go in. A copy of a Field would free the same text twice; keep it as a
  // local.
  char *text = nullptr;
  ~Field() { g_free(text); }
  const char *get() const { return text != nullptr ? text : ""; }
};

}  // namespace

gboolean notify_close(osso_context_t *osso, const char *service, const char *path) {
  return notice_send(connection_of(osso), service, path, "tunelark_close");
}

gboolean notify_close_all(osso_context_t *osso) {
  return notice_send_all(connection_of(osso), "tunelark_close");
}

// TRUE whatever became of the send, unlike notify_close.
gboolean notify_remote_close(osso_context_t *osso) {
  notify_close(osso, kRemoteService, kRemotePath);
  return TRUE;
}

gboolean notify_remote_start_server(osso_context_t *osso) {
  // The one notice here that passes auto_start as true; the others leave a receiver that is not
  // running alone.
  return notice_send(connection_of(osso), kRemoteService, kRemotePath, "start_server", {}, true);
}

gboolean notify_state_changed(DBusConnection *connection, const char *service, const char *path) {
  return notice_send(connection, service, path, "state_changed",
                     {BusArg::string(renderer_state_text(renderer_get_state())),
                      BusArg::boolean(kind_is_station_track(renderer_get_kind()))});
}

gboolean notify_state_changed_all(DBusConnection *connection) {
  if (connection == nullptr)
    return FALSE;
  // The state is read anew for each receiver, not once for both.
  for (const NoticeReceiver &receiver : receivers)
    notify_state_changed(connection, receiver.service, receiver.path);
  return TRUE;
}

void notify_playlist_data(osso_context_t *osso, gboolean flag) {
  int rows = playlist_get_count();
  // With a queue to show, `flag` plays no part. With 0 rows and `flag` FALSE, the remote alone is
  // told.
  if (rows >= 1) {
    notify_state_changed_all(connection_of(osso));
    applet_send_metadata(osso);
    return;
  }
  // Being a named variable, the list keeps its values alive to the end of the function, so both
  // sends can read them.
  std::initializer_list<BusArg> args = {BusArg::int32(rows), BusArg::int32(server_get_login_state())};
  if (flag)
    notice_send(connection_of(osso), kAppletService, kAppletPath, "playlist_data", args);
  notice_send(connection_of(osso), kRemoteService, kRemotePath, "playlist_data", args);
}

gboolean applet_send_metadata(osso_context_t *osso) {
  // Checked first, so that no text is copied when there is nobody to send it to.
  if (connection_of(osso) == nullptr)
    return FALSE;
  char *didl = nullptr;
  Field title, album, artist;
  // Without a current item the three fields stay NULL and go out as empty strings; the notice is
  // still sent.
  if (renderer_get_media(&didl)) {
    didl_get_title(didl, &title.text);
    didl_get_album(didl, &album.text);
    didl_get_artist(didl, &artist.text);
    g_free(didl);
  }
  int seconds = renderer_get_duration();
  // A duration below one second, such as 0, is sent as "00:00". It is duplicated because Field
  // frees its text. The fields outlive the send, which borrows their pointers.
  Field duration{seconds >= 1 ? time_seconds_to_string(seconds) : g_strdup("00:00")};
  return notice_send(connection_of(osso), kAppletService, kAppletPath, "metadata",
                     {BusArg::string(title.get()), BusArg::string(album.get()), BusArg::string(artist.get()),
                      BusArg::string(duration.get())});
}

gboolean applet_send_album_art(osso_context_t *osso) {
  return notice_send(connection_of(osso), kAppletService, kAppletPath, "album_art", {BusArg::boolean(TRUE)});
}

gboolean applet_send_pos_update(osso_context_t *osso, const char *text) {
  return notice_send(connection_of(osso), kAppletService, kAppletPath, "pos_update", {BusArg::string(text)});
}

gboolean applet_send_buffer_update(osso_context_t *osso, float fraction) {
  gchar text[G_ASCII_DTOSTR_BUF_SIZE];
  // Formatted without regard to the locale, so the decimal separator is a point everywhere: 0.5
  // becomes "0.500000".
  g_ascii_formatd(text, sizeof text, "%f", fraction);
  return notice_send(connection_of(osso), kAppletService, kAppletPath, "buffer_update", {BusArg::string(text)});
}

gboolean applet_send_error_handled(osso_context_t *osso, gboolean handled) {
  return notice_send(connection_of(osso), kAppletService, kAppletPath, "error_handled", {BusArg::boolean(handled)});
}

gboolean notify_error(osso_context_t *osso, const char *service, const char *path, const char *text, gboolean modal) {
  return notice_send(connection_of(osso), service, path, "error", {BusArg::string(text), BusArg::boolean(modal)});
}

gboolean notify_error_all(osso_context_t *osso, const char *text, gboolean modal) {
  return notice_send_all(connection_of(osso), "error", {BusArg::string(text), BusArg::boolean(modal)});
}

gboolean notify_skip(osso_context_t *osso, gboolean enabled, const char *service, const char *path) {
  return notice_send(connection_of(osso), service, path, enabled ? "skip_enabled" : "skip_disabled");
}

gboolean notify_skip_all(osso_context_t *osso, gboolean enabled) {
  return notice_send_all(connection_of(osso), enabled ? "skip_enabled" : "skip_disabled");
}

gboolean notify_rew(osso_context_t *osso, gboolean enabled, const char *service, const char *path) {
  return notice_send(connection_of(osso), service, path, enabled ? "rew_enabled" : "rew_disabled");
}

gboolean notify_rew_all(osso_context_t *osso, gboolean enabled) {
  return notice_send_all(connection_of(osso), enabled ? "rew_enabled" : "rew_disabled");
}
