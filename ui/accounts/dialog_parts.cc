/*
 * Builds buttons and labels for dialogs and turns clicks and Escape into dialog responses. An
 * answering button carries its response number as object data, which one shared click handler
 * reads back and hands to the dialog. Escape gets its number through the signal's user data
 * instead.
 */
#include "ui/accounts/dialog_parts.h"

#include <gdk/gdkkeysyms.h>

#include "app/core/app_text.h"
#include "platform/hildon/hildon_helper.h"
#include "ui/skinned_dialog.h"
#include "ui/widgets/plovan_button.h"

namespace tunelark::ui {

namespace {

constexpr const char *response_key = "resp";

gboolean answer_escape(GtkWidget *dialog, GdkEventKey *event, gpointer response) {
  if (event->keyval != GDK_Escape)
    return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(response));
  // Stops the event, so GtkDialog's own Escape binding does not answer a second time.
  return TRUE;
}

}  // namespace

GtkWidget *dialog_add_button(GtkWidget *dialog, const char *text_id, gint width, gint height, gint response) {
  GtkWidget *button = plovan_button_new_with_label(app_text(text_id), width, height, &skinned_dialog_background);
  plovan_button_set_focusable(PLOVAN_BUTTON(button), TRUE);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->action_area), button, FALSE, FALSE, 0);
  // GTK_RESPONSE_NONE leaves "clicked" unconnected; otherwise the number is stored before the
  // handler that reads it can run.
  if (response != GTK_RESPONSE_NONE) {
    g_object_set_data(G_OBJECT(button), response_key, GINT_TO_POINTER(response));
    g_signal_connect(button, "clicked", G_CALLBACK(dialog_button_answer), dialog);
  }
  return button;
}

void dialog_answer_escape(GtkWidget *dialog, gint response) {
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(answer_escape), GINT_TO_POINTER(response));
}

void dialog_button_set_insensitive_message(GtkWidget *button, const char *message_id) {
  hildon_helper_set_insensitive_message(button, app_text(message_id));
}

GtkWidget *dialog_label_new(const char *text_id) {
  GtkWidget *label = gtk_label_new(app_text(text_id));
  gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &skinned_dialog_title_color);
  return label;
}

void dialog_button_answer(GtkWidget *button, GtkWidget *dialog) {
  if (button == nullptr || dialog == nullptr || !GTK_IS_DIALOG(dialog))
    return;
  // A button without the data yields NULL, which answers 0.
  gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), response_key)));
}

void secret_free(char *text) {
  if (text == nullptr)
    return;
  // volatile keeps the compiler from dropping stores to memory about to be freed.
  volatile char *byte = text;
  // Clears up to the terminator, so "abc" gets three zero bytes; the text must be NUL-terminated
  // and come from GLib's allocator.
  while (*byte != '\0')
    *byte++ = '\0';
  g_free(text);
}

}  // namespace tunelark::ui
