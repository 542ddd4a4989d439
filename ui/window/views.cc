// The four views: slides of the viewport in 100-pixel steps, one 100 ms tick per slide started,
// and the strip buttons' states when a slide arrives.
#include "app/core/app_record.h"
#include "app/playlist/playlist.h"
#include "ui/interface.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/widget_state.h"
#include "ui/window/window_table.h"
#include "ui/window/window_timers.h"

namespace {

constexpr guint tick_ms = 100;
constexpr const char *step_key = "xstep";

GtkAdjustment *view_adjustment(AppWidgets *app) {
  return app->viewport != nullptr ? gtk_viewport_get_hadjustment(GTK_VIEWPORT(app->viewport)) : nullptr;
}

void set_face(GtkWidget *button, const char *face) {
  if (button != nullptr)
    plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_path(face).c_str());
}

void set_drawing(GtkWidget *button, bool draw) {
  if (button != nullptr)
    plovan_button_set_draw_enabled(PLOVAN_BUTTON(button), draw ? 1 : 0);
}

void grab_focus(GtkWidget *widget) {
  if (widget != nullptr)
    gtk_widget_grab_focus(widget);
}

// The play queue's top row: the window's minimize and close buttons in view 0, the menu button
// in view 1 (where the now-playing panel has its own window buttons).
void set_top_buttons(AppWidgets *app, bool browse) {
  for (GtkWidget *button : {app->minimize_button, app->close_button}) {
    widget_set_sensitive(button, browse);
    set_drawing(button, browse);
  }
  widget_set_sensitive(app->playlist_menu_button, !browse);
  set_drawing(app->playlist_menu_button, !browse);
}

// A strip button that leads on only while the play queue has rows.
void set_strip_button(GtkWidget *button, const char *live, const char *dim) {
  bool rows = playlist_get_count() > 0;
  widget_set_sensitive(button, rows);
  set_face(button, rows ? live : dim);
}

// What each view's arrival sets.
void arrived_browse(AppWidgets *app) {
  set_face(app->add_button, app->browse_has_items ? "plv_adt_btn.png" : "plv_adt_btn_dim.png");
  widget_set_sensitive(app->add_button, app->browse_has_items);
  set_strip_button(app->playing_button, "plv_npl_btn_sens.png", "plv_npl_btn_ins.png");
}

void arrived_playing(AppWidgets *app) {
  widget_set_shown(app->album_menu_button, false);
  widget_set_sensitive(app->playing_button, false);
  widget_set_sensitive(app->add_button, true);
  set_strip_button(app->album_button, "plv_album_button.png", "plv_album_ins_button.png");
  set_drawing(app->nowplaying_close_button, true);
}

void arrived_album(AppWidgets *app) {
  widget_set_shown(app->album_menu_button, true);
  set_face(app->album_button, "plv_npl_btn_sens.png");
  set_face(app->artist_button, "plv_artist_button.png");
  set_drawing(app->album_minimize_button, true);
  set_drawing(app->album_close_button, true);
  widget_set_shown(app->artist_menu_button, false);
  set_drawing(app->nowplaying_close_button, false);
}

void arrived_artist(AppWidgets *app) {
  widget_set_shown(app->artist_menu_button, true);
  set_drawing(app->artist_menu_button, true);
  set_face(app->artist_button, "plv_album_button.png");
  set_drawing(app->album_minimize_button, false);
  set_drawing(app->album_close_button, false);
}

void (*const arrivals[])(AppWidgets *) = {arrived_browse, arrived_playing, arrived_album, arrived_artist};

// Starts a tick toward `view`: the step is stored where every running tick reads it.
void start_slide(AppWidgets *app, InterfaceView view, int step) {
  GtkAdjustment *adjustment = view_adjustment(app);
  if (adjustment == nullptr)
    return;
  g_object_set_data(G_OBJECT(adjustment), step_key, GINT_TO_POINTER(step));
  app->current_view = view;
  window_timeout_add(tick_ms, interface_slide_tick, app);
}

struct BrowseSlide {
  AppWidgets *app;
  int step;
};

