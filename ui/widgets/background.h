#pragma once

#include <gtk/gtk.h>

// The kit's background setter, shared by every drawing-area widget: makes the image file the
// background pixmap of the widget's own (realized) window. NULL clears the background pixmap; an
// unreadable file, or an image without alpha channel, leaves the background unchanged.
void plovan_widget_set_background_file(GtkWidget *widget, const char *file, gboolean parent_relative);
// Lets the widget's background grow with it (a label as tall as its text): a widget taller than
// its background image shows the image's top and bottom quarters once, at its top and bottom,
// and the image's middle repeated between them, where the window would tile the whole image. Call
// it before the background is set; the widget's expose draws the two edges
// (plovan_widget_draw_background_edges).
void plovan_widget_set_background_grows(GtkWidget *widget);
// Draws the top and bottom edges of a growing background over the widget's window; nothing for
// other widgets. From the widget's expose, before its own drawing.
void plovan_widget_draw_background_edges(GtkWidget *widget);
// Makes the image file the background pixmap of `window`, drawn over a new pixmap as GDK's
// pixmap-from-file loader draws it (a plain area's skin). FALSE, the background left as it was,
// when the file cannot be read.
gboolean window_set_background_image(GdkWindow *window, const char *file);
