// The account wizard: welcome, user name and password checked with the service, finished.
// Main thread with the GDK lock held; the check runs on a worker (account_check.h) and its answer
// lands on the main loop while the wizard still waits for it.
#include <stdsoap2.h>

#include <cstring>

#include "app/accounts/account_store.h"
#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "client/account.h"
#include "platform/hildon/hildon_input.h"
#include "ui/accounts.h"
#include "ui/accounts/account_check.h"
#include "ui/accounts/account_rules.h"
#include "ui/accounts/dialog_parts.h"
#include "ui/banner.h"
#include "ui/busy_sign.h"
#include "ui/quit_request.h"
#include "ui/skinned_dialog.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"

using tunelark::ui::dialog_add_button;
using tunelark::ui::dialog_label_new;
using tunelark::ui::secret_free;

namespace {

constexpr gint kWidth = 500;
constexpr gint kHeight = 320;
// The wizard's one place on every page: clear of the on-screen keyboard that its entries call up,
// so it never moves under the finger from page to page.
constexpr gint kPlaceX = 100;
constexpr gint kPlaceY = 2;
// The busy sign's place beside the password entry.
constexpr gint kBusyX = 410;
constexpr gint kBusyWidth = 30;
// How much of an entry's text is selected after a refusal.
constexpr gint kSelectEnd = 1000;
constexpr const char *kLengthBanner = "Length of password should be within 1 to 1000 characters";

// A copy of `text` without leading and trailing white space; NULL when nothing is left.
char *trimmed_copy(const char *text) {
  if (text == nullptr)
    return nullptr;
  char *copy = g_strstrip(g_strdup(text));
  if (*copy == '\0') {
    g_free(copy);
    return nullptr;
  }
  return copy;
}

int current_page(AccountWizard *wizard) {
  return gtk_notebook_get_current_page(GTK_NOTEBOOK(wizard->notebook));
}

// The welcome page's button box joins its page the first time that page is shown.
void place_welcome_buttons(AccountWizard *wizard) {
  if (wizard->welcome_button_box == nullptr)
    return;
  gtk_box_pack_start(GTK_BOX(wizard->welcome_box), wizard->welcome_button_box, TRUE, TRUE, 0);
  gtk_widget_show_all(wizard->welcome_button_box);
  g_object_unref(wizard->welcome_button_box);
  wizard->welcome_button_box = nullptr;
}

void update_title(AccountWizard *wizard) {
  const char *id = tunelark::ui::wizard_title_id(current_page(wizard));
  skinned_dialog_set_title(wizard->dialog, id != nullptr ? app_text(id) : "");
}

// Sensitivity, focus and banners after a change of page, user name or password.
void update_buttons(AccountWizard *wizard) {
  using namespace tunelark::ui;
  int page = current_page(wizard);
  std::optional<std::size_t> password_bytes;
  if (wizard->password != nullptr)
    password_bytes = std::strlen(wizard->password);
  WizardButtons buttons = wizard_buttons(page, wizard->username != nullptr, password_bytes, wizard->skip_welcome);
  gtk_widget_set_sensitive(wizard->finish_button, buttons.finish);
  gtk_widget_set_sensitive(wizard->previous_button, buttons.previous);
  gtk_widget_set_sensitive(wizard->next_button, buttons.next && wizard->check == nullptr);
  switch (wizard_focus(page, gtk_widget_is_focus(wizard->password_entry),
                       gtk_widget_is_sensitive(wizard->username_entry))) {
    case WizardFocus::username:
      gtk_widget_grab_focus(wizard->username_entry);
      break;
    case WizardFocus::password:
      gtk_widget_grab_focus(wizard->password_entry);
      break;
    case WizardFocus::keep:
      break;
  }
  if (buttons.password_too_long)
    banner_show_information(kLengthBanner);
  if (buttons.hide_input_method) {
    hildon_gtk_im_context_hide(GTK_ENTRY(wizard->username_entry));
    hildon_gtk_im_context_hide(GTK_ENTRY(wizard->password_entry));
  }
}

// The busy sign plays exactly while a check runs.
void show_checking(AccountWizard *wizard) {
  bool checking = wizard->check != nullptr;
  gtk_widget_set_visible(wizard->busy, checking);
  plovan_animation_set_playing(wizard->busy, checking);
}

// Lets go of a check under way: its answer, when it comes, is dropped.
void abandon_check(AccountWizard *wizard) {
  if (wizard->check == nullptr)
    return;
  wizard->check.reset();
  show_checking(wizard);
}

void go_to_page(AccountWizard *wizard, int page) {
  if (page == ACCOUNT_WIZARD_PAGE_WELCOME)
    place_welcome_buttons(wizard);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(wizard->notebook), page);
  update_buttons(wizard);
  update_title(wizard);
}

