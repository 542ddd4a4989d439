// The hardware keys of the main window and the four lists, the volume steps and the list
// utilities the keys use.
#include <gdk/gdkkeysyms.h>

#include "app/core/app_record.h"
#include "app/core/item_kind.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/server/server.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/window/kept_input.h"
#include "ui/window/page_moves.h"
#include "ui/window/window_art.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/window_handlers.h"

namespace {

constexpr guint phone_key = 0x1008FF6E;  // XF86Phone
constexpr int volume_step = 10;

bool focused(GtkWidget *widget) {
  return widget != nullptr && gtk_widget_is_focus(widget);
}

bool art_visible(AppWidgets *app) {
  return app->nowplaying_art != nullptr && GTK_WIDGET_VISIBLE(app->nowplaying_art);
}

void show_caption(AppWidgets *app) {
  if (art_visible(app))
    window_art_show_caption(app->nowplaying_art);
}

// One step of a page's scroll bar.
void scroll_step(GtkWidget *bar, int direction) {
  if (bar == nullptr)
    return;
  GtkAdjustment *adjustment = plovan_scroll_bar_get_adjustment(bar);
  if (adjustment != nullptr)
    plovan_scroll_bar_set_value(bar, gtk_adjustment_get_value(adjustment) +
                                         direction * gtk_adjustment_get_step_increment(adjustment));
}

void up_down(AppWidgets *app, gint down) {
  if (app->art_zoomed) {
    show_caption(app);
  } else if (focused(app->browse_view)) {
    if (!window_keep_list_step(app, down))
      tree_view_move_selection(GTK_TREE_VIEW(app->browse_view), down);
  } else if (focused(app->playlist_view)) {
    tree_view_move_selection(GTK_TREE_VIEW(app->playlist_view), down);
  } else if (focused(app->album_tracks_view)) {
    if (app->current_view == INTERFACE_VIEW_ALBUM && !app->review_shown)
      tree_view_move_selection(GTK_TREE_VIEW(app->album_tracks_view), down);
  } else if (focused(app->sublist_view)) {
    if (app->sublist_shown)
      tree_view_move_selection(GTK_TREE_VIEW(app->sublist_view), down);
  }
  int direction = down ? 1 : -1;
  if (app->current_view == INTERFACE_VIEW_ARTIST && !app->sublist_shown)
    scroll_step(app->artist_scrollbar, direction);
  if (app->current_view == INTERFACE_VIEW_ALBUM && app->review_shown)
    scroll_step(app->review_scrollbar, direction);
}

void activate(AppWidgets *app) {
  if (app->art_zoomed)
    show_caption(app);
  else if (focused(app->browse_view))
    server_activate_selected(app);
  else if (focused(app->playlist_view))
    playlist_play_selected(app);
  else if (focused(app->album_tracks_view) && app->current_view == INTERFACE_VIEW_ALBUM && !app->review_shown)
    album_view_rocker_select(app);
  else if (focused(app->sublist_view) && app->sublist_shown)
    artist_view2_rocker_select(app);
}

// With the art zoomed the side keys page through the art, or skip tracks when it is not in sight.
void zoomed_side(AppWidgets *app, bool next) {
  if (art_visible(app))
    (next ? nowplaying_art_next : nowplaying_art_prev)(app);
  else if (next)
    nowplaying_next(app->forward_button, app);
  else
    nowplaying_prev(app->rewind_button, app);
}

void left(AppWidgets *app) {
  if (app->art_zoomed) {
    zoomed_side(app, false);
    return;
  }
  InterfaceView view = app->current_view;
  if (view == INTERFACE_VIEW_ALBUM) {
    interface_show_view_playing(app, -100);
  } else if (view == INTERFACE_VIEW_ARTIST) {
    interface_back_to_album_page(app);
  } else if (focused(app->browse_view)) {
    if (view == INTERFACE_VIEW_PLAYING)
      interface_show_view_browse(app, -100);
  } else if (focused(app->playlist_view)) {
    if (view == INTERFACE_VIEW_PLAYING)
      interface_show_view_browse(app, -100);
    gtk_widget_grab_focus(app->browse_view);
  } else {
    GtkWidget *list = view == INTERFACE_VIEW_BROWSE ? app->browse_view : app->playlist_view;
    if (list != nullptr)
      gtk_widget_grab_focus(list);
  }
}

void right(AppWidgets *app) {
  if (app->art_zoomed) {
    zoomed_side(app, true);
    return;
  }
  if (focused(app->browse_view)) {
    gtk_widget_grab_focus(app->playlist_view);
  } else if (focused(app->playlist_view)) {
    if (app->playing_button != nullptr && GTK_WIDGET_IS_SENSITIVE(app->playing_button)) {
      interface_show_view_playing(app, 100);
    } else if (playlist_get_count() > 0) {
      interface_open_album_page(app);
    }
  } else if (app->current_view == INTERFACE_VIEW_ALBUM) {
    // The artist view follows whether or not the sub-list was shown, as its strip button does.
    interface_open_artist_page(app);
  }
}

// Escape goes up one folder per press: the window leaves it to a focused list, whose own run of
// this handler acts.
gboolean escape(GtkWidget *widget, AppWidgets *app) {
  if (widget == app->main_window) {
    for (GtkWidget *list : {app->browse_view, app->playlist_view, app->album_tracks_view, app->sublist_view})
      if (focused(list))
        return FALSE;
  }
  if (app->art_zoomed) {
    if (art_visible(app))
      nowplaying_art_thumbnail(app);
    return FALSE;
  }
  if (focused(app->browse_view) && app->current_view == INTERFACE_VIEW_BROWSE)
    server_go_up(app->browse_back_button, app);
  return FALSE;
}

void zoom(AppWidgets *app) {
  int kind = renderer_get_kind();
  if (art_visible(app) && (kind == ITEM_KIND_IMAGE || kind == ITEM_KIND_AUDIO) &&
      GTK_WIDGET_IS_SENSITIVE(app->nowplaying_art))
    nowplaying_art_clicked(app, TRUE);
}

gboolean volume_step_by(AppWidgets *app, int step) {
  if (app == nullptr)
    return TRUE;
  // The renderer keeps the volume within 0..100: so does the bar, or steps back would be lost.
  int volume = CLAMP(nowplaying_get_volume(app) + step, 0, 100);
  renderer_request_volume(app, volume);
  // On the bar at once: the next step, however soon, goes on from this one.
  nowplaying_show_volume(app, volume);
  return TRUE;
}

// What each hardware key does; the result says whether the key stops there.
struct KeyAction {
  guint keyval;
  gboolean (*act)(GtkWidget *widget, AppWidgets *app);
};

// clang-format off
const KeyAction key_actions[] = {
    {GDK_Up, [](GtkWidget *, AppWidgets *a) -> gboolean { up_down(a, 0); return TRUE; }},
    {GDK_Down, [](GtkWidget *, AppWidgets *a) -> gboolean { up_down(a, 1); return TRUE; }},
    {GDK_Return, [](GtkWidget *, AppWidgets *a) -> gboolean { activate(a); return TRUE; }},
    {GDK_Left, [](GtkWidget *, AppWidgets *a) -> gboolean { left(a); return TRUE; }},
    {GDK_Right, [](GtkWidget *, AppWidgets *a) -> gboolean { right(a); return TRUE; }},
    {GDK_Escape, escape},
    {GDK_F4, [](GtkWidget *, AppWidgets *a) -> gboolean { interface_popup_main_menu(a); return TRUE; }},
    {GDK_F5, [](GtkWidget *, AppWidgets *) -> gboolean { return TRUE; }},  // swallowed
    {GDK_F6, [](GtkWidget *, AppWidgets *a) -> gboolean { zoom(a); return TRUE; }},
    {GDK_F7, [](GtkWidget *, AppWidgets *a) { return interface_volume_up(a); }},
    {GDK_F8, [](GtkWidget *, AppWidgets *a) { return interface_volume_down(a); }},
    {phone_key, [](GtkWidget *, AppWidgets *a) -> gboolean { renderer_request_pause(a); return TRUE; }},
};
// clang-format on

}  // namespace

