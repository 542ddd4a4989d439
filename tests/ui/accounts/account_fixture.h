// The account dialogs' fixture: a main window, GConf in the test's own HOME, the shared test
// service answering the account check, the catalogue of the build tree, the banner log.
#pragma once

#include <gconf/gconf-client.h>

#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "tests/support/app/app_service.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {

class AccountDialogTest : public gtk_test::GtkTest {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The check answers accepted, with `email` when it is not NULL.
  void accept_check(const char *email = nullptr);
  // The check answers the service's fault for a wrong user name or password.
  void refuse_check();

  // Stores an account under the key "<username>-<n>" and returns the key.
  std::string store(const char *username, const char *password, const char *email, int n);
  // The user names stored, in GConf's order.
  std::vector<std::string> stored_names();
  // The raw GConf value under an account's directory ("" when unset).
  std::string raw(const std::string &key, const char *leaf);
  std::string active_key();
  // Makes every seal of a password fail until `restore_sealing`.
  void break_sealing();
  void restore_sealing();

  AppTestService service_;
  AppWidgets widgets_;
  GtkWidget *parent_ = nullptr;
};

}  // namespace tunelark::test
