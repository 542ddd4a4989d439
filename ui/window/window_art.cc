#include "ui/window/window_art.h"

// Until the album-art widget is in the kit the art is a plain area of its size.
GtkWidget *window_art_new(const char *) {
  return gtk_drawing_area_new();
}

void window_art_show_caption(GtkWidget *) {}
