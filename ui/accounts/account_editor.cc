// The account editor: the stored accounts as radio buttons; closing it signs the chosen one in.
// Main thread with the GDK lock held.
#include <gconf/gconf-client.h>

#include <algorithm>

#include "app/accounts/account_store.h"
#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/server/server.h"
#include "app/signin/stunelark_signin.h"
#include "ui/accounts.h"
#include "ui/accounts/account_rules.h"
#include "ui/accounts/dialog_parts.h"
#include "ui/banner.h"
#include "ui/quit_request.h"
#include "ui/skinned_dialog.h"

using tunelark::ui::dialog_add_button;
using tunelark::ui::secret_free;

namespace {

// Object-data key under which a row's radio button owns its StoredAccount: account_editor_add_row
// attaches the record with its free function, and row_account reads it back.
constexpr const char *kAccountData = "ace_cb_entry";
constexpr gint kWidth = 600;
constexpr gint kHeight = 300;
constexpr gint kLabelWidth = 450;
constexpr guint kLeftMargin = 70;

// The record is borrowed from the radio and dies with it. A null radio gives null, which the
// callers take as no account selected.
StoredAccount *row_account(GtkWidget *radio) {
  return radio != nullptr ? static_cast<StoredAccount *>(g_object_get_data(G_OBJECT(radio), kAccountData)) : nullptr;
}

void set_row_label(GtkWidget *radio, const StoredAccount *account) {
  // Room for the longest label plus its terminator; account_format_label cuts longer text at a
  // whole character.
  char text[account_label_max_bytes + 1];
  account_format_label(account, text, sizeof text);
  gtk_label_set_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(radio))), text);
}

// The row made active, focused and the buttons set for it.
void choose_row(AccountEditor *editor, GtkWidget *radio) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
  gtk_widget_grab_focus(radio);
  // Called directly because activating a button that is already active emits no "toggled", as with
  // the first radio of a new group.
  account_editor_update_buttons(radio, editor);
}

void on_toggled(GtkToggleButton *radio, AccountEditor *editor) {
  // The row being left reports too; only the one chosen counts.
  if (gtk_toggle_button_get_active(radio))
    account_editor_update_buttons(GTK_WIDGET(radio), editor);
}

// Runs on the dialog's "destroy", whoever destroys it. The null pointer ends the loop in
// account_editor_run and keeps show, hide and account_editor_free off a dead widget.
void forget_dialog(GtkWidget *, AccountEditor *editor) {
  editor->dialog = nullptr;
}

void fill_rows(AccountEditor *editor, GConfClient *gconf) {
  GtkWidget *chosen = nullptr;
  GSList *entries = account_store_list(gconf);
  for (GSList *item = entries; item != nullptr; item = item->next) {
    auto *entry = static_cast<GConfEntry *>(item->data);
    // The key belongs to the entry, so the entry is freed only after the load. An account that
    // does not load gets no row and does not count towards the limit.
    StoredAccount *account = account_store_load(gconf, gconf_entry_get_key(entry));
    gconf_entry_free(entry);
    if (account == nullptr)
      continue;
    // With no active key every account matches, and the first row is chosen. With accounts a, b, c
    // and active key b, only b matches. If the key matches none, the first row stays selected, as
    // account_editor_add_row left it.
    bool active = editor->active_key == nullptr || g_strcmp0(account->key, editor->active_key) == 0;
    account_editor_add_row(editor, account);
    // account_editor_add_row appends, so the last radio in the list is the row just made.
    if (chosen == nullptr && active)
      chosen = GTK_WIDGET(g_slist_last(editor->radios)->data);
  }
  g_slist_free(entries);
  if (chosen != nullptr)
    choose_row(editor, chosen);
  // Needed when there are no rows: account_editor_update_buttons has then not run at all.
  gtk_widget_set_sensitive(editor->new_button, editor->rows < account_editor_max_rows);
}

void new_account(AccountEditor *editor, AppWidgets *widgets) {
  if (editor->rows >= account_editor_max_rows) {
    banner_show_information(app_text("plovan_ace_max_account_reached"));
    return;
  }
  // Given the editor, the wizard adds the row itself once the account is saved. The returned
  // account belongs to that row, so it is not freed here.
  account_wizard_create_account(widgets, editor, FALSE);
}

