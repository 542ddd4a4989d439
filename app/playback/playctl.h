// Playback control: what the transport thread's requests do to the current item, by its kind
// (library tunelark_app_playback). Called on the transport thread unless said otherwise.
#pragma once

#include <glib.h>

struct AppWidgets;

// Starts the current item; TRUE tells the caller to mark the renderer playing.
gboolean playctl_play(AppWidgets *widgets);
gboolean playctl_stop(AppWidgets *widgets);
// Pauses or resumes.
gboolean playctl_pause(AppWidgets *widgets);
// FALSE when the item cannot be positioned.
gboolean playctl_seek(AppWidgets *widgets, int seconds);
gboolean playctl_set_mute(AppWidgets *widgets, gboolean mute);
// Clamps to 0 to 100, stores and applies.
gboolean playctl_set_volume(AppWidgets *widgets, int volume);
// The stored volume and mute flag; any thread.
int playctl_get_volume();
gboolean playctl_get_mute();
