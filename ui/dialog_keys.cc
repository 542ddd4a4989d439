#include "ui/dialog_keys.h"

#include <gdk/gdkkeysyms.h>

namespace {

// Every modifier but Caps Lock (GDK_LOCK_MASK) and Num Lock (GDK_MOD2_MASK).
constexpr guint blocking_modifiers = 0xED;

}  // namespace

gboolean dialog_key_press_no(GtkWidget *dialog, GdkEventKey *event, gpointer) {
  if (dialog == nullptr || event == nullptr || (event->state & blocking_modifiers) != 0 ||
      event->keyval != GDK_Escape || !GTK_IS_DIALOG(dialog))
    return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  return TRUE;
}
