/*
 * Declares a widget type whose instance and class structs add no fields to GtkDrawingArea, so its
 * background is the one thing callers set through this interface.
 */
#pragma once

#include <gtk/gtk.h>

// A divider that shows nothing but its window's skin background.

#define PLOVAN_TYPE_SEPARATOR (plovan_separator_get_type())
#define PLOVAN_SEPARATOR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_SEPARATOR, PlovanSeparator))

struct PlovanSeparator {
  GtkDrawingArea parent;
};

struct PlovanSeparatorClass {
  GtkDrawingAreaClass parent_class;
};

GType plovan_separator_get_type();
GtkWidget *plovan_separator_new();
void plovan_separator_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);
