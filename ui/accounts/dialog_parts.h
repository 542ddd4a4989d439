// Pieces that the account dialogs and the preferences dialog build alike.
#pragma once

#include <gtk/gtk.h>

namespace tunelark::ui {

// Size of the account dialogs' action buttons.
inline constexpr gint account_button_width = 120;
inline constexpr gint account_button_height = 35;

// A labelled button (the translation of `text_id`) of width x height on the dialog background,
// able to take the keyboard focus, packed into the dialog's action area. With `response` other
// than GTK_RESPONSE_NONE its "clicked" answers that response (kept as the button's "resp").
GtkWidget *dialog_add_button(GtkWidget *dialog, const char *text_id, gint width, gint height,
                             gint response = GTK_RESPONSE_NONE);

// Makes Escape, pressed on `dialog`, answer `response`.
void dialog_answer_escape(GtkWidget *dialog, gint response);

// Makes `button` insensitive-capable: a tap while it is insensitive shows `message_id`.
void dialog_button_set_insensitive_message(GtkWidget *button, const char *message_id);

// A label with the translation of `text_id` in the dialog title colour.
GtkWidget *dialog_label_new(const char *text_id);

// "clicked" of a button with a "resp": the dialog answers it.
void dialog_button_answer(GtkWidget *button, GtkWidget *dialog);

// Overwrites and frees a secret text; NULL is accepted.
void secret_free(char *text);

}  // namespace tunelark::ui
