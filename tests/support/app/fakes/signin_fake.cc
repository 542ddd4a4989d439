// Recording fake of tunelark_app_signin.
#include "app/signin/stunelark_signin.h"
#include "tests/support/app/fake_calls.h"

void stunelark_logout(AppWidgets *) {
  tunelark::test::fake_record("stunelark_logout");
}
