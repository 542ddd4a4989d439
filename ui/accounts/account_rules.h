// The button, focus and title rules of the account wizard and editor, apart from their widgets so
// that they can be tested as tables.
#pragma once

#include <cstddef>
#include <optional>

namespace tunelark::ui {

// Bytes a password may have.
inline constexpr std::size_t wizard_password_max_bytes = 1000;

// What the wizard's buttons and focus should be on one page.
struct WizardButtons {
  bool finish = false;
  bool previous = false;
  bool next = false;
  bool password_too_long = false;  // the length banner is due
  bool hide_input_method = false;  // the on-screen keyboard goes away
  friend bool operator==(const WizardButtons &, const WizardButtons &) = default;
};

// `password_bytes` is nullopt when no password is set (empty or white space only).
WizardButtons wizard_buttons(int page, bool has_username, std::optional<std::size_t> password_bytes,
                             bool skip_welcome);

// Which entry takes the focus on the user-information page.
enum class WizardFocus { keep, username, password };
WizardFocus wizard_focus(int page, bool password_has_focus, bool username_editable);

// The message id of the title of `page` (NULL for no such page).
const char *wizard_title_id(int page);

// What Next on the user-information page leads to after the service check.
enum class WizardCheck { finished, duplicate_username, network_error, invalid_user_or_password };
// `answered`: the service judged the check; `soap_error`: the account context's last runtime code.
WizardCheck wizard_check_outcome(bool answered, int soap_error, bool edit_mode, bool username_stored);

// The editor's button sensitivity for `rows` rows and the selected row.
struct EditorButtons {
  bool new_account = false;
  bool edit = false;
  bool remove = false;
  friend bool operator==(const EditorButtons &, const EditorButtons &) = default;
};
EditorButtons editor_buttons(int rows, bool selected_has_account);

}  // namespace tunelark::ui