// Focus on `entry` with its text selected, for typing it again.
void select_entry(GtkWidget *entry) {
  gtk_widget_grab_focus(entry);
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, kSelectEnd);
}

// Shows the wizard at its one place, with one size that fits every page, so that a button stays
// where the finger found it from page to page. The size is taken once the pages are shown (a
// hidden page asks for no room), the welcome page's buttons counted before they join it.
void show_in_place(AccountWizard *wizard) {
  gtk_widget_show_all(GTK_DIALOG(wizard->dialog)->vbox);
  if (wizard->welcome_button_box != nullptr) {
    gtk_widget_show_all(wizard->welcome_button_box);
    GtkRequisition room;
    gtk_widget_size_request(wizard->welcome_button_box, &room);
    gtk_widget_set_size_request(wizard->welcome_box, room.width, room.height);
  }
  GtkRequisition size;
  gtk_widget_size_request(wizard->dialog, &size);
  gtk_widget_set_size_request(wizard->dialog, MAX(size.width, kWidth), MAX(size.height, kHeight));
  gtk_window_set_position(GTK_WINDOW(wizard->dialog), GTK_WIN_POS_NONE);
  gtk_window_move(GTK_WINDOW(wizard->dialog), kPlaceX, kPlaceY);
  gtk_widget_show(wizard->dialog);
}

// A check is of the texts it was asked with: another text drops its answer.
void on_username_changed(GtkEditable *entry, AccountWizard *wizard) {
  abandon_check(wizard);
  char *text = trimmed_copy(gtk_entry_get_text(GTK_ENTRY(entry)));
  account_wizard_set_username(wizard, text);
  g_free(text);
  update_buttons(wizard);
}

void on_password_changed(GtkEditable *entry, AccountWizard *wizard) {
  abandon_check(wizard);
  char *text = trimmed_copy(gtk_entry_get_text(GTK_ENTRY(entry)));
  account_wizard_set_password(wizard, text);
  secret_free(text);
  update_buttons(wizard);
}

// What the service's judgement of the user name and password leads to.
void check_answered(AccountWizard *wizard, const AccountCheckAnswer &answer) {
  using namespace tunelark::ui;
  wizard->check.reset();
  show_checking(wizard);
  update_buttons(wizard);
  if (answer.answered)
    account_wizard_set_email(wizard, answer.email ? answer.email->c_str() : nullptr);
  bool stored =
      answer.answered && !wizard->edit_mode && account_store_find_by_username(wizard->gconf, wizard->username);
  switch (wizard_check_outcome(answer.answered, answer.error, wizard->edit_mode, stored)) {
    case WizardCheck::finished:
      go_to_page(wizard, ACCOUNT_WIZARD_PAGE_FINISHED);
      break;
    case WizardCheck::duplicate_username:
      banner_show_information(app_text("plovan_acw_duplicate_username"));
      select_entry(wizard->username_entry);
      break;
    case WizardCheck::network_error:
      banner_show_information(app_text("plovan_network_error"));
      select_entry(wizard->password_entry);
      break;
    case WizardCheck::invalid_user_or_password:
      banner_show_information(app_text("plovan_acw_invalid_user_or_password"));
      select_entry(wizard->password_entry);
      break;
  }
}

