// The window's own handlers: the strip buttons between the views, the artist strip's skins,
// minimizing, and leaving the program.
#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/dbus/notify.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer_transport.h"
#include "app/server/server.h"
#include "app/signin/stunelark_signin.h"
#include "platform/hildon/hildon_note.h"
#include "ui/banner.h"
#include "ui/dialog_keys.h"
#include "ui/interface.h"
#include "ui/quit_request.h"
#include "ui/widgets/background.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"
#include "ui/window/page_moves.h"
#include "ui/window/window_table.h"
#include "ui/window/window_timers.h"
#include "ui/window_handlers.h"

namespace {

// Time between starting a page's slide and queuing its data fill, the same for the album and the
// artist page.
constexpr guint fill_delay_ms = 1500;
// Set on the album page while its fill is due: the pending source, the timeout or the idle it
// posts, so that a tap on the page before it can fill the page at once.
constexpr char fill_due_key[] = "fill-due";
// The values of GTK_RESPONSE_YES and GTK_RESPONSE_NO.
constexpr gint answer_yes = -8, answer_no = -9;

// The artist strip's three skins for each page state: below the button, the button, the frame
// (nullptr: left as it is).
struct StripSkin {
  const char *below, *button, *frame;
};
// Indexed by the numeric value of PageSkin, so the rows must stay in the order of that enum.
constexpr StripSkin strip_skins[] = {
    {"plv_album_view_art_btn_blw.png", "plv_artist_button_bg.png", "plv_artist_view_right_frame.png"},
    {"plv_album_review_art_btn_blw.png", "plv_artist_button_bg_review.png", nullptr},
    {"plv_artist_view2_art_btn_blw.png", "plv_artist_button_bg_art_view2.png", "plv_artist_view2_right_frame.png"},
};

// An area's window background from a skin file; unreadable files leave it as it was.
void set_area_skin(GtkWidget *area, const char *file) {
  // An area has no GdkWindow to carry a background until it is realized.
  if (area == nullptr || area->window == nullptr)
    return;
  if (window_set_background_image(area->window, skin_path(file).c_str()))
    gtk_widget_queue_draw(area);
}

// Only x varies: shown and parked pages share one y on the canvas, so a page is put away by its x
// alone.
void move_page(AppWidgets *app, GtkWidget *page, int x) {
  if (page != nullptr && app->canvas != nullptr)
    gtk_fixed_move(GTK_FIXED(app->canvas), page, x, window::pages_y);
}

// The id of the pending source, or 0 for none: GLib gives no source the id 0.
guint album_fill_due(AppWidgets *app) {
  return app->album_page != nullptr ? GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(app->album_page), fill_due_key)) : 0;
}

void set_album_fill_due(AppWidgets *app, guint source) {
  if (app->album_page != nullptr)
    g_object_set_data(G_OBJECT(app->album_page), fill_due_key, GUINT_TO_POINTER(source));
}

// The album page's fill is no longer due once it runs.
gboolean album_fill_idle(gpointer app) {
  // Cleared before the fill runs, or interface_take_due_album_fill could still find this source
  // and report a fill as waiting that has already begun.
  set_album_fill_due(static_cast<AppWidgets *>(app), 0);
  return album_view_set_data_idle(app);
}

// Asks before quitting; TRUE when the answer was Yes.
bool confirm_exit(AppWidgets *app) {
  GtkWidget *note = hildon_note_new_confirmation_add_buttons(
      app->main_window != nullptr ? GTK_WINDOW(app->main_window) : nullptr, app_text("plovan_exit_program"),
      app_text("plovan_yes"), answer_yes, app_text("plovan_no"), answer_no, nullptr);
  g_signal_connect(note, "key-press-event", G_CALLBACK(dialog_key_press_no), nullptr);
  gint answer = dialog_run(GTK_DIALOG(note));
  gtk_widget_hide(note);
  gtk_widget_destroy(note);
  // Closing the note without an answer gives another response, which counts as No.
  return answer == answer_yes;
}

}  // namespace

// A review still shown is put back first, so that the album page is in its place when the view
// slides in.
void interface_open_album_page(AppWidgets *app) {
  if (app->review_shown)
    interface_review_put_back(app);
  interface_page_skin(app, PageSkin::pages, false);
  interface_show_view_album(app, 100);
  // One fill for the latest slide.
  interface_take_due_album_fill(app);
  // The earlier fill has to be taken before this line overwrites its id. Opened at 0 ms and again
  // at 1000 ms, the page loses the first timeout and gets its fill queued at about 2500 ms.
  set_album_fill_due(app, window_timeout_add(fill_delay_ms, interface_album_data_timeout, app));
}

void interface_open_artist_page(AppWidgets *app) {
  if (app->sublist_shown)
    interface_sublist_put_back(app);
  // With the frame, since interface_artist_list_frame may have left the sub-list's frame there.
  interface_page_skin(app, PageSkin::pages, true);
  interface_show_view_artist(app, 100);
  window_timeout_add(fill_delay_ms, interface_artist_data_timeout, app);
}

// Slides the opposite way to interface_open_album_page (-100 against 100) and queues no fill of
// its own.
void interface_back_to_album_page(AppWidgets *app) {
  if (app->review_shown)
    interface_review_put_back(app);
  interface_page_skin(app, PageSkin::pages, false);
  interface_show_view_album(app, -100);
  // The Up, Down and Return keys act on the list that has the focus.
  if (app->album_tracks_view != nullptr)
    gtk_widget_grab_focus(app->album_tracks_view);
}

// The idle's id replaces that of this timeout, which ends by returning FALSE, so the fill can be
// taken at either stage.
gboolean interface_album_data_timeout(gpointer app) {
  set_album_fill_due(static_cast<AppWidgets *>(app), window_idle_add(album_fill_idle, app));
  return FALSE;
}

