// The first window's now-playing panel, inside ui_screens: the window builds it, the posts of
// ui/nowplaying.h fill it.
#pragma once

#include <gtk/gtk.h>

struct AppWidgets;

// The panel: title, artist, album, position and state labels, the transport buttons and the
// volume. Main thread.
GtkWidget *nowplaying_view_new(AppWidgets *widgets);
// Forgets the panel's widgets and drops posts not yet applied (the window is going). Main thread.
void nowplaying_view_forget();
// The volume shown, 0 to 100. Main thread.
int nowplaying_get_volume();
// Posts the stored volume and mute flag; TRUE.
gboolean nowplaying_init_volume(AppWidgets *widgets);
