// Playback control: what the transport thread's requests do to the current item, by its kind
// (library tunelark_app_playback). Called on the transport thread unless said otherwise.
#pragma once

#include <glib.h>

#include <mutex>

struct AppWidgets;

// Starts the current item; TRUE tells the caller to mark the renderer playing.
gboolean playctl_play(AppWidgets *widgets);
gboolean playctl_stop(AppWidgets *widgets);
// Pauses or resumes, then toggles the renderer's state as it found it; holds playctl_pause_lock()
// throughout.
gboolean playctl_pause(AppWidgets *widgets);
// Held by playctl_pause until its toggled state is set. The policy's refusal of a resume arrives on
// the main loop, which takes this lock before it posts the paused state again, so that the toggle
// cannot overwrite it. Take no GDK lock while holding it on the main thread.
std::mutex &playctl_pause_lock();
// FALSE when the item cannot be positioned.
gboolean playctl_seek(AppWidgets *widgets, int seconds);
gboolean playctl_set_mute(AppWidgets *widgets, gboolean mute);
// Clamps to 0 to 100, stores, applies and posts it to the now-playing volume bar.
gboolean playctl_set_volume(AppWidgets *widgets, int volume);
// The stored volume and mute flag; any thread.
int playctl_get_volume();
gboolean playctl_get_mute();