// TRUE means a waiting fill was removed and will not run by itself any more: a caller that wants
// the page filled has to do it.
bool interface_take_due_album_fill(AppWidgets *app) {
  guint due = app != nullptr ? album_fill_due(app) : 0;
  if (due == 0)
    return false;
  // Forgotten before the source is looked up, so a stale id does not stay on the page either.
  set_album_fill_due(app, 0);
  // Gone already when the window's sources were all stopped.
  if (g_main_context_find_source_by_id(nullptr, due) == nullptr)
    return false;
  g_source_remove(due);
  return true;
}

// The idle's id is not recorded as the album's is, so interface_take_due_album_fill does not
// affect this fill.
gboolean interface_artist_data_timeout(gpointer app) {
  window_idle_add(artist_view2_set_data_idle, app);
  return FALSE;
}

// The frame changes only when `with_frame` is set and the state has one; the review row has none,
// so the frame stays as it was.
void interface_page_skin(AppWidgets *app, PageSkin state, bool with_frame) {
  if (app == nullptr)
    return;
  const StripSkin &skins = strip_skins[static_cast<int>(state)];
  set_area_skin(app->artist_button_bottom, skins.below);
  if (app->artist_button != nullptr) {
    plovan_button_set_background_file(app->artist_button, skin_path(skins.button).c_str(), FALSE);
    gtk_widget_queue_draw(app->artist_button);
  }
  if (with_frame && skins.frame != nullptr)
    set_area_skin(app->artist_right_frame, skins.frame);
}

void interface_artist_list_frame(AppWidgets *app) {
  interface_page_skin(app, PageSkin::sublist, true);
}

// Swaps the two pages back at once, without a slide. Clearing the flag also gives Up and Down back
// to the track list instead of the review's scroll bar.
void interface_review_put_back(AppWidgets *app) {
  if (app == nullptr)
    return;
  move_page(app, app->review_page, window::review_parked_x);
  move_page(app, app->album_page, window::album_page_x);
  app->review_shown = FALSE;
}

// The same swap for the artist page; with the flag cleared, Up and Down move its scroll bar again
// rather than the sub-list's selection.
void interface_sublist_put_back(AppWidgets *app) {
  if (app == nullptr)
    return;
  move_page(app, app->sublist_page, window::sublist_parked_x);
  move_page(app, app->artist_page, window::artist_page_x);
  app->sublist_shown = FALSE;
}

// `file` is used as given, not looked up with skin_path. FALSE lets the press go on to the
// button's own handling.
gboolean interface_button_image_swap(GtkWidget *button, GdkEventButton *, const gchar *file) {
  if (button != nullptr && file != nullptr)
    plovan_button_set_image_file(PLOVAN_BUTTON(button), file);
  return FALSE;
}

void interface_adt_button_clicked(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // One button with two jobs: from the now-playing view it leads back to the browse view, in any
  // other it adds the selection.
  if (app->current_view == INTERFACE_VIEW_PLAYING)
    interface_show_view_browse(app, -100);
  else
    server_post_add_selected(app);
}

void interface_playing_button_clicked(GtkWidget *, AppWidgets *app) {
  interface_show_view_playing(app, 100);
}

void interface_album_button_clicked(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // Toggles between the album and now-playing views; a click in any other view does nothing.
  if (app->current_view == INTERFACE_VIEW_ALBUM) {
    interface_show_view_playing(app, -100);
  } else if (app->current_view == INTERFACE_VIEW_PLAYING) {
    interface_open_album_page(app);
  }
}

void interface_artist_button_clicked(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // Goes on from the album view, or back to it from the artist view; other views ignore the click.
  if (app->current_view == INTERFACE_VIEW_ALBUM) {
    interface_open_artist_page(app);
  } else if (app->current_view == INTERFACE_VIEW_ARTIST) {
    app->sublist_filling = FALSE;
    interface_back_to_album_page(app);
  }
}

void interface_minimize_clicked(GtkWidget *, AppWidgets *app) {
  if (app != nullptr && app->main_window != nullptr)
    gtk_window_iconify(GTK_WINDOW(app->main_window));
}

gboolean interface_exit_clicked(GtkWidget *, AppWidgets *app) {
  if (app != nullptr && confirm_exit(app))
    interface_quit(app);
  // The event stops here whatever the answer was.
  return TRUE;
}

gboolean interface_delete_event(GtkWidget *widget, GdkEvent *, AppWidgets *app) {
  interface_exit_clicked(widget, app);
  // FALSE would let GTK destroy the window even after a No; after a Yes the program leaves through
  // interface_quit.
  return TRUE;
}

void interface_quit(AppWidgets *app) {
  if (app == nullptr)
    return;
  // A note or dialog on screen gives way: its run ends once control returns to it.
  quit_request();
  renderer_transport_pause();
  app->sublist_filling = FALSE;
  stunelark_logout(app);
  notify_close_all(app->osso);
  // Without a running main loop there is none to end, and gtk_main_quit ends only the innermost
  // one.
  if (gtk_main_level() > 0)
    gtk_main_quit();
}

// Has to follow gtk_widget_show_all, which would show these widgets again;
// interface_show_first_view calls it before waiting for the window to be mapped.
void interface_hide_startup_widgets(AppWidgets *app) {
  if (app == nullptr)
    return;
  for (GtkWidget *button : app->rating_buttons)
    if (button != nullptr)
      gtk_widget_hide(button);
  for (GtkWidget *widget : {app->rate_label, app->library_button, app->add_track_button, app->add_album_button})
    if (widget != nullptr)
      gtk_widget_hide(widget);
}