gboolean interface_key_press(GtkWidget *widget, GdkEventKey *event, AppWidgets *app) {
  if (app == nullptr || event == nullptr)
    return FALSE;
  for (const KeyAction &key : key_actions) {
    if (key.keyval == event->keyval)
      return key.act(widget, app);
  }
  return FALSE;  // not a key of the window's: it goes on
}

gboolean interface_volume_up(AppWidgets *app) {
  return volume_step_by(app, volume_step);
}

gboolean interface_volume_down(AppWidgets *app) {
  return volume_step_by(app, -volume_step);
}

gboolean tree_model_find_string(GtkTreeModel *model, const gchar *text, gint column, GtkTreeIter *iter) {
  if (model == nullptr || text == nullptr || iter == nullptr)
    return FALSE;
  for (gboolean more = gtk_tree_model_get_iter_first(model, iter); more; more = gtk_tree_model_iter_next(model, iter)) {
    gchar *value = nullptr;
    gtk_tree_model_get(model, iter, column, &value, -1);
    bool match = value != nullptr && g_strcmp0(value, text) == 0;
    g_free(value);
    if (match)
      return TRUE;
  }
  return FALSE;
}

GtkTreePath *tree_view_get_selected_path(GtkTreeView *view) {
  if (view == nullptr)
    return nullptr;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (selection == nullptr || gtk_tree_view_get_model(view) == nullptr ||
      !gtk_tree_selection_get_selected(selection, &model, &iter))
    return nullptr;
  return gtk_tree_model_get_path(model, &iter);
}

void tree_view_move_selection(GtkTreeView *view, gint down) {
  GtkTreeSelection *selection = view != nullptr ? gtk_tree_view_get_selection(view) : nullptr;
  GtkTreeModel *model = view != nullptr ? gtk_tree_view_get_model(view) : nullptr;
  if (selection == nullptr || model == nullptr)
    return;
  GtkTreePath *path = tree_view_get_selected_path(view);
  if (path == nullptr) {
    path = gtk_tree_path_new_first();
  } else if (down) {
    gtk_tree_path_next(path);
  } else if (!gtk_tree_path_prev(path)) {
    gtk_tree_path_free(path);
    return;  // already on the first row
  }
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model, &iter, path)) {
    gtk_tree_path_free(path);
    return;  // past the last row: the selection stays
  }
  gtk_tree_selection_select_path(selection, path);
  GdkRectangle before;
  gtk_tree_view_get_visible_rect(view, &before);
  gtk_tree_view_scroll_to_cell(view, path, nullptr, FALSE, 0, 0);
  GdkRectangle after;
  gtk_tree_view_get_visible_rect(view, &after);
  // A move that scrolled goes one pixel further, so the row is not left on the very edge.
  if (after.y != before.y)
    gtk_tree_view_scroll_to_point(view, -1, down ? after.y + 1 : after.y - 1);
  gtk_tree_path_free(path);
}
