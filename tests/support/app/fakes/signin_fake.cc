// Recording fake of tunelark_app_signin. stunelark_login answers TRUE unless told otherwise.
#include "app/signin/account_login.h"
#include "app/signin/stunelark_signin.h"
#include "tests/support/app/fake_calls.h"

using tunelark::test::fake_record;
using tunelark::test::fake_text;

gboolean stunelark_login(AppWidgets *, const char *user, const char *password) {
  fake_record("stunelark_login", {fake_text(user), password != nullptr ? "*" : "NULL"});
  return tunelark::test::fake_result("stunelark_login", TRUE);
}

void stunelark_logout(AppWidgets *) {
  fake_record("stunelark_logout");
}

void stunelark_post_error(int error) {
  fake_record("stunelark_post_error", {std::to_string(error)});
}

void account_login_at_startup(AppWidgets *) {
  fake_record("account_login_at_startup");
}
