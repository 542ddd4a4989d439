// The wizard's and the editor's rules as tables.
#include "ui/accounts/account_rules.h"

#include <gtest/gtest.h>
#include <stdsoap2.h>

#include "ui/accounts.h"

namespace tunelark::ui {
namespace {

// Page 0 is the welcome page, 1 the user information and 2 the finish. The password is given by
// its length, or nullopt for none that can be used.
TEST(WizardRules, ButtonsByPageUserNameAndPassword) {
  struct Case {
    int page;
    bool username;
    std::optional<std::size_t> password;
    bool skip_welcome;
    WizardButtons expected;  // finish, previous, next, too long, hide keyboard
  };
  // On page 1 Next needs both a user name and a password of at most 1000: 1000 passes, while 1001
  // turns Next off and sets too long, even with no user name. nullopt turns Next off without that
  // flag. Skipping the welcome page takes Previous away on page 1 but not on page 2.
  const Case cases[] = {
      {0, true, 5, false, {false, false, false, false, true}},
      {1, true, 5, false, {false, true, true, false, false}},
      {1, true, 5, true, {false, false, true, false, false}},
      {1, false, 5, false, {false, true, false, false, false}},
      {1, true, std::nullopt, false, {false, true, false, false, false}},
      {1, true, 1, false, {false, true, true, false, false}},
      {1, true, 1000, false, {false, true, true, false, false}},
      {1, true, 1001, false, {false, true, false, true, false}},
      {1, false, 1001, true, {false, false, false, true, false}},
      {2, true, 5, false, {true, true, false, false, true}},
      {2, true, 5, true, {true, true, false, false, true}},
  };
  for (const Case &c : cases) {
    // nullopt prints as 0; no row has a real length of 0, so the message stays unambiguous.
    EXPECT_EQ(wizard_buttons(c.page, c.username, c.password, c.skip_welcome), c.expected)
        << "page " << c.page << ", user " << c.username << ", password " << c.password.value_or(0) << ", skip "
        << c.skip_welcome;
  }
}

// Focus moves only on page 1 and only while the second argument is false; the third then picks the
// user name or the password. The other cases leave it where it is.
TEST(WizardRules, FocusAndTitles) {
  EXPECT_EQ(wizard_focus(1, false, true), WizardFocus::username);
  EXPECT_EQ(wizard_focus(1, false, false), WizardFocus::password);  // edit mode
  EXPECT_EQ(wizard_focus(1, true, true), WizardFocus::keep);
  EXPECT_EQ(wizard_focus(0, false, true), WizardFocus::keep);
  EXPECT_EQ(wizard_focus(2, false, true), WizardFocus::keep);
  EXPECT_STREQ(wizard_title_id(0), "plovan_acw_page_welcome");
  EXPECT_STREQ(wizard_title_id(1), "plovan_acw_page_userinfo");
  EXPECT_STREQ(wizard_title_id(2), "plovan_acw_page_finished");
  // One past the last page gives NULL, not a title.
  EXPECT_EQ(wizard_title_id(3), nullptr);
}

// A stored name matters only after an accepted check outside edit mode, where it means a
// duplicate. In edit mode the account is expected to be stored already, so the same answer
// finishes.
TEST(WizardRules, CheckOutcome) {
  struct Case {
    bool answered;
    int error;
    bool edit_mode;
    bool stored;
    WizardCheck expected;
  };
  // Without an answer the error number alone decides: TCP, SSL and EOF errors are the network's,
  // the others here are blamed on the user name or password. The last row shows that a fault wins
  // over a stored name.
  const Case cases[] = {
      {true, SOAP_OK, false, false, WizardCheck::finished},
      {true, SOAP_OK, false, true, WizardCheck::duplicate_username},
      {true, SOAP_OK, true, true, WizardCheck::finished},
      {false, SOAP_TCP_ERROR, false, false, WizardCheck::network_error},
      {false, SOAP_SSL_ERROR, false, false, WizardCheck::network_error},
      {false, SOAP_EOF, true, false, WizardCheck::network_error},
      // 23 was the old runtime's number of the TCP error; it is SOAP_NULL now.
      {false, SOAP_NULL, false, false, WizardCheck::invalid_user_or_password},
      {false, SOAP_FAULT, false, false, WizardCheck::invalid_user_or_password},
      {false, SOAP_FAULT, false, true, WizardCheck::invalid_user_or_password},
  };
  for (const Case &c : cases)
    EXPECT_EQ(wizard_check_outcome(c.answered, c.error, c.edit_mode, c.stored), c.expected)
        << c.answered << " " << c.error << " " << c.edit_mode << " " << c.stored;
}

// The expected flags are New, Edit and Delete, in that order.
TEST(EditorRules, ButtonsByRowsAndSelection) {
  struct Case {
    int rows;
    bool selected;
    EditorButtons expected;
  };
  // New depends on the row count alone and stops at five: 4 rows allow it, 5 and 6 do not. Edit
  // and Delete follow the selection alone, so 5 rows with none selected leave all three off.
  const Case cases[] = {
      {0, false, {true, false, false}}, {1, true, {true, true, true}},   {4, true, {true, true, true}},
      {5, true, {false, true, true}},   {5, false, {false, false, false}}, {6, true, {false, true, true}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(editor_buttons(c.rows, c.selected), c.expected) << c.rows << " " << c.selected;
}

}  // namespace
}  // namespace tunelark::ui
