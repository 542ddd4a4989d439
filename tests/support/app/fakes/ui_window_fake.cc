// Recording fake of ui_window: what the core asks of the main window.
#include "tests/support/app/fake_calls.h"
#include "ui/interface.h"

using tunelark::test::fake_record;

// ui_screens_fake.cc defines this function too, with the same record and result, so the two
// objects cannot both be linked into one program.
gboolean interface_volume_up(AppWidgets *) {
  fake_record("interface_volume_up");
  return TRUE;
}

gboolean interface_volume_down(AppWidgets *) {
  fake_record("interface_volume_down");
  return TRUE;
}

void interface_go_back(AppWidgets *) {
  fake_record("interface_go_back");
}

// The one call recorded here that the fake of ui_screens does not define.
void interface_queue_restored(AppWidgets *) {
  fake_record("interface_queue_restored");
}

void interface_minimize_clicked(GtkWidget *, AppWidgets *) {
  fake_record("interface_minimize_clicked");
}

void interface_quit(AppWidgets *) {
  fake_record("interface_quit");
}

gboolean interface_exit_clicked(GtkWidget *, AppWidgets *) {
  fake_record("interface_exit_clicked");
  return TRUE;
}
