#pragma once

#include <gtk/gtk.h>

// Drawing helpers shared by the kit's widgets.

// Left (or top) edge that centres a size `inner` within `outer`, each halved toward zero.
inline int centred_origin(int outer, int inner) {
  return outer / 2 - inner / 2;
}

// Draws the whole pixbuf at (x, y) blending its alpha channel, with normal dithering.
void draw_pixbuf(GdkDrawable *drawable, GdkPixbuf *pixbuf, int x, int y);

// Draws the whole pixbuf centred in the widget's window; draws nothing without a window or pixbuf.
void draw_pixbuf_centred(GtkWidget *widget, GdkPixbuf *pixbuf);

// Loads an image file at its natural size; NULL for a NULL name or an unreadable file.
GdkPixbuf *load_pixbuf(const char *file);

// Replaces *slot by `pixbuf` (already owned), releasing the old one.
void replace_pixbuf(GdkPixbuf **slot, GdkPixbuf *pixbuf);

// Removes a pending GLib source and forgets its id; nothing for id 0.
void remove_source(guint *id);