// The wizard in edit mode for the selected account; a changed password is saved, and closing the
// editor then signs the account in again.
void edit_account(AccountEditor *editor, AppWidgets *widgets) {
  StoredAccount *account = row_account(editor->selected_radio);
  if (account == nullptr)
    return;
  AccountWizard *wizard = account_wizard_new(widgets);
  account_wizard_set_username(wizard, account->username);
  account_wizard_set_password(wizard, account->password);
  account_wizard_set_email(wizard, account->email);
  wizard->edit_mode = TRUE;
  // The wizard opens on the user-information page with Previous insensitive. The user name entry
  // is locked as well, so the focus goes to the password.
  wizard->skip_welcome = TRUE;
  gtk_widget_set_sensitive(wizard->username_entry, FALSE);
  // Copies to compare against: the wizard's getters replace them and return TRUE only where its
  // value differs. Finishing with the same password therefore saves nothing.
  char *password = g_strdup(account->password);
  char *email = g_strdup(account->email);
  if (account_wizard_run(wizard, ACCOUNT_WIZARD_PAGE_USERINFO) == GTK_RESPONSE_ACCEPT &&
      account_wizard_get_password(wizard, &password)) {
    account_wizard_get_email(wizard, &email);
    // Borrows all four strings, so it must not be freed as a record.
    StoredAccount changed{account->username, password, account->key, email};
    // The row keeps what the store holds: a change that was not written is not shown either.
    if (account_store_save(widgets->gconf, &changed)) {
      // The swap hands the new strings to the row's account and leaves the old ones in the locals,
      // which are freed below on every outcome.
      std::swap(account->password, password);
      std::swap(account->email, email);
      set_row_label(editor->selected_radio, account);
      // Without an active key, account_editor_activate_selected cannot take this account for the
      // one already signed in, so the new password is used on closing.
      g_free(editor->active_key);
      editor->active_key = nullptr;
    } else {
      banner_show_information(app_text("plovan_acw_save_failed"));
    }
  }
  secret_free(password);
  g_free(email);
  account_wizard_free(wizard);
}

// Deletes the selected account without asking; deleting the active one signs the member out.
void delete_account(AccountEditor *editor, AppWidgets *widgets) {
  GtkWidget *radio = editor->selected_radio;
  StoredAccount *account = row_account(radio);
  if (account == nullptr)
    return;
  // Asked of the store, since edit_account may have cleared the editor's own active_key. The
  // comparison has to come before the row is destroyed, because that frees account.
  gchar *active = account_store_get_active(widgets->gconf);
  bool was_active = g_strcmp0(active, account->key) == 0;
  g_free(active);
  // Lowered before the next row is chosen, as account_editor_update_buttons works from this count.
  editor->rows--;
  account_store_delete(widgets->gconf, account->key);
  GSList *link = g_slist_find(editor->radios, radio);
  GSList *previous = nullptr;
  for (GSList *item = editor->radios; item != nullptr && item != link; item = item->next)
    previous = item;
  // The row below takes over, or the row above when the last one goes: of A, B, C, deleting B
  // selects C, and deleting C selects B.
  GtkWidget *next = link->next != nullptr ? GTK_WIDGET(link->next->data)
                    : previous != nullptr ? GTK_WIDGET(previous->data)
                                          : nullptr;
  editor->radios = g_slist_delete_link(editor->radios, link);
  editor->selected_radio = nullptr;
  gtk_widget_destroy(radio);  // frees the account with its row
  if (next != nullptr)
    choose_row(editor, next);
  else
    account_editor_update_buttons(nullptr, editor);
  if (was_active) {
    stunelark_logout(widgets);
    server_request_login(nullptr, nullptr);
  }
}

void show(AccountEditor *editor) {
  if (editor->dialog != nullptr)
    gtk_widget_show(editor->dialog);
}

void hide(AccountEditor *editor) {
  if (editor->dialog != nullptr)
    gtk_widget_hide(editor->dialog);
}

}  // namespace

