#pragma once

#include <gtk/gtk.h>

// The kit's background setter, shared by every drawing-area widget: makes the image file the
// background pixmap of the widget's own (realized) window. NULL clears the background pixmap; an
// unreadable file, or an image without alpha channel, leaves the background unchanged.
void plovan_widget_set_background_file(GtkWidget *widget, const char *file, gboolean parent_relative);
// Lets the widget's background grow with it (a label as tall as its text): a widget taller than
// its background image shows the image's top and bottom quarters once with its middle repeated
// between them, where the window would tile the whole image. Call it before the background is
// set; plovan_widget_fit_background then follows the widget's height.
void plovan_widget_set_background_grows(GtkWidget *widget);
// Makes the background of a widget whose background grows again for its present height; nothing
// for other widgets. Main thread.
void plovan_widget_fit_background(GtkWidget *widget);
// Makes the image file the background pixmap of `window`, drawn over a new pixmap as GDK's
// pixmap-from-file loader draws it (a plain area's skin). FALSE, the background left as it was,
// when the file cannot be read.
gboolean window_set_background_image(GdkWindow *window, const char *file);
