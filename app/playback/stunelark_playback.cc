#include "app/playback/stunelark_playback.h"

#include <gdk/gdk.h>

#include <mutex>
#include <string>
#include <utility>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/didl.h"
#include "app/dbus/bus_call.h"
#include "app/dbus/dbus_service.h"
#include "app/dbus/notify.h"
#include "app/playback/playback_glue.h"
#include "app/playback/playctl.h"
#include "app/playback/station_kind.h"
#include "app/renderer/renderer.h"
#include "client/tunelark.h"
#include "platform/osso/osso_context.h"
#include "ui/banner.h"
#include "ui/nowplaying.h"
#include "ui/pages.h"

namespace {

constexpr char kDiscardedReason[] = "Playback discarded\n";
constexpr char kStopFailedReason[] = "Error during stoping the stream\n";
constexpr char kDeviceReserved[] = "Audio device is reserved by other application";

// The policy's last PLAY request that has had no answer yet. Guarded by pending_mutex, which is
// taken under the GDK lock (never the other way round) and only around the pointer itself.
std::mutex pending_mutex;
pb_req_t *pending_request = nullptr;

pb_req_t *take_pending() {
  std::lock_guard lock(pending_mutex);
  return std::exchange(pending_request, nullptr);
}

void set_pending(pb_req_t *req) {
  std::lock_guard lock(pending_mutex);
  pending_request = req;
}

// Forgets `req` when it is the pending request; FALSE when it is not (it was replaced or ended).
gboolean forget_pending(pb_req_t *req) {
  std::lock_guard lock(pending_mutex);
  if (req == nullptr || req != pending_request)
    return FALSE;
  pending_request = nullptr;
  return TRUE;
}

// Under the GDK lock.
void discard_pending(AppWidgets *widgets) {
  if (pb_req_t *req = take_pending())
    pb_playback_req_discarded(widgets->playback, req, kDiscardedReason);
}

// Asks the policy for PLAY; the answer comes to stunelark_request_cb. Takes the GDK lock.
void ask_to_play(AppWidgets *widgets) {
  gdk_threads_enter();
  discard_pending(widgets);
  set_pending(pb_playback_req_state(widgets->playback, PB_STATE_PLAY, stunelark_request_cb, widgets));
  gdk_threads_leave();
}

// Tells the policy that nothing plays any more. Takes the GDK lock.
void release_policy(AppWidgets *widgets) {
  gdk_threads_enter();
  if (widgets->playback != nullptr)
    pb_playback_req_completed(widgets->playback,
                              pb_playback_req_state(widgets->playback, PB_STATE_STOP, nullptr, nullptr));
  gdk_threads_leave();
}

TunelarkPlayer *player_of(AppWidgets *widgets) {
  return widgets != nullptr && widgets->tunelark != nullptr ? widgets->tunelark->player : nullptr;
}

// The renderer state to post from the main loop, ahead of ordinary idles.
gboolean set_state_idle(gpointer data) {
  if (AppWidgets *widgets = stunelark_app())
    renderer_set_state(widgets, static_cast<RendererState>(GPOINTER_TO_INT(data)));
  return G_SOURCE_REMOVE;
}

void post_state(RendererState state) {
  g_idle_add_full(G_PRIORITY_HIGH_IDLE, set_state_idle, GINT_TO_POINTER(state), nullptr);
}

gboolean stop_renderer_idle(gpointer) {
  if (AppWidgets *widgets = stunelark_app())
    renderer_request_stop(widgets);
  return G_SOURCE_REMOVE;
}

// What the view shows after the policy stopped a station.
gboolean station_stopped_idle(gpointer) {
  if (AppWidgets *widgets = stunelark_app()) {
    nowplaying_update_buttons(widgets, RENDERER_STOPPED);
    renderer_set_state_value(RENDERER_STOPPED);
    nowplaying_set_position(widgets, 0);
  }
  return G_SOURCE_REMOVE;
}

// The policy's pause goes through the program's own service, like the view's pause button.
gboolean send_own_pause(AppWidgets *widgets) {
  return bus_call_send(osso_get_dbus_connection(widgets->osso),
                       {kServiceName, kServicePath, kServiceInterface, "pause"});
}

void ignore_hint(pb_playback_t *, const int[], void *) {}

gboolean progress_banner_shown() {
  return banner_progress_is_shown();
}

}  // namespace

