// What the transport thread does for each request. Transport thread only; no lock is held while
// an action runs.
#include "app/renderer/renderer_actions.h"

#include <gtk/gtk.h>

#include <cstring>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/descriptions.h"
#include "app/core/item_kind.h"
#include "app/playback/playctl.h"
#include "app/playback/stunelark_playback.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_details.h"
#include "app/renderer/renderer_transport.h"
#include "app/signin/stunelark_signin.h"
#include "client/library.h"
#include "client/session.h"
#include "client/track_start_order.h"
#include "ui/banner.h"
#include "ui/nowplaying.h"

namespace {

// Only items of the service are resolved and described here.
constexpr const char *kServiceServer = "TunelarkOnline";

// Valid only for codes whose table row gives param1 as a text, here SET_MEDIA and LOAD_METADATA.
// The request owns the text, so the pointer must not outlive it.
const char *text_param(const RendererRequest *request) {
  return reinterpret_cast<const char *>(request->param1);
}

bool is_service(const char *server) {
  return server != nullptr && std::strcmp(server, kServiceServer) == 0;
}

int number_param(const RendererRequest *request) {
  return static_cast<int>(request->param1);
}

}  // namespace

void renderer_stop_media(AppWidgets *widgets, const char *) {
  playctl_stop(widgets);
}

void renderer_action_play(AppWidgets *widgets, RendererRequest *) {
  const bool playing = playctl_play(widgets);
  if (playing) {
    renderer_set_state(widgets, RENDERER_PLAYING);
    // A new play earns failed details one more lookup; without this, the one used up during the
    // last play would still count.
    renderer_details_play_begins();
  }
  // Only a service item's play goes on to start the player: no picture waits for any other.
  if (!playing || !stunelark_kind_is_service_item(renderer_get_kind())) {
    // Takes back the start that renderer_request_play announced with start_decided, since no track
    // start follows; a picture's load would otherwise go on waiting for a base stream.
    TunelarkTrackStartOrder::get().start_called_off();
  }
}

void renderer_action_play_song(AppWidgets *widgets, RendererRequest *) {
  // Details that failed before the play are asked for once the track has started.
  if (stunelark_play_song(widgets))
    renderer_details_track_started(widgets);
}

void renderer_action_stop(AppWidgets *widgets, RendererRequest *request) {
  renderer_stop_media(widgets, request->renderer);
}

void renderer_action_pause(AppWidgets *widgets, RendererRequest *) {
  playctl_pause(widgets);
  nowplaying_tick(widgets);
}

void renderer_action_seek(AppWidgets *widgets, RendererRequest *request) {
  if (!playctl_seek(widgets, number_param(request))) {
    banner_show_information(app_text("plovan_seek_failed"));
  }
}

void renderer_action_stop_logout(AppWidgets *widgets, RendererRequest *request) {
  renderer_stop_media(widgets, request->renderer);
  // Playback stops before the sign-out; without a client there is nothing to sign out of and only
  // the stop is done.
  if (widgets->tunelark != nullptr) {
    stunelark_logout(widgets);
  }
}

void renderer_action_set_media(AppWidgets *widgets, RendererRequest *request) {
  const char *server = text_param(request);
  if (!is_service(server)) {
    return;
  }
  char *track_id = nullptr;
  char *didl = nullptr;
  int result = stunelark_resolve_item(widgets, server, request->param2, &track_id, &didl);
  if (result == RESOLVE_FAILED) {
    return;
  }
  // station_id is filled only for a station, so a plain track carries an empty one. A NULL title
  // becomes empty because a std::string cannot be made from NULL.
  const DetailsItem item{server, result == RESOLVE_STATION ? request->param2 : "", track_id,
                        request->param3 != nullptr ? request->param3 : ""};
  // Must come before LOAD_METADATA is queued: renderer_details_load ignores a track that is not
  // the current item's. It also shuts out the last item's lookup, which could otherwise overwrite
  // the description stored next.
  renderer_details_set_item(&item);
  // The provisional description shows at once; the full one follows with LOAD_METADATA.
  renderer_set_media(didl);
  nowplaying_post_media_changed(widgets, didl);
  // This runs on the transport thread, not the main one, so the direct widget call is made under
  // the GDK lock.
  gdk_threads_enter();
  nowplaying_show_rating(widgets, FALSE);
  gdk_threads_leave();
  // A pending PLAY survives this, since LOAD_METADATA displaces only its own code; by priority
  // alone, 3 against 4, it would be removed. The request copies the texts, so track_id can be
  // freed below.
  renderer_enqueue(
      renderer_request_new(RENDERER_REQ_LOAD_METADATA, {.text1 = server,
                                                        .text2 = result == RESOLVE_STATION ? request->param2 : nullptr,
                                                        .text3 = track_id,
                                                        .cached = result == RESOLVE_CACHED}));
  g_free(track_id);
  g_free(didl);
}

void renderer_action_load_metadata(AppWidgets *widgets, RendererRequest *request) {
  if (!is_service(text_param(request))) {
    return;
  }
  renderer_details_load(widgets, request->param3, request->cached);
}

void renderer_action_mute(AppWidgets *widgets, RendererRequest *request) {
  gboolean mute = number_param(request);
  if (playctl_set_mute(widgets, mute)) {
    nowplaying_set_mute(widgets, mute);
  }
}

void renderer_action_volume(AppWidgets *widgets, RendererRequest *request) {
  playctl_set_volume(widgets, number_param(request));
}

void renderer_action_rate(AppWidgets *widgets, RendererRequest *request) {
  if (widgets->tunelark != nullptr && request->renderer != nullptr) {
    tunelark_direct_set_rating_for_track(widgets->tunelark, request->renderer, number_param(request));
  }
}

void renderer_action_report(AppWidgets *, RendererRequest *request) {
  // The record is freed with the request.
  tunelark_log_metering_info(reinterpret_cast<const TunelarkMeteringInfo *>(request->param1));
}

void renderer_action_clear_view(AppWidgets *widgets, RendererRequest *) {
  // Forgetting the item first makes a lookup still under way discard its result, so it cannot fill
  // the view again after it is cleared.
  renderer_details_set_item(nullptr);
  nowplaying_post_media_changed(widgets, nullptr);
}
