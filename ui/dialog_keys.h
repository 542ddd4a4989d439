#pragma once

#include <gtk/gtk.h>

// Escape handlers shared by the program's dialogs and notes. Main thread, under the GDK lock.

// "key-press-event" handler of the yes/no confirmation notes: Escape, with no modifier held but
// Caps Lock or Num Lock, answers the note with GTK_RESPONSE_NO and stops the event. `data` is
// not used.
gboolean dialog_key_press_no(GtkWidget *dialog, GdkEventKey *event, gpointer data);

// "key-press-event" handler of the plain dialogs (about, install and its notes): Escape, whatever
// modifiers are held, answers the dialog with GTK_RESPONSE_CLOSE and stops the event. `data` is
// not used.
gboolean dialog_key_press_close(GtkWidget *dialog, GdkEventKey *event, gpointer data);
