#pragma once

#include <gtk/gtk.h>

// Helpers of the platform's application framework.

// A press on `widget` while it is insensitive shows `message` as an information banner (NULL: no
// message any more). The text is copied.
void hildon_helper_set_insensitive_message(GtkWidget *widget, const gchar *message);

// Gives every widget the platform's "insensitive-press" signal (no arguments, no result),
// emitted when the widget is pressed while insensitive. Safe to call more than once.
void hildon_helper_watch_insensitive_press();
