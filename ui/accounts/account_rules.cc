/*
 * Decides what the account wizard and editor should show or do next, from plain values alone. The
 * functions keep no state and touch no widgets: callers pass in the page, counts and flags, then
 * apply the returned result themselves. Any page without a rule of its own gets the default
 * branch.
 */
#include "ui/accounts/account_rules.h"

#include <stdsoap2.h>

#include "ui/accounts.h"

namespace tunelark::ui {

WizardButtons wizard_buttons(int page, bool has_username, std::optional<std::size_t> password_bytes,
                             bool skip_welcome) {
  WizardButtons buttons;
  switch (page) {
    case ACCOUNT_WIZARD_PAGE_USERINFO:
      buttons.previous = !skip_welcome;
      // A password of 1000 bytes passes; 1001 raises the banner and keeps Next off. Bytes are
      // counted, so accented letters use up more than one.
      buttons.password_too_long = password_bytes && *password_bytes > wizard_password_max_bytes;
      buttons.next = has_username && password_bytes && !buttons.password_too_long;
      break;
    case ACCOUNT_WIZARD_PAGE_FINISHED:
      buttons.previous = true;
      buttons.finish = true;
      buttons.hide_input_method = true;
      break;
    default:
      buttons.hide_input_method = true;
      break;
  }
  return buttons;
}

WizardFocus wizard_focus(int page, bool password_has_focus, bool username_editable) {
  if (page != ACCOUNT_WIZARD_PAGE_USERINFO || password_has_focus)
    return WizardFocus::keep;
  return username_editable ? WizardFocus::username : WizardFocus::password;
}

const char *wizard_title_id(int page) {
  switch (page) {
    case ACCOUNT_WIZARD_PAGE_WELCOME:
      return "plovan_acw_page_welcome";
    case ACCOUNT_WIZARD_PAGE_USERINFO:
      return "plovan_acw_page_userinfo";
    case ACCOUNT_WIZARD_PAGE_FINISHED:
      return "plovan_acw_page_finished";
    default:
      return nullptr;
  }
}

WizardCheck wizard_check_outcome(bool answered, int soap_error, bool edit_mode, bool username_stored) {
  // When editing, the name is expected to be in the store already, so only a new account can be a
  // duplicate.
  if (answered)
    return edit_mode || !username_stored ? WizardCheck::finished : WizardCheck::duplicate_username;
  // The service never saw the password when the connection or TLS failed or the peer hung up.
  if (soap_error == SOAP_TCP_ERROR || soap_error == SOAP_SSL_ERROR || soap_error == SOAP_EOF)
    return WizardCheck::network_error;
  return WizardCheck::invalid_user_or_password;
}

EditorButtons editor_buttons(int rows, bool selected_has_account) {
  return {rows < account_editor_max_rows, selected_has_account, selected_has_account};
}

}  // namespace tunelark::ui
