// The operations that queue requests to the transport thread, and the sequencing rules.
#include <algorithm>

#include "app/core/app_record.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "client/session.h"
#include "client/track_start_order.h"
#include "client/tunelark.h"
#include "ui/banner.h"

namespace {

// The one builder under every request operation: this device is the target unless `args` says.
gboolean queue_request(AppWidgets *widgets, RendererRequestCode code, const RendererArgs &args = {}) {
  if (widgets == nullptr) {
    return FALSE;
  }
  return renderer_enqueue(renderer_request_new(code, args));
}

}  // namespace

gboolean renderer_request_play(AppWidgets *widgets) {
  // Said before the SET_MEDIA queued with it can show the item: the picture's load that follows
  // waits for the track's base stream, though the player has not begun the start yet.
  if (widgets != nullptr)
    TunelarkTrackStartOrder::get().start_decided();
  return queue_request(widgets, RENDERER_REQ_PLAY);
}

gboolean renderer_request_play_song(AppWidgets *widgets) {
  return queue_request(widgets, RENDERER_REQ_PLAY_SONG);
}

gboolean renderer_request_pause(AppWidgets *widgets) {
  return queue_request(widgets, RENDERER_REQ_PAUSE);
}

gboolean renderer_request_seek(AppWidgets *widgets, int seconds) {
  return queue_request(widgets, RENDERER_REQ_SEEK, {.number = seconds});
}

gboolean renderer_request_mute(AppWidgets *widgets, gboolean mute) {
  return queue_request(widgets, RENDERER_REQ_MUTE, {.number = mute ? TRUE : FALSE});
}

gboolean renderer_request_volume(AppWidgets *widgets, int volume) {
  return queue_request(widgets, RENDERER_REQ_VOLUME, {.number = std::clamp(volume, 0, 100)});
}

gboolean renderer_request_rate(AppWidgets *widgets, const char *track_id, int rating) {
  if (track_id == nullptr) {
    return FALSE;
  }
  return queue_request(widgets, RENDERER_REQ_RATE, {.renderer = track_id, .number = rating});
}

gboolean renderer_request_next_info(AppWidgets *widgets) {
  char *title = nullptr;
  char *server = nullptr;
  char *id = nullptr;
  gboolean queued = FALSE;
  if (widgets != nullptr && playlist_get_next_item(widgets, &title, &server, &id)) {
    // Queued only when there is a next item; the request copies both texts, so they are freed
    // below either way, and g_free accepts NULL.
    queued = queue_request(widgets, RENDERER_REQ_NEXT_INFO, {.text1 = server, .text2 = id});
  }
  g_free(title);
  g_free(server);
  g_free(id);
  return queued;
}

gboolean renderer_request_stop(AppWidgets *widgets) {
  if (widgets == nullptr) {
    return FALSE;
  }
  if (widgets->tunelark != nullptr && widgets->tunelark->player != nullptr) {
    banner_show_progress(-1.0, nullptr);
    // Set from the calling thread because the transport thread may be inside that start and would
    // reach the queued STOP only after it.
    widgets->tunelark->player->stop_flag = true;  // a track start under way gives up
  }
  TunelarkTrackStartOrder::get().start_called_off();
  RendererRequest *request = renderer_request_new(RENDERER_REQ_STOP, {});
  // The state turns to stopped here, before the transport thread acts, so a caller that needs the
  // earlier state must read it first, as renderer_play_current does.
  renderer_set_state(widgets, RENDERER_STOPPED);
  return renderer_enqueue(request);
}

gboolean renderer_request_set_media(AppWidgets *widgets) {
  char *title = nullptr;
  char *server = nullptr;
  char *id = nullptr;
  if (widgets == nullptr || !playlist_get_current_item(widgets, &title, &server, &id)) {
    return FALSE;
  }
  // Makes a lookup under way drop its result; renderer_details_load sets the flag back to 0 when
  // the new item's load runs.
  widgets->metadata_cancel = 1;
  RendererRequest *request =
      renderer_request_new(RENDERER_REQ_SET_MEDIA, {.text1 = server, .text2 = id, .text3 = title});
  g_free(title);
  g_free(server);
  g_free(id);
  // STOP goes in ahead of SET_MEDIA and removes a pending PLAY (3 is below 4) meant for the
  // earlier item. The two share priority 3, so SET_MEDIA does not remove the STOP.
  renderer_request_stop(widgets);
  return renderer_enqueue(request);
}

gboolean renderer_request_clear_view(AppWidgets *widgets) {
  if (widgets == nullptr) {
    return FALSE;
  }
  widgets->metadata_cancel = 1;
  return queue_request(widgets, RENDERER_REQ_CLEAR_VIEW);
}

gboolean renderer_request_report(TunelarkMeteringInfo *info) {
  if (info == nullptr) {
    return FALSE;
  }
  if (info->playtime <= 0) {
    // `info` belongs to this function from the call on, so a dropped one is freed here.
    tunelark_metering_info_free(info);
    return FALSE;
  }
  return renderer_enqueue(renderer_request_new(RENDERER_REQ_REPORT, {.info = info}));
}

gboolean renderer_play_current(AppWidgets *widgets) {
  if (widgets == nullptr) {
    return FALSE;
  }
  // Read before renderer_request_set_media, which can set the state to stopped and so hide from
  // the test below that the item was playing.
  RendererState state = renderer_get_state();
  renderer_request_set_media(widgets);
  // A paused item plays again, and so does a stopped one whose ended flag is FALSE; stopped with
  // the flag TRUE, it is only loaded.
  if (state != RENDERER_STOPPED || !renderer_get_ended()) {
    renderer_request_play(widgets);
  }
  // The order matters to coalescing: PLAY (4) would remove a NEXT_INFO (7) queued before it, and
  // SET_MEDIA (3) would remove a PLAY.
  renderer_request_next_info(widgets);
  return TRUE;
}

gboolean renderer_auto_advance(AppWidgets *widgets) {
  if (widgets == nullptr || playlist_get_count() == 0) {
    return FALSE;
  }
  switch (playlist_get_repeat()) {
    case PLAYLIST_REPEAT_ONE:
      return renderer_play_current(widgets);
    case PLAYLIST_REPEAT_ALL:
      // With a single item there is no other to step to, so the same one is replayed.
      if (playlist_get_count() > 1) {
        playlist_step(widgets, 1);
      }
      return renderer_play_current(widgets);
    default:
      if (playlist_is_at_end(widgets)) {
        // While this flag stands, renderer_play_current called in the stopped state loads the item
        // without playing it.
        renderer_set_ended(TRUE);
        return FALSE;
      }
      playlist_step(widgets, 1);
      return renderer_play_current(widgets);
  }
}
