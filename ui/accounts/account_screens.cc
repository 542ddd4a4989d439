// What the sign-in gets from these screens.
#include "app/signin/account_login.h"
#include "ui/accounts.h"

namespace {

// With a null editor, the wizard makes the saved account the active one instead of adding a row.
StoredAccount *create_first_account(AppWidgets *widgets) {
  return account_wizard_create_account(widgets, nullptr, FALSE);
}

void run_editor(AppWidgets *widgets) {
  AccountEditor *editor = account_editor_new(widgets);
  account_editor_run(editor, widgets);
  account_editor_free(editor);
}

}  // namespace

void account_screens_install() {
  // Static because its address is handed over and must outlive this call.
  static const AccountScreens screens{create_first_account, run_editor};
  account_set_screens(&screens);
}