// Asks the service about the user name and password on page 1; the answer comes to
// check_answered while the wizard still waits for it.
void check_account(AccountWizard *wizard) {
  // Next is insensitive without both, and while a check runs; a stray "clicked" checks nothing.
  if (wizard->username == nullptr || wizard->password == nullptr || wizard->check != nullptr)
    return;
  if (wizard->tunelark == nullptr) {
    check_answered(wizard, {.answered = false, .error = SOAP_TCP_ERROR, .email = std::nullopt});
    return;
  }
  wizard->check = account_check_start(wizard->tunelark, wizard->username, wizard->password,
                                      [wizard](const AccountCheckAnswer &answer) { check_answered(wizard, answer); });
  show_checking(wizard);
  update_buttons(wizard);
}

void on_next(GtkWidget *, AccountWizard *wizard) {
  int page = current_page(wizard);
  if (page == ACCOUNT_WIZARD_PAGE_USERINFO)
    check_account(wizard);
  else if (page < ACCOUNT_WIZARD_PAGE_FINISHED)
    go_to_page(wizard, page + 1);
}

void on_previous(GtkWidget *, AccountWizard *wizard) {
  abandon_check(wizard);
  int page = current_page(wizard);
  if (page > ACCOUNT_WIZARD_PAGE_WELCOME)
    go_to_page(wizard, page - 1);
}

// The welcome page's account button: a fresh start on page 1.
void on_normal_account(GtkWidget *, AccountWizard *wizard) {
  gtk_entry_set_text(GTK_ENTRY(wizard->username_entry), "");
  gtk_entry_set_text(GTK_ENTRY(wizard->password_entry), "");
  account_wizard_set_username(wizard, nullptr);
  account_wizard_set_password(wizard, nullptr);
  go_to_page(wizard, ACCOUNT_WIZARD_PAGE_USERINFO);
  gtk_widget_grab_focus(wizard->username_entry);
}

// A label of `width` x 30 at (x, y) on the user-information page.
GtkWidget *place(AccountWizard *wizard, GtkWidget *widget, gint x, gint y, gint width) {
  gtk_widget_set_size_request(widget, width, 30);
  gtk_fixed_put(GTK_FIXED(wizard->userinfo_page), widget, x, y);
  return widget;
}

GtkWidget *make_entry(AccountWizard *wizard, void (*changed)(GtkEditable *, AccountWizard *)) {
  GtkWidget *entry = gtk_entry_new();
  hildon_gtk_entry_set_input_mode(GTK_ENTRY(entry), hildon_input_mode_full);
  g_signal_connect(entry, "changed", G_CALLBACK(changed), wizard);
  return entry;
}

void build_action_buttons(AccountWizard *wizard) {
  struct ButtonRow {
    GtkWidget *AccountWizard::*field;
    const char *text_id;
    gint response;
    void (*clicked)(GtkWidget *, AccountWizard *);
  };
  static const ButtonRow rows[] = {
      {&AccountWizard::finish_button, "plovan_acw_finish", GTK_RESPONSE_ACCEPT, nullptr},
      {&AccountWizard::previous_button, "plovan_acw_previous", GTK_RESPONSE_NONE, on_previous},
      {&AccountWizard::next_button, "plovan_acw_next", GTK_RESPONSE_NONE, on_next},
      {&AccountWizard::cancel_button, "plovan_acw_cancel", GTK_RESPONSE_REJECT, nullptr},
  };
  for (const ButtonRow &row : rows) {
    GtkWidget *button = dialog_add_button(wizard->dialog, row.text_id, tunelark::ui::account_button_width, tunelark::ui::account_button_height, row.response);
    if (row.clicked != nullptr)
      g_signal_connect(button, "clicked", G_CALLBACK(row.clicked), wizard);
    if (row.response != GTK_RESPONSE_REJECT) {
      gtk_widget_set_sensitive(button, FALSE);
      tunelark::ui::dialog_button_set_insensitive_message(button, "plovan_not_available");
    }
    wizard->*row.field = button;
  }
}