void stunelark_init(AppWidgets *widgets) {
  if (widgets == nullptr)
    return;
  stunelark_set_app(widgets);
  widgets->tunelark = tunelark_init();
  if (widgets->session_bus != nullptr) {
    widgets->playback =
        pb_playback_new(widgets->session_bus, PB_CLASS_MEDIA, PB_STATE_STOP, stunelark_policy_cb, widgets);
    pb_playback_set_state_hint(widgets->playback, ignore_hint, nullptr);
  }
  play_count_load(widgets->gconf);
  // Without a client (unusable service settings) start-up ends; there is no player to hear.
  if (widgets->tunelark != nullptr)
    tunelark_set_message_callback(widgets->tunelark, stunelark_message_callback, widgets);
  tunelark_pipeline_set_hooks({playctl_get_mute, progress_banner_shown});
}

void stunelark_exit(AppWidgets *widgets) {
  if (widgets == nullptr)
    return;
  set_pending(nullptr);
  pb_playback_destroy(widgets->playback);
  widgets->playback = nullptr;
  // The pages' workers call the client.
  pages_end_calls(widgets);
  tunelark_destroy(widgets->tunelark);
  widgets->tunelark = nullptr;
  stunelark_set_app(nullptr);
}

gboolean stunelark_play(AppWidgets *widgets) {
  if (widgets == nullptr || renderer_get_state() == RENDERER_PLAYING)
    return FALSE;
  banner_show_progress(0.0, app_text("plovan_buffering"));
  if (TunelarkPlayer *player = player_of(widgets))
    player->stop_flag = false;
  if (widgets->playback == nullptr) {
    // Without a policy object there is nobody to ask: play at once.
    renderer_request_play_song(widgets);
    return TRUE;
  }
  ask_to_play(widgets);
  return TRUE;
}

gboolean stunelark_play_song(AppWidgets *widgets) {
  TunelarkPlayer *player = player_of(widgets);
  if (player == nullptr)
    return FALSE;
  char *didl = nullptr, *track = nullptr, *station = nullptr;
  if (renderer_get_media(&didl)) {
    didl_get_id(didl, &track);
    if (kind_is_station_track(renderer_get_kind()))
      didl_get_parent_id(didl, &station);
  }
  g_free(didl);
  renderer_set_state_value(RENDERER_PLAYING);
  nowplaying_update_buttons(widgets, RENDERER_PLAYING);
  gboolean playing = track != nullptr && tunelark_player_play_track(player, track, station) == 0;
  g_free(track);
  g_free(station);
  if (!playing) {
    renderer_set_state_value(RENDERER_STOPPED);
    release_policy(widgets);
  }
  return playing;
}

gboolean stunelark_pause(AppWidgets *widgets) {
  TunelarkPlayer *player = player_of(widgets);
  if (player == nullptr)
    return FALSE;
  if (renderer_get_state() == RENDERER_PLAYING) {
    tunelark_player_pause(player);
    return TRUE;
  }
  if (widgets->playback == nullptr) {
    tunelark_player_resume(player);
    return TRUE;
  }
  ask_to_play(widgets);  // the answer resumes the player
  return TRUE;
}

