#pragma once

#include <gtk/gtk.h>

// The kit's background setter, shared by every drawing-area widget: makes the image file the
// background pixmap of the widget's own (realized) window. NULL clears the background pixmap; an
// unreadable file, or an image without alpha channel, leaves the background unchanged.
void plovan_widget_set_background_file(GtkWidget *widget, const char *file, gboolean parent_relative);
// Makes the image file the background pixmap of `window`, drawn over a new pixmap as GDK's
// pixmap-from-file loader draws it (a plain area's skin). FALSE, the background left as it was,
// when the file cannot be read.
gboolean window_set_background_image(GdkWindow *window, const char *file);
