// Recording fake of ui_pages' main-menu handlers that the main window connects or calls, each
// recorded by its name.
#include "tests/support/app/fake_calls.h"
#include "ui/window_handlers.h"

namespace {

void record(const char *name) {
  tunelark::test::fake_record(name);
}

}  // namespace

void interface_menu_button_clicked(GtkWidget *, AppWidgets *) { record("interface_menu_button_clicked"); }
gboolean interface_popup_main_menu(AppWidgets *) {
  record("interface_popup_main_menu");
  return TRUE;
}
void interface_shuffle_clicked(GtkWidget *, AppWidgets *) { record("interface_shuffle_clicked"); }
void interface_repeat_clicked(GtkWidget *, AppWidgets *) { record("interface_repeat_clicked"); }
void interface_clear_playlist_activate(GtkMenuItem *, AppWidgets *) { record("interface_clear_playlist_activate"); }
