// The transport commands that the program's own service runs for its callers (the now-playing
// view, the applet, the remote, the policy's pause), also called by the service glue at the end
// of a track. Each does nothing for a NULL record. Main thread, under the GDK lock.
#pragma once

#include <glib.h>

struct AppWidgets;

// Plays, or pauses / resumes when not stopped.
void remote_play(AppWidgets *widgets);
void remote_pause(AppWidgets *widgets);
// Stops and marks playback as ended.
void remote_stop(AppWidgets *widgets);
// Previous and next move through the play queue, wrapping at either end whatever the repeat
// mode, and start the item reached 750 ms after the last press. On an artist station next skips
// to the station's next track, while its skip limit allows.
void remote_previous(AppWidgets *widgets);
void remote_next(AppWidgets *widgets);
void remote_set_position(AppWidgets *widgets, int seconds);
void remote_set_mute(AppWidgets *widgets, gboolean mute);
void remote_set_volume(AppWidgets *widgets, int volume);

// Drops a pending previous/next start (tear-down).
void remote_cancel_track_timer();
