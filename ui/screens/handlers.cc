// The handlers the main window connects on the album and artist pages, which are not built yet:
// each does nothing until the pages take it over.
#include "app/core/app_record.h"
#include "ui/window_handlers.h"

// Signal handlers and idle callbacks that ignore their arguments and do no work, so a null record
// or widget is never dereferenced. Those with a result return FALSE, which removes an idle source
// after one run and lets GTK pass an event on to its next handler. Some names,
// interface_meta_top_clicked among them, are also defined in ui/pages/web_pages.cc, so one program
// can link only one definition of each.
gboolean album_view_set_data_idle(gpointer) {
  return FALSE;
}
gboolean artist_view2_set_data_idle(gpointer) {
  return FALSE;
}
void album_view_rocker_select(AppWidgets *) {}
void artist_view2_rocker_select(AppWidgets *) {}
// FALSE leaves the press to the tree view's own handling, so a click still selects a row.
gboolean album_view_tree_press_event(GtkWidget *, GdkEventButton *, AppWidgets *) {
  return FALSE;
}
gboolean artist_view2_tree_press_event(GtkWidget *, GdkEventButton *, AppWidgets *) {
  return FALSE;
}
gboolean artist_view2_title_released(GtkWidget *, GdkEventButton *, AppWidgets *) {
  return FALSE;
}
void interface_review_button_clicked(GtkWidget *, AppWidgets *) {}
gboolean interface_review_title_released(GtkWidget *, GdkEventButton *, AppWidgets *) {
  return FALSE;
}
void interface_artist_main_clicked(GtkWidget *, AppWidgets *) {}
void interface_artist_website_clicked(GtkWidget *, AppWidgets *) {}
void interface_artist_singles_clicked(GtkWidget *, AppWidgets *) {}
void interface_artist_contemporaries_clicked(GtkWidget *, AppWidgets *) {}
void interface_artist_compilations_clicked(GtkWidget *, AppWidgets *) {}
void interface_artist_influences_clicked(GtkWidget *, AppWidgets *) {}
void interface_artist_others_clicked(GtkWidget *, AppWidgets *) {}
void interface_rate_clicked(GtkWidget *, AppWidgets *) {}
void interface_meta_top_clicked(GtkWidget *, AppWidgets *) {}
void interface_meta_middle_clicked(GtkWidget *, AppWidgets *) {}
void interface_meta_bottom_clicked(GtkWidget *, AppWidgets *) {}
void interface_add_to_library_clicked(GtkWidget *, AppWidgets *) {}
