// Recording fake of tunelark_app_signin.
#include "app/signin/stunelark_signin.h"
#include "tests/support/app/fake_calls.h"

// Masks the password like the server fake, and signs nobody in; set the result to FALSE to play a
// refused login.
gboolean stunelark_login(AppWidgets *, const char *user, const char *password) {
  tunelark::test::fake_record("stunelark_login", {tunelark::test::fake_text(user), password != nullptr ? "*" : "NULL"});
  return tunelark::test::fake_result("stunelark_login", TRUE);
}

void stunelark_logout(AppWidgets *) {
  tunelark::test::fake_record("stunelark_logout");
}