AccountEditor *account_editor_new(AppWidgets *widgets) {
  if (widgets == nullptr)
    return nullptr;
  // Zeroed, so the editor starts with no rows, no selection and no active key.
  auto *editor = g_new0(AccountEditor, 1);
  editor->widgets = widgets;
  GtkWindow *parent = widgets->main_window != nullptr ? GTK_WINDOW(widgets->main_window) : nullptr;
  editor->dialog = skinned_dialog_new(parent, app_text("plovan_ace_accounts"));
  g_signal_connect(editor->dialog, "destroy", G_CALLBACK(forget_dialog), editor);
  gtk_window_set_default_size(GTK_WINDOW(editor->dialog), kWidth, kHeight);
  editor->radio_box = gtk_vbox_new(TRUE, 0);
  // Centred vertically, the rows get their own height plus a fifth of the spare height: a box
  // asking for 100 in a space of 200 gets 120, with 40 above and below.
  GtkWidget *alignment = gtk_alignment_new(0.0, 0.5, 0.0, 0.2);
  gtk_alignment_set_padding(GTK_ALIGNMENT(alignment), 0, 0, kLeftMargin, 0);
  gtk_container_add(GTK_CONTAINER(alignment), editor->radio_box);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(editor->dialog)->vbox), alignment, TRUE, TRUE, 0);

  // One row per button; the member pointer says which editor field keeps the widget, so a single
  // loop builds all of them.
  struct ButtonRow {
    GtkWidget *AccountEditor::*field;
    const char *text_id;
    gint response;
    const char *insensitive_id;
  };
  static const ButtonRow rows[] = {
      {&AccountEditor::new_button, "plovan_ace_new", ACCOUNT_EDITOR_RESPONSE_NEW, "plovan_ace_max_account_reached"},
      {&AccountEditor::edit_button, "plovan_ace_edit", ACCOUNT_EDITOR_RESPONSE_EDIT, "plovan_not_available"},
      {&AccountEditor::delete_button, "plovan_ace_delete", ACCOUNT_EDITOR_RESPONSE_DELETE, "plovan_not_available"},
  };
  for (const ButtonRow &row : rows) {
    GtkWidget *button = dialog_add_button(editor->dialog, row.text_id, tunelark::ui::account_button_width, tunelark::ui::account_button_height, row.response);
    tunelark::ui::dialog_button_set_insensitive_message(button, row.insensitive_id);
    editor->*row.field = button;
  }
  GTK_WIDGET_SET_FLAGS(editor->new_button, GTK_CAN_DEFAULT);
  gtk_widget_grab_default(editor->new_button);
  // Edit and Delete need a selected account, and there is none until rows are added.
  gtk_widget_set_sensitive(editor->edit_button, FALSE);
  gtk_widget_set_sensitive(editor->delete_button, FALSE);
  tunelark::ui::dialog_answer_escape(editor->dialog, GTK_RESPONSE_CANCEL);
  gtk_widget_show_all(editor->dialog);
  return editor;
}

gint account_editor_run(AccountEditor *editor, AppWidgets *widgets) {
  if (editor == nullptr || widgets == nullptr)
    return GTK_RESPONSE_NONE;
  // The key active at opening is kept for account_editor_activate_selected to compare with the
  // selection on closing.
  g_free(editor->active_key);
  editor->active_key = account_store_get_active(widgets->gconf);
  fill_rows(editor, widgets->gconf);
  show(editor);
  while (editor->dialog != nullptr) {
    gint response = dialog_run(GTK_DIALOG(editor->dialog));
    // Quitting: nothing is chosen, and no dialog runs again.
    if (quit_requested_at() != 0)
      return GTK_RESPONSE_NONE;
    switch (response) {
      case ACCOUNT_EDITOR_RESPONSE_NEW:
        // The editor is out of sight while the wizard runs; show does nothing if the dialog was
        // destroyed meanwhile.
        hide(editor);
        new_account(editor, widgets);
        show(editor);
        break;
      case ACCOUNT_EDITOR_RESPONSE_EDIT:
        hide(editor);
        edit_account(editor, widgets);
        show(editor);
        break;
      case ACCOUNT_EDITOR_RESPONSE_DELETE:
        delete_account(editor, widgets);
        break;
      case GTK_RESPONSE_CANCEL:
      case GTK_RESPONSE_DELETE_EVENT:
        account_editor_activate_selected(editor, widgets);
        return response;
      default:
        g_message("%s: unexpected reponse: %d", "account_editor_run", response);
        break;
    }
  }
  // The dialog went away under the editor (the program is quitting): nothing is chosen.
  return GTK_RESPONSE_NONE;
}