// Starts the slide to view 0 with what goes with it at once.
void slide_to_browse(AppWidgets *app, int step) {
  if (view_adjustment(app) == nullptr)
    return;
  start_slide(app, INTERFACE_VIEW_BROWSE, step);
  widget_set_sensitive(app->add_button, false);
  set_top_buttons(app, true);
  grab_focus(app->browse_view);
}

gboolean browse_idle(gpointer data) {
  auto *slide = static_cast<BrowseSlide *>(data);
  gdk_threads_enter();
  slide_to_browse(slide->app, slide->step);
  gdk_threads_leave();
  return FALSE;
}

void free_browse_slide(gpointer data) {
  delete static_cast<BrowseSlide *>(data);
}

}  // namespace

void interface_show_view_browse(AppWidgets *app, int step) {
  if (app != nullptr)
    window_idle_add(browse_idle, new BrowseSlide{app, step}, free_browse_slide);
}

void interface_show_view_playing(AppWidgets *app, int step) {
  if (app == nullptr || view_adjustment(app) == nullptr)
    return;
  start_slide(app, INTERFACE_VIEW_PLAYING, step);
  set_face(app->playing_button, "plv_npl_btn_ins.png");
  widget_set_sensitive(app->playing_button, false);
  widget_set_sensitive(app->add_button, false);
  set_face(app->add_button, "plv_lib_btn.png");  // in view 1 it leads back to view 0
  set_top_buttons(app, false);
  grab_focus(app->playlist_view);
}

void interface_show_view_album(AppWidgets *app, int step) {
  if (app != nullptr)
    start_slide(app, INTERFACE_VIEW_ALBUM, step);
}

void interface_show_view_artist(AppWidgets *app, int step) {
  if (app != nullptr)
    start_slide(app, INTERFACE_VIEW_ARTIST, step);
}

void interface_init_view(AppWidgets *app) {
  // Now rather than from an idle: input given while start-up ran waits for the main loop, which
  // meets it before any idle. It finds the start view as any later input would (the browse list
  // focused), and no idle comes after it to take the focus back.
  if (app != nullptr)
    slide_to_browse(app, -100);
}

void interface_go_back(AppWidgets *app) {
  if (app == nullptr)
    return;
  // Every view between is passed through; the slide to view 0 starts last and wins.
  switch (app->current_view) {
    case INTERFACE_VIEW_ARTIST:
      interface_show_view_album(app, -100);
      [[fallthrough]];
    case INTERFACE_VIEW_ALBUM:
      interface_show_view_playing(app, -100);
      [[fallthrough]];
    case INTERFACE_VIEW_PLAYING:
      interface_show_view_browse(app, -100);
      break;
    case INTERFACE_VIEW_BROWSE:
      break;
  }
}

gboolean interface_slide_tick(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  gdk_threads_enter();
  gboolean going = FALSE;
  GtkAdjustment *adjustment = view_adjustment(app);
  if (adjustment != nullptr) {
    int view = app->current_view;
    int step = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(adjustment), step_key));
    double lower = gtk_adjustment_get_lower(adjustment);
    double x = gtk_adjustment_get_value(adjustment) + step;
    // View 0 starts at the adjustment's lower bound.
    double stop = view == INTERFACE_VIEW_BROWSE ? lower : window::view_x[view];
    bool arrived;
    double value = gtk_adjustment_get_value(adjustment);
    if (step < 0) {
      // Leftwards the artist view is never a target; rightwards the browse view is not.
      arrived = view == INTERFACE_VIEW_ARTIST || x < stop;
      if (view != INTERFACE_VIEW_ARTIST)
        value = arrived ? stop : x;
    } else {
      arrived = view == INTERFACE_VIEW_BROWSE || x > stop;
      if (view != INTERFACE_VIEW_BROWSE)
        value = arrived ? stop : x;
    }
    gtk_adjustment_set_value(adjustment, value);
    if (arrived)
      arrivals[view](app);
    going = !arrived;
  }
  gdk_threads_leave();
  return going;
}

int interface_pending_sources() {
  return window_timers_pending();
}
