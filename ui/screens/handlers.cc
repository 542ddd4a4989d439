// The handlers the main window connects whose screens are not built yet: each does nothing
// until the main menu, the now-playing panel and the album and artist pages take it over. The
// shuffle and repeat buttons already work.
#include "app/core/app_record.h"
#include "app/playlist/playlist.h"
#include "ui/window_handlers.h"

void interface_shuffle_clicked(GtkWidget *, AppWidgets *app) {
  if (app != nullptr)
    playlist_set_shuffle(app, !playlist_get_shuffle());
}

void interface_repeat_clicked(GtkWidget *, AppWidgets *app) {
  if (app != nullptr)
    playlist_set_repeat(app, (playlist_get_repeat() + 1) % (PLAYLIST_REPEAT_ALL + 1));
}

void interface_menu_button_clicked(GtkWidget *, AppWidgets *) {}
gboolean interface_popup_main_menu(AppWidgets *) {
  return TRUE;
}
void interface_clear_playlist_activate(GtkMenuItem *, AppWidgets *) {}

void nowplaying_mute_clicked(GtkWidget *, AppWidgets *) {}
void nowplaying_volume_changed(GtkWidget *, AppWidgets *) {}
void nowplaying_position_moved(GtkWidget *, AppWidgets *) {}
void nowplaying_position_released(GtkWidget *, AppWidgets *) {}
void nowplaying_art_button_press(GtkWidget *, AppWidgets *) {}
void nowplaying_art_thumbnail(AppWidgets *) {}
void nowplaying_art_clicked(AppWidgets *, gboolean) {}
void nowplaying_art_prev(AppWidgets *) {}
void nowplaying_art_next(AppWidgets *) {}

gboolean album_view_set_data_idle(gpointer) {
  return FALSE;
}
gboolean artist_view2_set_data_idle(gpointer) {
  return FALSE;
}
void album_view_rocker_select(AppWidgets *) {}
void artist_view2_rocker_select(AppWidgets *) {}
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
