#pragma once

#include <gtk/gtk.h>

// "key-press-event" handler of the yes/no confirmation notes: Escape, with no modifier held but
// Caps Lock or Num Lock, answers the note with GTK_RESPONSE_NO and stops the event. `data` is
// not used.
gboolean dialog_key_press_no(GtkWidget *dialog, GdkEventKey *event, gpointer data);
