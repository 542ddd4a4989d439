// The account wizard, the account editor and the preferences dialog (library ui_accounts).
// All of it runs on the main thread with the GDK lock held; the dialogs are modal and live for
// one run each. The wizard's service check is the only call to the service, made on a worker.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <memory>

struct AccountCheck;
struct AppWidgets;
struct StoredAccount;
struct TunelarkClient;
typedef struct _GConfClient GConfClient;

// The wizard that checks a user name and password with the service: page 0 welcome, page 1 user
// information, page 2 finished. The check runs on a worker: while it runs the busy sign plays and
// Next is insensitive; Previous, Cancel, a changed entry or closing the wizard drop its answer.
struct AccountWizard {
  GtkWidget *dialog;  // skinned dialog
  GtkWidget *notebook;
  GtkWidget *finish_button;
  GtkWidget *previous_button;
  GtkWidget *next_button;
  GtkWidget *cancel_button;
  GtkWidget *userinfo_page;  // GtkFixed
  GtkWidget *heading_label;
  GtkWidget *username_label;
  GtkWidget *password_label;
  GtkWidget *username_entry;
  GtkWidget *password_entry;
  GtkWidget *welcome_box;
  GtkWidget *welcome_button_box;  // NULL once it has been put into welcome_box
  GtkWidget *finished_label;
  char *username;  // owned, trimmed; NULL when none
  char *password;  // owned, trimmed; NULL when none; wiped before it is freed
  char *email;     // owned; NULL when none
  gboolean skip_welcome;
  TunelarkClient *tunelark;
  GConfClient *gconf;
  gboolean edit_mode;
  GtkWidget *busy;                      // the busy sign beside the password, shown while checking
  std::shared_ptr<AccountCheck> check;  // the service's check under way; NULL when none
};

// The list of stored accounts as radio buttons, with New, Edit and Delete.
struct AccountEditor {
  GtkWidget *dialog;  // skinned dialog
  GtkWidget *new_button;
  GtkWidget *edit_button;
  GtkWidget *delete_button;
  GtkWidget *radio_box;       // vertical box of the rows
  GtkWidget *selected_radio;  // NULL when there are no rows
  AppWidgets *widgets;
  char *active_key;  // owned; the active account's key when the editor opened, NULL after an
                     // edited password (closing then signs in again)
  gint rows;
  GSList *radios;  // the row radio buttons, each carrying its StoredAccount as "ace_cb_entry"
};

// Wizard pages and the answers of the editor's buttons.
enum { ACCOUNT_WIZARD_PAGE_WELCOME = 0, ACCOUNT_WIZARD_PAGE_USERINFO = 1, ACCOUNT_WIZARD_PAGE_FINISHED = 2 };
enum { ACCOUNT_EDITOR_RESPONSE_NEW = 1, ACCOUNT_EDITOR_RESPONSE_EDIT = 2, ACCOUNT_EDITOR_RESPONSE_DELETE = 3 };
// Stored accounts the editor allows, and the bytes of one row's label.
inline constexpr gint account_editor_max_rows = 5;
inline constexpr std::size_t account_label_max_bytes = 49;

// Wizard.
AccountWizard *account_wizard_new(AppWidgets *widgets);
// Runs the wizard modally from `start_page` (page 1 when skip-welcome is set); the GTK response:
// GTK_RESPONSE_ACCEPT from Finish, GTK_RESPONSE_REJECT from Cancel or Escape.
gint account_wizard_run(AccountWizard *wizard, gint start_page);
// Destroys the dialog and frees the record; NULL is accepted.
void account_wizard_free(AccountWizard *wizard);
// Store a copy of `text`; NULL or empty clears.
void account_wizard_set_username(AccountWizard *wizard, const char *text);
void account_wizard_set_password(AccountWizard *wizard, const char *text);
void account_wizard_set_email(AccountWizard *wizard, const char *text);
// Replaces *username with a copy of the wizard's user name; TRUE when the wizard has one.
gboolean account_wizard_get_username(AccountWizard *wizard, char **username);
// Replaces *password (g_malloc'ed or NULL) with the wizard's when they differ; TRUE only then.
gboolean account_wizard_get_password(AccountWizard *wizard, char **password);
// Replaces *email (g_malloc'ed or NULL) with the wizard's when they differ; TRUE only then.
gboolean account_wizard_get_email(AccountWizard *wizard, char **email);
// Runs a new wizard from page 0 (page 1 with `skip_welcome`). On Finish the account is saved;
// with `editor` it gets a row there, without one it becomes the active account. Returns the
// account (the caller frees it with account_record_free unless the editor took it: then the
// editor owns it) or NULL when cancelled or when it could not be saved.
StoredAccount *account_wizard_create_account(AppWidgets *widgets, AccountEditor *editor, gboolean skip_welcome);

// Editor.
AccountEditor *account_editor_new(AppWidgets *widgets);
// Lists the stored accounts and runs the editor until it is closed; closing makes the selected
// account active and signs it in. Returns the closing response.
gint account_editor_run(AccountEditor *editor, AppWidgets *widgets);
// Destroys the dialog and frees the record with its rows; NULL is accepted.
void account_editor_free(AccountEditor *editor);
// Adds a row for `account`, which the row then owns.
void account_editor_add_row(AccountEditor *editor, StoredAccount *account);
// Sensitivity of New, Edit and Delete for `radio` (may be NULL), which becomes the selected row.
void account_editor_update_buttons(GtkWidget *radio, AccountEditor *editor);
// Makes the selected account the active one and signs it in, unless it already is.
void account_editor_activate_selected(AccountEditor *editor, AppWidgets *widgets);
// A row's label, "name [e-mail]" or "name", cut at a whole UTF-8 character to fit `size` bytes
// with its terminator (at most account_label_max_bytes of text).
void account_format_label(const StoredAccount *account, char *buffer, std::size_t size);

// Preferences: the automatic-stop count (1 to `maximum`) and the phone-remote option. TRUE when
// confirmed with OK, and then *count and *remote hold the new values; otherwise they are left.
gboolean pref_dialog_run(GtkWindow *parent, gint *count, gint maximum, gboolean *remote);
// Steps the count by `delta`, showing the range banner instead of leaving 1 to the maximum.
void pref_dialog_modify_autopause_entry(GtkWidget *dialog, gint delta);
// The dialog's "key-press-event": Return, Escape, Left and Right.
gboolean pref_dialog_hw_key_clicked(GtkWidget *widget, GdkEventKey *event, GtkWidget *dialog);
// "clicked" of OK and Cancel: the dialog answers the button's "resp".
void pref_dialog_button_clicked(GtkWidget *button, GtkWidget *dialog);

// Gives the start-up sign-in and the sign-in error note these screens (the wizard that makes a
// first account, the editor). Main thread, at start-up.
void account_screens_install();
// Ends the wizard's checks: drops those queued and waits for the one under way (tear-down, once
// the client's calls were ended). Main thread.
void account_check_end();
