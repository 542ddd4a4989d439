// The now-playing album art as the window makes and drives it. Main thread.
#pragma once

#include <gtk/gtk.h>

// A new album-art widget showing `picture` (a skin file) on black, with the zoom corner.
GtkWidget *window_art_new(const char *picture);
// Shows the art's caption for the default time.
void window_art_show_caption(GtkWidget *art);