void account_editor_free(AccountEditor *editor) {
  if (editor == nullptr)
    return;
  g_free(editor->active_key);
  // Destroying the dialog calls forget_dialog, which writes to the editor, so the editor is freed
  // last. The rows' accounts go with their radios; the list holds only pointers.
  if (editor->dialog != nullptr)
    gtk_widget_destroy(editor->dialog);
  g_slist_free(editor->radios);
  g_free(editor);
}

// Takes ownership of account and ties it to the new radio. The selection does not move to the new
// row unless nothing was selected before.
void account_editor_add_row(AccountEditor *editor, StoredAccount *account) {
  if (editor == nullptr || account == nullptr)
    return;
  // Joining the selected radio's group keeps one row active at a time; with no selection the row
  // starts a new group.
  GSList *group =
      editor->selected_radio != nullptr ? gtk_radio_button_get_group(GTK_RADIO_BUTTON(editor->selected_radio)) : nullptr;
  GtkWidget *radio = gtk_radio_button_new_with_label(group, "");
  GtkWidget *label = gtk_bin_get_child(GTK_BIN(radio));
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_widget_set_size_request(label, kLabelWidth, -1);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &skinned_dialog_title_color);
  gtk_widget_modify_fg(label, GTK_STATE_PRELIGHT, &skinned_dialog_title_color);
  gtk_widget_modify_fg(label, GTK_STATE_ACTIVE, &skinned_dialog_title_color);
  set_row_label(radio, account);
  gtk_box_pack_start(GTK_BOX(editor->radio_box), radio, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(radio), kAccountData, account,
                         [](gpointer data) { account_record_free(static_cast<StoredAccount *>(data)); });
  g_signal_connect(radio, "toggled", G_CALLBACK(on_toggled), editor);
  editor->radios = g_slist_append(editor->radios, radio);
  if (editor->selected_radio == nullptr)
    editor->selected_radio = radio;
  // Counted before choose_row, so that New turns insensitive with the row that reaches the limit.
  editor->rows++;
  choose_row(editor, editor->selected_radio);
  // Once the box is realized, the dialog's own show_all is past and a new row must be shown by
  // itself. Hiding the dialog for the wizard leaves the box realized.
  if (GTK_WIDGET_REALIZED(editor->radio_box))
    gtk_widget_show_all(radio);
}

void account_editor_update_buttons(GtkWidget *radio, AccountEditor *editor) {
  if (editor == nullptr)
    return;
  // A null radio has no account, which turns Edit and Delete off after the last row is deleted.
  tunelark::ui::EditorButtons buttons = tunelark::ui::editor_buttons(editor->rows, row_account(radio) != nullptr);
  gtk_widget_set_sensitive(editor->new_button, buttons.new_account);
  gtk_widget_set_sensitive(editor->edit_button, buttons.edit);
  gtk_widget_set_sensitive(editor->delete_button, buttons.remove);
  editor->selected_radio = radio;
}

// An unchanged selection leaves the session alone. Another account, or a cleared active key, is
// stored as active and signed in after a logout. With no account selected but a key from opening,
// the member is logged out and a login without credentials is requested.
void account_editor_activate_selected(AccountEditor *editor, AppWidgets *widgets) {
  if (editor == nullptr || widgets == nullptr)
    return;
  StoredAccount *account = row_account(editor->selected_radio);
  if (account != nullptr) {
    if (editor->active_key != nullptr && g_strcmp0(account->key, editor->active_key) == 0)
      return;
    account_store_set_active(widgets->gconf, account->key);
    stunelark_logout(widgets);
    server_request_login(account->username, account->password);
  } else if (editor->active_key != nullptr) {
    stunelark_logout(widgets);
    server_request_login(nullptr, nullptr);
  }
}
