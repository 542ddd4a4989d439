/*
 * Keeps one process-wide record of the current media and its playback state, and announces changes
 * on the session bus. Setters and getters share the record under one mutex, and strings leave it
 * only as copies. A state change runs through renderer_set_state, which settles the state the
 * media's kind allows, stores it, signals listeners if it differs, then updates the buttons and
 * posts a queue redraw. Storing new media sends no signal: media_changed goes out only through its
 * own call.
 */
#include "app/renderer/renderer.h"

#include <dbus/dbus.h>
#include <gtk/gtk.h>

#include <atomic>
#include <mutex>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "app/core/time_text.h"
#include "app/dbus/notify.h"
#include "app/playback/playctl.h"
#include "app/playlist/playlist.h"
#include "ui/nowplaying.h"

namespace {

constexpr const char *kObjectPath = "/com/sivra/tunelark";
constexpr const char *kInterface = "com.sivra.tunelark";

// The renderer mutex guards every field of `model`.
std::mutex renderer_mutex;
// Starts as stopped and ended with no media, so the getters give usable answers before anything
// has been set.
struct {
  char *media = nullptr;
  char *address = nullptr;
  int kind = ITEM_KIND_NONE;
  int duration = 0;
  RendererState state = RENDERER_STOPPED;
  gboolean ended = TRUE;
} model;

// One pending redraw of the play-queue view is enough.
std::atomic<bool> redraw_posted{false};

gboolean redraw_idle(gpointer data) {
  // Cleared before drawing, not after: a change that arrives during the redraw can then post
  // another one instead of being lost.
  redraw_posted = false;
  gdk_threads_enter();
  playlist_queue_redraw(static_cast<AppWidgets *>(data));
  gdk_threads_leave();
  return FALSE;
}

void post_playlist_redraw(AppWidgets *widgets) {
  // The exchange sets the flag and tells whether it was already set. Of three requests before the
  // idle runs, the first reads false and adds it; the other two read true and add nothing.
  if (!redraw_posted.exchange(true)) {
    g_idle_add(redraw_idle, widgets);
  }
}

// Emits `signal` with the arguments that follow (libdbus's varargs form) on the shared session
// bus, which main keeps open; no bus, nothing.
void emit(const char *signal, int first_type, ...) {
  DBusConnection *bus = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
  if (bus == nullptr) {
    return;
  }
  DBusMessage *message = dbus_message_new_signal(kObjectPath, kInterface, signal);
  if (message != nullptr) {
    va_list args;
    va_start(args, first_type);
    // libdbus takes the address of each value, so for a string the caller passes a pointer to its
    // char pointer, and the list must end with DBUS_TYPE_INVALID.
    if (dbus_message_append_args_valist(message, first_type, args)) {
      dbus_connection_send(bus, message, nullptr);
      // Blocks until the outgoing queue is written, so the signal doesn't depend on the main loop
      // running.
      dbus_connection_flush(bus);
    }
    va_end(args);
    dbus_message_unref(message);
  }
  // Drops only the reference dbus_bus_get added above; the shared connection lives on through the
  // record's own.
  dbus_connection_unref(bus);
}

// With no value, `out` is set to NULL and the result is FALSE; otherwise the caller owns the copy
// and frees it with g_free.
gboolean copy_out(const char *value, char **out) {
  if (out == nullptr) {
    return FALSE;
  }
  *out = g_strdup(value);
  return value != nullptr;
}

}  // namespace

const char *renderer_state_text(RendererState state) {
  switch (state) {
    case RENDERER_PLAYING:
      return "playing";
    case RENDERER_PAUSED:
      return "paused";
    default:
      return "stopped";
  }
}


gboolean renderer_model_create(AppWidgets *) {
  return TRUE;
}

void renderer_model_free(AppWidgets *) {
  // Frees both strings but leaves kind, duration and state as they were.
  renderer_set_media(nullptr);
}

