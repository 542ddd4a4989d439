// The now-playing view (library ui_nowplaying). The posting functions may be called from any
// thread: each copies its arguments into a record that an idle callback applies on the main
// loop under the GDK lock. The rest is for the main thread, under the GDK lock (GTK handlers
// hold it).
#pragma once

#include <glib.h>

#include "app/renderer/renderer_state.h"

struct AppWidgets;
// The core includes this header without GTK.
typedef struct _GtkWidget GtkWidget;

// Posts, any thread.
// Shows the item described by `didl` (NULL: none); only the newest pending post is applied.
void nowplaying_post_media_changed(AppWidgets *widgets, const char *didl);
// The transport buttons for a renderer state.
void nowplaying_update_buttons(AppWidgets *widgets, RendererState state);
// The elapsed time; the applet always hears it, the panel while it can be seen (and 0 always).
void nowplaying_set_position(AppWidgets *widgets, int seconds);
// Shows the last position again.
void nowplaying_tick(AppWidgets *widgets);
// An applied volume, 0 to 100 (clamped), on the volume bar. A post shows the newest volume given
// to the bar when it runs, so a late one never takes the bar back; a volume applied while a newer
// volume request waits in the renderer's queue is not given to the bar at all. Any thread.
void nowplaying_set_volume(AppWidgets *widgets, int volume);
void nowplaying_set_mute(AppWidgets *widgets, gboolean mute);
// The current track's rating, -1 (none) to 5.
void nowplaying_set_rating(AppWidgets *widgets, int rating);
// Posts the stored volume and mute flag; TRUE.
gboolean nowplaying_init_volume(AppWidgets *widgets);

// Main thread.
// The volume bar's value, 0 to 100.
int nowplaying_get_volume(AppWidgets *widgets);
// Puts the volume, 0 to 100 (clamped), on the volume bar now: what steps from the bar next (a key
// already waiting, one pressed quickly after) steps from it. A caller that also requests the
// volume queues the request first. Main thread, GDK lock held.
void nowplaying_show_volume(AppWidgets *widgets, int volume);
// Shows or hides the six rating buttons and their label.
void nowplaying_show_rating(AppWidgets *widgets, gboolean show);
// The rating last shown, -1 to 5.
int nowplaying_rating_shown();
// Hides the rating and add buttons and empties title, album and artist.
void nowplaying_clear_labels(AppWidgets *widgets);
// The duration label from the item's res "duration" (H:MM:SS or MM:SS); "00:00" without one.
void nowplaying_set_duration_label(AppWidgets *widgets, const char *didl);

// The album art: a thumbnail in the panel, or the whole screen.
void nowplaying_art_thumbnail(AppWidgets *widgets);
void nowplaying_art_default(AppWidgets *widgets);
void nowplaying_art_fullscreen(AppWidgets *widgets);
// A tap on the art, or F6 (`from_key`): full screen, or, full screen, previous / next / back.
void nowplaying_art_clicked(AppWidgets *widgets, gboolean from_key);
void nowplaying_art_prev(AppWidgets *widgets);
void nowplaying_art_next(AppWidgets *widgets);

// Handlers of the panel's widgets (the window connects them).
void nowplaying_art_button_press(GtkWidget *art, AppWidgets *widgets);
void nowplaying_prev(GtkWidget *button, AppWidgets *widgets);
void nowplaying_play_pause_clicked(GtkWidget *button, AppWidgets *widgets);
void nowplaying_stop(GtkWidget *button, AppWidgets *widgets);
void nowplaying_next(GtkWidget *button, AppWidgets *widgets);
void nowplaying_mute_clicked(GtkWidget *button, AppWidgets *widgets);
void nowplaying_volume_changed(GtkWidget *bar, AppWidgets *widgets);
void nowplaying_position_moved(GtkWidget *bar, AppWidgets *widgets);
void nowplaying_position_released(GtkWidget *bar, AppWidgets *widgets);
