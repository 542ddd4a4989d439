// The preferences dialog: the automatic-stop count and the phone-remote option, usable with the
// hardware keys alone. Main thread with the GDK lock held.
#include <gdk/gdkkeysyms.h>

#include "app/core/app_text.h"
#include "platform/hildon/hildon_libs_text.h"
#include "platform/hildon/hildon_number_editor.h"
#include "ui/accounts.h"
#include "ui/accounts/dialog_parts.h"
#include "ui/banner.h"
#include "ui/quit_request.h"
#include "ui/skinned_dialog.h"

namespace {

constexpr gint kWidth = 325;
constexpr gint kButtonWidth = 100;
constexpr gint kButtonHeight = 35;
constexpr guint kSpacing = 10;

// Gives the widget that pref_dialog_run stored under `key`, or NULL when there is none.
GtkWidget *dialog_part(GtkWidget *dialog, const char *key) {
  return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), key));
}

// One row of the content: the label at the start, `control` at the end.
void add_row(GtkWidget *dialog, const char *text_id, GtkWidget *control) {
  GtkWidget *row = gtk_hbox_new(FALSE, kSpacing);
  gtk_box_pack_start(GTK_BOX(row), tunelark::ui::dialog_label_new(text_id), FALSE, FALSE, kSpacing);
  // Packed with expansion, so the control takes the width the label leaves.
  gtk_box_pack_end(GTK_BOX(row), control, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), row, TRUE, TRUE, kSpacing);
}

}  // namespace

// Runs the dialog to its answer and returns TRUE only for OK. Both values are written back only
// then; any other answer leaves them as they were.
gboolean pref_dialog_run(GtkWindow *parent, gint *count, gint maximum, gboolean *remote) {
  if (count == nullptr || remote == nullptr)
    return FALSE;
  GtkWidget *dialog = skinned_dialog_new(parent, app_text("plovan_dlg_preferences"));
  gtk_widget_set_size_request(dialog, kWidth, -1);
  // A handler connected on the dialog runs before the window passes the key to its focused child,
  // so it can claim arrows and Escape first.
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(pref_dialog_hw_key_clicked), dialog);

  GtkWidget *editor = hildon_number_editor_new(1, maximum);
  hildon_number_editor_set_value(HILDON_NUMBER_EDITOR(editor), *count);
  add_row(dialog, "plovan_autopause_label", editor);
  GtkWidget *check = gtk_check_button_new();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), *remote);
  add_row(dialog, "plovan_aremote_label", check);

  GtkWidget *ok = tunelark::ui::dialog_add_button(dialog, "plovan_ok", kButtonWidth, kButtonHeight, GTK_RESPONSE_OK);
  GtkWidget *cancel =
      tunelark::ui::dialog_add_button(dialog, "plovan_cancel", kButtonWidth, kButtonHeight, GTK_RESPONSE_CANCEL);
  // The key handler receives only the dialog and finds its widgets through these names, so they
  // must match the ones it looks up.
  g_object_set_data(G_OBJECT(dialog), "entry", editor);
  g_object_set_data(G_OBJECT(dialog), "checkb", check);
  g_object_set_data(G_OBJECT(dialog), "ok_button", ok);
  g_object_set_data(G_OBJECT(dialog), "cancel_button", cancel);

  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(editor);
  gint response = dialog_run(GTK_DIALOG(dialog));
  // The controls are read before the destroy below, which takes them away with the dialog.
  if (response == GTK_RESPONSE_OK) {
    *remote = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
    *count = hildon_number_editor_get_value(HILDON_NUMBER_EDITOR(editor));
  }
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}

// Steps the count by `delta` and stores it only when the result stays within the editor's own
// range; otherwise the value is kept and a banner names the limit.
void pref_dialog_modify_autopause_entry(GtkWidget *dialog, gint delta) {
  if (dialog == nullptr)
    return;
  GtkWidget *entry = dialog_part(dialog, "entry");
  if (entry == nullptr || !HILDON_IS_NUMBER_EDITOR(entry))
    return;
  HildonNumberEditor *editor = HILDON_NUMBER_EDITOR(entry);
  gint value = hildon_number_editor_get_value(editor);
  gint next = value + delta;
  // The key handler steps by one, so a step that falls outside starts at the limit, and `value` is
  // the number to show: at 1 with minimum 1, Left gives 0, and the banner says 1.
  if (next < editor->min)
    banner_show_information(hildon_libs_format("ckct_ib_minimum_value", value).c_str());
  else if (next > editor->max)
    banner_show_information(hildon_libs_format("ckct_ib_maximum_value", value).c_str());
  else
    hildon_number_editor_set_value(editor, next);
}

gboolean pref_dialog_hw_key_clicked(GtkWidget *, GdkEventKey *event, GtkWidget *dialog) {
  if (event == nullptr || dialog == nullptr)
    return FALSE;
  GtkWidget *check = dialog_part(dialog, "checkb");
  bool check_focused = check != nullptr && gtk_widget_is_focus(check);
  switch (event->keyval) {
    case GDK_Return: {
      GtkWidget *ok = dialog_part(dialog, "ok_button");
      // Emitting "clicked" reaches dialog_button_answer, which dialog_add_button connected, so the
      // dialog answers GTK_RESPONSE_OK just as for a tap.
      if (ok != nullptr && gtk_widget_is_focus(ok))
        g_signal_emit_by_name(ok, "clicked");
      return FALSE;
    }
    case GDK_Escape:
      // Ends the run with Cancel, so neither value is written; TRUE keeps the dialog's default
      // Escape binding from answering as well.
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return TRUE;
    case GDK_Left:
    case GDK_Right:
      // With the check box focused, the arrows are left to GTK. With any other focus, the two
      // buttons included, they step the count and go no further.
      if (check_focused)
        return FALSE;
      pref_dialog_modify_autopause_entry(dialog, event->keyval == GDK_Left ? -1 : 1);
      return TRUE;
    default:
      return FALSE;
  }
}

void pref_dialog_button_clicked(GtkWidget *button, GtkWidget *dialog) {
  tunelark::ui::dialog_button_answer(button, dialog);
}
