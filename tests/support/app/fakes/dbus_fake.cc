// Recording fake of tunelark_app_dbus.
#include "app/dbus/notify.h"
#include "tests/support/app/fake_calls.h"

gboolean notify_state_changed_all(DBusConnection *connection) {
  tunelark::test::fake_record("notify_state_changed_all", {connection != nullptr ? "bus" : "NULL"});
  return TRUE;
}
