// What the transport thread does for each request code (the action column of the code table).
// Transport thread only.
#pragma once

#include "app/renderer/renderer_request.h"

void renderer_action_play(AppWidgets *widgets, RendererRequest *request);
void renderer_action_play_song(AppWidgets *widgets, RendererRequest *request);
void renderer_action_stop(AppWidgets *widgets, RendererRequest *request);
void renderer_action_pause(AppWidgets *widgets, RendererRequest *request);
void renderer_action_seek(AppWidgets *widgets, RendererRequest *request);
void renderer_action_stop_logout(AppWidgets *widgets, RendererRequest *request);
// Leaves a provisional description on show and queues LOAD_METADATA for the full one; an item of
// another server is ignored.
void renderer_action_set_media(AppWidgets *widgets, RendererRequest *request);
void renderer_action_load_metadata(AppWidgets *widgets, RendererRequest *request);
void renderer_action_mute(AppWidgets *widgets, RendererRequest *request);
void renderer_action_volume(AppWidgets *widgets, RendererRequest *request);
// The track id is in `renderer` and the rating in param1; without a client or an id nothing is
// sent.
void renderer_action_rate(AppWidgets *widgets, RendererRequest *request);
// Only reads the metering record: renderer_request_free releases it with the request.
void renderer_action_report(AppWidgets *widgets, RendererRequest *request);
void renderer_action_clear_view(AppWidgets *widgets, RendererRequest *request);
