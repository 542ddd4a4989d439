// Notices to the desktop applet and the phone remote (library tunelark_app_dbus): one-way method
// calls, sent without waiting for anything. Each receiver is addressed by its service name, its
// object path and an interface named like the service. Without a context or connection, or when
// the message cannot be built, nothing is sent and the result is FALSE. The `_all` forms tell the
// applet first, then the remote.
//
// Threads: any thread (libdbus connections may be shared between threads).
#pragma once

#include <glib.h>

struct DBusConnection;
typedef struct osso_af_context_t osso_context_t;

// The receivers.
inline constexpr const char *kAppletService = "com.sivra.tunelarkapplet";
inline constexpr const char *kAppletPath = "/com/sivra/tunelarkapplet";
inline constexpr const char *kRemoteService = "com.sivra.tunelark_remote";
inline constexpr const char *kRemotePath = "/com/sivra/tunelark_remote";

// "tunelark_close": the program is going away.
gboolean notify_close(osso_context_t *osso, const char *service, const char *path);
gboolean notify_close_all(osso_context_t *osso);
gboolean notify_remote_close(osso_context_t *osso);

// "start_server" to the remote, which the bus starts for it when it is not running.
gboolean notify_remote_start_server(osso_context_t *osso);

// "state_changed" (string "playing", "paused" or "stopped"; boolean: a station of kind 76 or 77
// is current) on `connection`.
gboolean notify_state_changed(DBusConnection *connection, const char *service, const char *path);
gboolean notify_state_changed_all(DBusConnection *connection);

// With rows in the play queue: "state_changed" to both and "metadata" to the applet. With none:
// "playlist_data" (int32 0, int32 sign-in state) to the applet when `flag` is set, and to the
// remote always.
void notify_playlist_data(osso_context_t *osso, gboolean flag);

// To the applet: the current item's title, album, artist and duration text; new album art was
// saved; the position text; the buffering fraction ("%f"); a service error note was answered.
gboolean applet_send_metadata(osso_context_t *osso);
gboolean applet_send_album_art(osso_context_t *osso);
gboolean applet_send_pos_update(osso_context_t *osso, const char *text);
gboolean applet_send_buffer_update(osso_context_t *osso, float fraction);
gboolean applet_send_error_handled(osso_context_t *osso, gboolean handled);

// "error" with a text and whether it is shown as a modal note.
gboolean notify_error(osso_context_t *osso, const char *service, const char *path, const char *text, gboolean modal);
gboolean notify_error_all(osso_context_t *osso, const char *text, gboolean modal);

// "skip_enabled" / "skip_disabled" and "rew_enabled" / "rew_disabled".
gboolean notify_skip(osso_context_t *osso, gboolean enabled, const char *service, const char *path);
gboolean notify_skip_all(osso_context_t *osso, gboolean enabled);
gboolean notify_rew(osso_context_t *osso, gboolean enabled, const char *service, const char *path);
gboolean notify_rew_all(osso_context_t *osso, gboolean enabled);