void renderer_set_media(const char *didl) {
  char *media = nullptr;
  char *address = nullptr;
  int kind = 0;
  int duration = 0;
  if (didl != nullptr) {
    media = g_strdup(didl);
    kind = didl_get_kind(didl);
    if (!didl_get_res(didl, &address)) {
      address = nullptr;
    }
    char *duration_text = nullptr;
    if (didl_get_duration(didl, &duration_text)) {
      duration = time_string_to_seconds(duration_text);
    }
    g_free(duration_text);
  }
  // The parsing above works on locals, so the lock covers only the swap and readers never see the
  // new media with the old address.
  std::lock_guard lock(renderer_mutex);
  g_free(model.media);
  g_free(model.address);
  model.media = media;
  model.address = address;
  // Clearing with NULL keeps the last kind and duration, so renderer_set_state still chooses its
  // branch by the previous item's kind.
  if (didl != nullptr) {
    model.kind = kind;
    model.duration = duration;
  }
}

gboolean renderer_get_media(char **out) {
  std::lock_guard lock(renderer_mutex);
  return copy_out(model.media, out);
}

gboolean renderer_get_uri(char **out) {
  std::lock_guard lock(renderer_mutex);
  return copy_out(model.address, out);
}

int renderer_get_kind() {
  std::lock_guard lock(renderer_mutex);
  return model.kind;
}

int renderer_get_duration() {
  std::lock_guard lock(renderer_mutex);
  return model.duration;
}

RendererState renderer_get_state() {
  std::lock_guard lock(renderer_mutex);
  return model.state;
}

void renderer_set_ended(gboolean ended) {
  std::lock_guard lock(renderer_mutex);
  model.ended = ended ? TRUE : FALSE;
}

gboolean renderer_get_ended() {
  std::lock_guard lock(renderer_mutex);
  return model.ended;
}

void renderer_set_state_value(RendererState state) {
  bool changed;
  {
    std::lock_guard lock(renderer_mutex);
    changed = model.state != state;
    model.state = state;
  }
  // Signalled after the lock is released, since the bus flush may block. Setting PLAYING twice
  // signals once: the second call finds no change.
  if (changed) {
    renderer_emit_state_changed(state);
  }
}

void renderer_set_state(AppWidgets *widgets, RendererState state) {
  int kind = renderer_get_kind();
  if (kind != ITEM_KIND_AUDIO && kind != ITEM_KIND_VIDEO) {
    if (!stunelark_kind_is_service_item(kind)) {
      // Nothing this renderer can play: it stays stopped.
      nowplaying_update_buttons(widgets, RENDERER_STOPPED);
      renderer_set_state_value(RENDERER_STOPPED);
      nowplaying_set_position(widgets, 0);
      post_playlist_redraw(widgets);
      return;
    }
    if (state == RENDERER_PLAYING) {
      // A new track starts with the volume and mute the user chose.
      playctl_set_volume(widgets, playctl_get_volume());
      playctl_set_mute(widgets, playctl_get_mute());
    }
  }
  renderer_set_state_value(state);
  nowplaying_update_buttons(widgets, state);
  if (state == RENDERER_STOPPED) {
    nowplaying_set_position(widgets, 0);
  }
  post_playlist_redraw(widgets);
}

void renderer_emit_state_changed(RendererState state) {
  const char *name = renderer_state_text(state);
  emit("state_changed", DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  DBusConnection *bus = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
  notify_state_changed_all(bus);
  if (bus != nullptr) {
    dbus_connection_unref(bus);
  }
}

void renderer_emit_media_changed(const char *didl) {
  char *title = nullptr;
  char *artist = nullptr;
  char *duration_text = nullptr;
  didl_get_title(didl, &title);
  didl_get_artist(didl, &artist);
  didl_get_duration(didl, &duration_text);
  const char *title_arg = title != nullptr ? title : app_text("plovan_server_no_title");
  const char *artist_arg = artist != nullptr ? artist : app_text("plovan_unknown_artist");
  dbus_int32_t duration = time_string_to_seconds(duration_text);
  dbus_int32_t kind = didl_get_kind(didl);
  // The arguments are 32-bit variables because libdbus reads exactly that width from each address
  // for DBUS_TYPE_INT32.
  emit("media_changed", DBUS_TYPE_STRING, &title_arg, DBUS_TYPE_STRING, &artist_arg, DBUS_TYPE_INT32, &duration,
       DBUS_TYPE_INT32, &kind, DBUS_TYPE_INVALID);
  g_free(title);
  g_free(artist);
  g_free(duration_text);
}
