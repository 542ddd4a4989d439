#include "ui/dialog_keys.h"

#include <gdk/gdkkeysyms.h>

namespace {

// Every modifier but Caps Lock (GDK_LOCK_MASK) and Num Lock (GDK_MOD2_MASK).
constexpr guint blocking_modifiers = 0xED;

bool is_escape_to(GtkWidget *dialog, GdkEventKey *event) {
  return dialog != nullptr && event != nullptr && event->keyval == GDK_Escape && GTK_IS_DIALOG(dialog);
}

}  // namespace

gboolean dialog_key_press_no(GtkWidget *dialog, GdkEventKey *event, gpointer) {
  if (!is_escape_to(dialog, event) || (event->state & blocking_modifiers) != 0)
    return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  return TRUE;
}

gboolean dialog_key_press_close(GtkWidget *dialog, GdkEventKey *event, gpointer) {
  if (!is_escape_to(dialog, event))
    return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  // Stopped here: the dialog's own Escape binding would answer again, with -4, and a running
  // gtk_dialog_run would return that instead.
  return TRUE;
}
