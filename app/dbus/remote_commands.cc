/*
 * Carries out the playback commands that arrive over D-Bus by passing them to the renderer and the
 * play queue. Previous and next move the queue position at once but start playback only after a
 * delay, through one shared timer that each further press restarts. The timer keeps the bare
 * record pointer, so it must be cancelled before that record goes away.
 */
#include "app/dbus/remote_commands.h"

#include <gdk/gdk.h>

#include "app/core/item_kind.h"
#include "app/playback/station_skips.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"

namespace {

constexpr guint track_delay_ms = 750;

// The pending previous/next start, 0 when none. Main thread.
guint track_timer = 0;

gboolean play_reached_item(gpointer data) {
  // Cleared before playing: this source ends by its return value, and a cancel made meanwhile must
  // not remove it again.
  track_timer = 0;
  // GLib runs timeouts without the GDK lock, so it is taken here.
  gdk_threads_enter();
  renderer_play_current(static_cast<AppWidgets *>(data));
  gdk_threads_leave();
  return G_SOURCE_REMOVE;
}

// A burst of presses starts only the item reached by the last one.
void restart_track_timer(AppWidgets *widgets) {
  remote_cancel_track_timer();
  // Presses at 0, 300 and 600 ms give a single start at about 1350 ms.
  track_timer = g_timeout_add(track_delay_ms, play_reached_item, widgets);
}

}  // namespace

void remote_cancel_track_timer() {
  if (track_timer != 0)
    g_source_remove(track_timer);
  track_timer = 0;
}

void remote_play(AppWidgets *widgets) {
  if (widgets == nullptr)
    return;
  renderer_set_ended(FALSE);
  if (renderer_get_state() != RENDERER_STOPPED)
    renderer_request_pause(widgets);
  else
    renderer_request_play(widgets);
}

void remote_pause(AppWidgets *widgets) {
  if (widgets != nullptr)
    renderer_request_pause(widgets);
}

void remote_stop(AppWidgets *widgets) {
  if (widgets == nullptr)
    return;
  renderer_set_ended(TRUE);
  renderer_request_stop(widgets);
}

void remote_previous(AppWidgets *widgets) {
  if (widgets == nullptr || playlist_get_count() == 0)
    return;
  // Wraps around: previous on the first item goes to the last.
  if (playlist_is_at_start(widgets))
    playlist_go_last(widgets);
  else
    playlist_step(widgets, -1);
  restart_track_timer(widgets);
}

void remote_next(AppWidgets *widgets) {
  if (widgets == nullptr || playlist_get_count() == 0)
    return;
  if (renderer_get_kind() == ITEM_KIND_ARTIST_STATION) {
    // Once the station's skips are used up, next waits for the ban to end like the button does.
    if (!stunelark_is_skip_enabled())
      return;
    // A station skips instead of stepping or wrapping, then shares the delayed start below.
    stunelark_station_skip(widgets);
  } else if (playlist_is_at_end(widgets)) {
    playlist_go_first(widgets);
  } else {
    playlist_step(widgets, 1);
  }
  restart_track_timer(widgets);
}

void remote_set_position(AppWidgets *widgets, int seconds) {
  if (widgets != nullptr)
    renderer_request_seek(widgets, seconds);
}

void remote_set_mute(AppWidgets *widgets, gboolean mute) {
  if (widgets != nullptr)
    renderer_request_mute(widgets, mute);
}

void remote_set_volume(AppWidgets *widgets, int volume) {
  if (widgets != nullptr)
    renderer_request_volume(widgets, volume);
}
