// The now-playing view's posting functions (library ui_screens): any thread may call them; each
// hands its work to an idle callback that takes the GDK lock.
#pragma once

#include <glib.h>

#include "app/renderer/renderer_state.h"

struct AppWidgets;

// Shows the item described by `didl` (NULL clears the view); only the newest post is applied.
void nowplaying_post_media_changed(AppWidgets *widgets, const char *didl);
// The transport buttons for a renderer state.
void nowplaying_update_buttons(AppWidgets *widgets, RendererState state);
void nowplaying_set_position(AppWidgets *widgets, int seconds);
// Shows the last position again.
void nowplaying_tick(AppWidgets *widgets);
void nowplaying_set_mute(AppWidgets *widgets, gboolean mute);
// The current track's rating, -1 (none) to 5.
void nowplaying_set_rating(AppWidgets *widgets, int rating);
// Shows or hides the rating controls. Under the GDK lock.
void nowplaying_show_rating(AppWidgets *widgets, gboolean show);

// Shows the volume, 0 to 100, on the volume bar.
void nowplaying_set_volume(AppWidgets *widgets, int volume);
// Shows the current item's art over the whole screen. Under the GDK lock.
void nowplaying_art_fullscreen(AppWidgets *widgets);
