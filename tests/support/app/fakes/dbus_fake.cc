// Recording fake of tunelark_app_dbus.
#include "app/dbus/notify.h"
#include "tests/support/app/fake_calls.h"

// The connection is reduced to "bus" or "NULL", since a pointer value would differ from run to
// run. The result is fixed, so fake_set_result does not affect it.
gboolean notify_state_changed_all(DBusConnection *connection) {
  tunelark::test::fake_record("notify_state_changed_all", {connection != nullptr ? "bus" : "NULL"});
  return TRUE;
}

gboolean notify_remote_start_server(osso_context_t *) {
  tunelark::test::fake_record("notify_remote_start_server");
  return TRUE;
}

gboolean notify_remote_close(osso_context_t *) {
  tunelark::test::fake_record("notify_remote_close");
  return TRUE;
}

// A gboolean is an int, so a modal "Lost" reads "notify_error_all(Lost, 1)".
gboolean notify_error_all(osso_context_t *, const char *text, gboolean modal) {
  tunelark::test::fake_record("notify_error_all", {tunelark::test::fake_text(text), std::to_string(modal)});
  return TRUE;
}

// Only the flag is recorded; the context argument is dropped, as in the other osso fakes here.
gboolean applet_send_error_handled(osso_context_t *, gboolean handled) {
  tunelark::test::fake_record("applet_send_error_handled", {std::to_string(handled)});
  return TRUE;
}

gboolean notify_close_all(osso_context_t *) {
  tunelark::test::fake_record("notify_close_all");
  return TRUE;
}
