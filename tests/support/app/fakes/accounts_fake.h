// Test hook of the fake account store (tunelark_app_accounts_fake).
#pragma once

namespace tunelark::test {

// The key that account_store_get_active answers; NULL: no active account.
void fake_set_active_account(const char *key);

}  // namespace tunelark::test