gboolean stunelark_stop(AppWidgets *widgets) {
  if (widgets == nullptr)
    return TRUE;
  gdk_threads_enter();
  discard_pending(widgets);
  gdk_threads_leave();
  if (TunelarkPlayer *player = player_of(widgets)) {
    tunelark_player_stop(player);
    nowplaying_update_buttons(widgets, RENDERER_STOPPED);
    renderer_set_state_value(RENDERER_STOPPED);
    banner_show_progress(-1.0, nullptr);
    release_policy(widgets);
  }
  return TRUE;
}

gboolean stunelark_set_mute(AppWidgets *widgets, gboolean mute) {
  TunelarkPlayer *player = player_of(widgets);
  return player != nullptr && tunelark_player_set_mute(player, mute);
}

gboolean stunelark_set_volume(AppWidgets *widgets, int volume) {
  TunelarkPlayer *player = player_of(widgets);
  if (player == nullptr)
    return FALSE;
  tunelark_player_set_volume(player, CLAMP(volume, 0, 100) / 100.0f);
  return TRUE;
}

gboolean stunelark_get_position(AppWidgets *widgets, int *seconds) {
  TunelarkPlayer *player = player_of(widgets);
  return player != nullptr && seconds != nullptr && tunelark_player_get_position(player, seconds);
}

void stunelark_request_cb(pb_playback_t *pb, pb_state_e granted, const char *, pb_req_t *req, void *data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  // An answer to a request that was replaced or discarded meanwhile is stale: a stop or a newer
  // play has decided already.
  gdk_threads_enter();
  gboolean current = forget_pending(req);
  if (current && granted == PB_STATE_NONE)
    pb_playback_req_discarded(pb, req, "Request failed");
  else if (granted != PB_STATE_STOP)
    pb_playback_req_completed(pb, req);
  gdk_threads_leave();
  if (!current || widgets == nullptr)
    return;
  TunelarkPlayer *player = player_of(widgets);
  if (granted == PB_STATE_NONE) {
    // A refused resume leaves the track paused: the state that the pause toggled says so again,
    // once the transport thread has set the toggled state (the answer may overtake it).
    if (player != nullptr && tunelark_player_is_paused()) {
      std::lock_guard toggled(playctl_pause_lock());
      post_state(RENDERER_PAUSED);
    }
    else
      g_idle_add_full(G_PRIORITY_HIGH_IDLE, stop_renderer_idle, nullptr, nullptr);
    banner_show_information(kDeviceReserved);
    notify_error_all(widgets->osso, kDeviceReserved, FALSE);
    return;
  }
  if (granted != PB_STATE_PLAY || player == nullptr)
    return;
  if (tunelark_player_is_paused()) {
    tunelark_player_resume(player);
    if (tunelark_player_is_playing())
      post_state(RENDERER_PLAYING);
  } else if (tunelark_player_is_stopped()) {
    renderer_request_play_song(widgets);
  }
}

void stunelark_policy_cb(pb_playback_t *pb, pb_state_e requested, pb_req_t *req, void *data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  const char *refusal = nullptr;
  if (requested == PB_STATE_PLAY)
    refusal = "Play request from manager not allowed\n";
  else if (requested != PB_STATE_STOP || widgets == nullptr)
    refusal = "Unknown state\n";
  else if (tunelark_player_is_playing() && !kind_is_station_track(renderer_get_kind()))
    refusal = send_own_pause(widgets) ? nullptr : kStopFailedReason;
  else if (tunelark_player_is_playing()) {
    // A station cannot be paused: it stops.
    TunelarkPlayer *player = player_of(widgets);
    if (player == nullptr) {
      refusal = kStopFailedReason;
    } else {
      tunelark_player_stop(player);
      banner_show_progress(-1.0, nullptr);
      g_idle_add_full(G_PRIORITY_HIGH_IDLE, station_stopped_idle, nullptr, nullptr);
    }
  }
  gdk_threads_enter();
  if (refusal != nullptr)
    pb_playback_req_discarded(pb, req, refusal);
  else
    pb_playback_req_completed(pb, req);
  gdk_threads_leave();
}
