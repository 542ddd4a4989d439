// The renderer: the single player of the current item. Its shared state (the current item's
// DIDL-Lite description with the kind, address and duration read from it, the play state and
// the ended flag), the session-bus signals that announce changes, the operations that queue
// requests to the transport thread, and the rules of replaying and moving on.
//
// Threads: every function may be called from any thread. The state is guarded by the renderer
// mutex, held only inside the accessors, never across a signal or another module's call.
#pragma once

#include <glib.h>

#include "app/renderer/renderer_state.h"

struct AppWidgets;
struct TunelarkMeteringInfo;

// The state needs no set-up: TRUE. Freeing forgets the media (start-up and tear-down).
gboolean renderer_model_create(AppWidgets *widgets);
void renderer_model_free(AppWidgets *widgets);

// Stores a DIDL-Lite text with the kind, address (`res`) and duration read from it; NULL clears
// media and address and keeps kind and duration.
void renderer_set_media(const char *didl);
// Copies (g_free) of the media and of the address; FALSE when there is none.
gboolean renderer_get_media(char **out);
gboolean renderer_get_uri(char **out);
int renderer_get_kind();      // ITEM_KIND_NONE before any media
int renderer_get_duration();  // seconds, 0 when the description gives none
RendererState renderer_get_state();
// The state as the bus and the screens name it: "playing", "paused" or "stopped". Any thread.
const char *renderer_state_text(RendererState state);
void renderer_set_ended(gboolean ended);
gboolean renderer_get_ended();

// Stores the state and, when it changed, emits "state_changed".
void renderer_set_state_value(RendererState state);
// A change of state with its effects on the now-playing view, the player and the play queue's
// view; an item this renderer cannot play leaves it stopped whatever was asked.
void renderer_set_state(AppWidgets *widgets, RendererState state);
// The session-bus signals "state_changed" (also told to the applet and the remote) and
// "media_changed" (title, artist, duration in seconds, kind).
void renderer_emit_state_changed(RendererState state);
void renderer_emit_media_changed(const char *didl);

// Requests to the transport thread: TRUE when queued, FALSE without a record or an input.
gboolean renderer_request_play(AppWidgets *widgets);
gboolean renderer_request_play_song(AppWidgets *widgets);
gboolean renderer_request_pause(AppWidgets *widgets);  // pauses or resumes
gboolean renderer_request_seek(AppWidgets *widgets, int seconds);
gboolean renderer_request_next_info(AppWidgets *widgets);  // the item after the current one
gboolean renderer_request_mute(AppWidgets *widgets, gboolean mute);
gboolean renderer_request_volume(AppWidgets *widgets, int volume);  // clamped to 0 to 100
gboolean renderer_request_rate(AppWidgets *widgets, const char *track_id, int rating);
// Stops at once: a track start under way gives up, the state becomes stopped, STOP is queued.
gboolean renderer_request_stop(AppWidgets *widgets);
// STOP, then SET_MEDIA of the current play-queue item; a metadata load under way is abandoned.
gboolean renderer_request_set_media(AppWidgets *widgets);
// Clears the now-playing view; a metadata load under way is abandoned.
gboolean renderer_request_clear_view(AppWidgets *widgets);
// Reports a play; the request takes `info` over (a play of 0 seconds or less is dropped).
gboolean renderer_request_report(TunelarkMeteringInfo *info);

// Plays the current play-queue item again (PLAY only when it was playing or had not ended).
gboolean renderer_play_current(AppWidgets *widgets);
// After a track ended by itself: moves on by the repeat mode. FALSE when nothing was queued.
gboolean renderer_auto_advance(AppWidgets *widgets);