void build_welcome_page(AccountWizard *wizard) {
  wizard->welcome_box = gtk_vbox_new(FALSE, 0);
  GtkWidget *box = gtk_vbutton_box_new();
  gtk_button_box_set_layout(GTK_BUTTON_BOX(box), GTK_BUTTONBOX_SPREAD);
  gtk_box_set_spacing(GTK_BOX(box), 10);
  GtkWidget *normal = plovan_button_new_with_label(app_text("plovan_acw_normal_account"), 406, 84,
                                                   &skinned_dialog_background);
  plovan_button_set_focusable(PLOVAN_BUTTON(normal), TRUE);
  g_signal_connect(normal, "clicked", G_CALLBACK(on_normal_account), wizard);
  gtk_container_add(GTK_CONTAINER(box), normal);
  // Held by the wizard until the welcome page is first shown.
  wizard->welcome_button_box = GTK_WIDGET(g_object_ref_sink(box));
  gtk_notebook_append_page(GTK_NOTEBOOK(wizard->notebook), wizard->welcome_box, nullptr);
}

void build_userinfo_page(AccountWizard *wizard) {
  wizard->userinfo_page = gtk_fixed_new();
  wizard->heading_label = place(wizard, dialog_label_new("plovan_acw_enter_uname_and_passwd"), 0, 20, kWidth);
  wizard->username_label = place(wizard, dialog_label_new("plovan_acw_username"), 50, 70, 200);
  gtk_misc_set_alignment(GTK_MISC(wizard->username_label), 0.0, 0.5);
  wizard->username_entry = place(wizard, make_entry(wizard, on_username_changed), 200, 70, 200);
  wizard->password_label = place(wizard, dialog_label_new("plovan_acw_password"), 50, 100, 200);
  gtk_misc_set_alignment(GTK_MISC(wizard->password_label), 0.0, 0.5);
  wizard->password_entry = place(wizard, make_entry(wizard, on_password_changed), 200, 100, 200);
  gtk_entry_set_visibility(GTK_ENTRY(wizard->password_entry), FALSE);
  // Shown only while the service is asked.
  wizard->busy = plovan_animation_new();
  busy_sign_set_icon(wizard->busy);
  gtk_widget_modify_bg(wizard->busy, GTK_STATE_NORMAL, &skinned_dialog_background);
  gtk_widget_set_no_show_all(wizard->busy, TRUE);
  place(wizard, wizard->busy, kBusyX, 100, kBusyWidth);
  gtk_notebook_append_page(GTK_NOTEBOOK(wizard->notebook), wizard->userinfo_page, nullptr);
}

void build_finished_page(AccountWizard *wizard) {
  wizard->finished_label = dialog_label_new("plovan_acw_finished");
  gtk_notebook_append_page(GTK_NOTEBOOK(wizard->notebook), wizard->finished_label, nullptr);
}

// Replaces the owned text at `slot` with a copy of `text` (NULL or empty clears); secrets are
// wiped first.
void replace_text(char **slot, const char *text, bool secret) {
  if (secret)
    secret_free(*slot);
  else
    g_free(*slot);
  *slot = text != nullptr && *text != '\0' ? g_strdup(text) : nullptr;
}

// Gives the caller's text at `slot` the wizard's `value` when they differ; TRUE then.
gboolean take_if_changed(const char *value, char **slot, bool secret) {
  if (slot == nullptr || g_strcmp0(value, *slot) == 0)
    return FALSE;
  replace_text(slot, value, secret);
  return TRUE;
}

}  // namespace

AccountWizard *account_wizard_new(AppWidgets *widgets) {
  if (widgets == nullptr)
    return nullptr;
  auto *wizard = new AccountWizard();
  wizard->tunelark = widgets->tunelark;
  wizard->gconf = widgets->gconf;
  GtkWindow *parent = widgets->main_window != nullptr ? GTK_WINDOW(widgets->main_window) : nullptr;
  wizard->dialog = skinned_dialog_new(parent, "");
  gtk_window_set_default_size(GTK_WINDOW(wizard->dialog), kWidth, kHeight);
  wizard->notebook = gtk_notebook_new();
  gtk_notebook_set_show_tabs(GTK_NOTEBOOK(wizard->notebook), FALSE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(wizard->notebook), FALSE);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(wizard->dialog)->vbox), wizard->notebook, TRUE, TRUE, 0);
  build_action_buttons(wizard);
  build_welcome_page(wizard);
  build_userinfo_page(wizard);
  build_finished_page(wizard);
  tunelark::ui::dialog_answer_escape(wizard->dialog, GTK_RESPONSE_REJECT);
  return wizard;
}

