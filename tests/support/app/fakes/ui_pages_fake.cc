// Recording fake of ui_pages: the main menu's and the album and artist pages' handlers that the
// main window connects or calls, each recorded by its name.
#include "tests/support/app/fake_calls.h"
#include "ui/pages.h"
#include "ui/window_handlers.h"

namespace {

// Each handler passes its own name as a literal, and that text is what fake_calls_named and
// fake_set_hook match; renaming a handler means changing the literal too.
void record(const char *name) {
  tunelark::test::fake_record(name);
}

}  // namespace

void interface_menu_button_clicked(GtkWidget *, AppWidgets *) { record("interface_menu_button_clicked"); }
// Answers TRUE without building a menu, and the value cannot be changed through fake_set_result.
gboolean interface_popup_main_menu(AppWidgets *) {
  record("interface_popup_main_menu");
  return TRUE;
}
void interface_shuffle_clicked(GtkWidget *, AppWidgets *) { record("interface_shuffle_clicked"); }
void interface_repeat_clicked(GtkWidget *, AppWidgets *) { record("interface_repeat_clicked"); }
void interface_clear_playlist_activate(GtkMenuItem *, AppWidgets *) { record("interface_clear_playlist_activate"); }

// FALSE ends the idle source after one run. The data is neither read nor freed here, so a test
// that passes an allocated block still owns it.
gboolean album_view_set_data_idle(gpointer) {
  record("album_view_set_data_idle");
  return FALSE;
}
// Same contract as the album version, under its own name, so a test can tell which page was
// filled.
gboolean artist_view2_set_data_idle(gpointer) {
  record("artist_view2_set_data_idle");
  return FALSE;
}
void album_view_rocker_select(AppWidgets *) { record("album_view_rocker_select"); }
void artist_view2_rocker_select(AppWidgets *) { record("artist_view2_rocker_select"); }
// FALSE leaves the press unhandled, so GTK goes on to its own handling, such as selecting the row.
// The event is not inspected: single and double clicks log the same entry.
gboolean album_view_tree_press_event(GtkWidget *, GdkEventButton *, AppWidgets *) {
  record("album_view_tree_press_event");
  return FALSE;
}
gboolean artist_view2_tree_press_event(GtkWidget *, GdkEventButton *, AppWidgets *) {
  record("artist_view2_tree_press_event");
  return FALSE;
}
// Also returns FALSE, so the release travels on to other handlers.
gboolean artist_view2_title_released(GtkWidget *, GdkEventButton *, AppWidgets *) {
  record("artist_view2_title_released");
  return FALSE;
}
void interface_review_button_clicked(GtkWidget *, AppWidgets *) { record("interface_review_button_clicked"); }
// The release is logged and left unhandled, as for the artist title.
gboolean interface_review_title_released(GtkWidget *, GdkEventButton *, AppWidgets *) {
  record("interface_review_title_released");
  return FALSE;
}
void interface_artist_main_clicked(GtkWidget *, AppWidgets *) { record("interface_artist_main_clicked"); }
// Opens no browser; the entry in the log is the whole effect.
void interface_artist_website_clicked(GtkWidget *, AppWidgets *) { record("interface_artist_website_clicked"); }
void interface_artist_singles_clicked(GtkWidget *, AppWidgets *) { record("interface_artist_singles_clicked"); }
// The artist page's buttons each log a separate name, so a handler connected to the wrong button
// shows up in the recorded text.
void interface_artist_contemporaries_clicked(GtkWidget *, AppWidgets *) {
  record("interface_artist_contemporaries_clicked");
}
void interface_artist_compilations_clicked(GtkWidget *, AppWidgets *) {
  record("interface_artist_compilations_clicked");
}
void interface_artist_influences_clicked(GtkWidget *, AppWidgets *) { record("interface_artist_influences_clicked"); }
void interface_artist_others_clicked(GtkWidget *, AppWidgets *) { record("interface_artist_others_clicked"); }
void interface_rate_clicked(GtkWidget *, AppWidgets *) { record("interface_rate_clicked"); }
// The top, middle and bottom handlers differ only in the name they log, which is how a test tells
// the three apart.
void interface_meta_top_clicked(GtkWidget *, AppWidgets *) { record("interface_meta_top_clicked"); }
void interface_meta_middle_clicked(GtkWidget *, AppWidgets *) { record("interface_meta_middle_clicked"); }
void interface_meta_bottom_clicked(GtkWidget *, AppWidgets *) { record("interface_meta_bottom_clicked"); }
// Nothing is sent to a service, so a test sees the request only in the log.
void interface_add_to_library_clicked(GtkWidget *, AppWidgets *) { record("interface_add_to_library_clicked"); }
// Ends and waits for nothing; a test that needs the caller held here can set a hook for this name.
void pages_end_calls(AppWidgets *) { record("pages_end_calls"); }
