// Fake of tunelark_app_accounts: the active account's key is the one a test sets.
#include "tests/support/app/fakes/accounts_fake.h"
#include "app/accounts/account_store.h"
#include "tests/support/app/fake_calls.h"

namespace {
std::string active;  // main thread
bool has_active = false;
}  // namespace

namespace tunelark::test {

void fake_set_active_account(const char *key) {
  has_active = key != nullptr;
  active = key != nullptr ? key : "";
}

}  // namespace tunelark::test

gchar *account_store_get_active(GConfClient *) {
  tunelark::test::fake_record("account_store_get_active");
  return has_active ? g_strdup(active.c_str()) : nullptr;
}