gint account_wizard_run(AccountWizard *wizard, gint start_page) {
  if (wizard == nullptr)
    return GTK_RESPONSE_NONE;
  show_in_place(wizard);
  int page = wizard->skip_welcome ? ACCOUNT_WIZARD_PAGE_USERINFO : CLAMP(start_page, 0, 2);
  if (page == ACCOUNT_WIZARD_PAGE_WELCOME)
    place_welcome_buttons(wizard);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(wizard->notebook), page);
  // The entries' handlers store what they are given, trimmed: copies keep the originals apart.
  char *username = g_strdup(wizard->username);
  char *password = g_strdup(wizard->password);
  gtk_entry_set_text(GTK_ENTRY(wizard->username_entry), username != nullptr ? username : "");
  gtk_entry_set_text(GTK_ENTRY(wizard->password_entry), password != nullptr ? password : "");
  g_free(username);
  secret_free(password);
  update_title(wizard);
  update_buttons(wizard);
  return dialog_run(GTK_DIALOG(wizard->dialog));
}

void account_wizard_free(AccountWizard *wizard) {
  if (wizard == nullptr)
    return;
  // Closing drops a check's answer, Cancel and Escape among the ways.
  wizard->check.reset();
  gtk_widget_destroy(wizard->dialog);
  if (wizard->welcome_button_box != nullptr) {
    gtk_widget_destroy(wizard->welcome_button_box);
    g_object_unref(wizard->welcome_button_box);
  }
  g_free(wizard->username);
  secret_free(wizard->password);
  g_free(wizard->email);
  delete wizard;
}

void account_wizard_set_username(AccountWizard *wizard, const char *text) {
  if (wizard != nullptr)
    replace_text(&wizard->username, text, false);
}

void account_wizard_set_password(AccountWizard *wizard, const char *text) {
  if (wizard != nullptr)
    replace_text(&wizard->password, text, true);
}

void account_wizard_set_email(AccountWizard *wizard, const char *text) {
  if (wizard != nullptr)
    replace_text(&wizard->email, text, false);
}

gboolean account_wizard_get_username(AccountWizard *wizard, char **username) {
  if (wizard == nullptr || username == nullptr)
    return FALSE;
  replace_text(username, wizard->username, false);
  return wizard->username != nullptr;
}

gboolean account_wizard_get_password(AccountWizard *wizard, char **password) {
  return wizard != nullptr && take_if_changed(wizard->password, password, true);
}

gboolean account_wizard_get_email(AccountWizard *wizard, char **email) {
  return wizard != nullptr && take_if_changed(wizard->email, email, false);
}

StoredAccount *account_wizard_create_account(AppWidgets *widgets, AccountEditor *editor, gboolean skip_welcome) {
  AccountWizard *wizard = account_wizard_new(widgets);
  if (wizard == nullptr)
    return nullptr;
  wizard->skip_welcome = skip_welcome;
  gint response = account_wizard_run(wizard, ACCOUNT_WIZARD_PAGE_WELCOME);
  StoredAccount *account = nullptr;
  if (response == GTK_RESPONSE_ACCEPT && wizard->username != nullptr && wizard->password != nullptr) {
    account = g_new0(StoredAccount, 1);
    account_wizard_get_username(wizard, &account->username);
    account_wizard_get_password(wizard, &account->password);
    account_wizard_get_email(wizard, &account->email);
    account->key = account_make_key(account->username);
  }
  account_wizard_free(wizard);
  if (account == nullptr)
    return nullptr;
  // An account that was not written would be gone at the next start: it is not offered either.
  if (!account_store_save(widgets->gconf, account)) {
    banner_show_information(app_text("plovan_acw_save_failed"));
    account_record_free(account);
    return nullptr;
  }
  if (editor != nullptr)
    account_editor_add_row(editor, account);
  else
    account_store_set_active(widgets->gconf, account->key);
  return account;
}
