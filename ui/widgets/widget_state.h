// Null-safe setters of a widget's state: the window may not have made every widget its screens
// name. Main thread, under the GDK lock.
#pragma once

#include <gtk/gtk.h>

// Shows or hides `widget`; nothing for NULL.
void widget_set_shown(GtkWidget *widget, bool shown);
// Makes `widget` take input or not; nothing for NULL.
void widget_set_sensitive(GtkWidget *widget, bool sensitive);
