// The play queue's store and view, its buttons, the scrolling and the mode buttons' faces.
// Main thread, or the GDK lock.
#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "app/core/app_record.h"
#include "app/core/icons.h"
#include "app/core/item_kind.h"
#include "app/playlist/playlist.h"
#include "app/playlist/playlist_state.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_cell_renderer.h"
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"

namespace {

// The list's geometry: a text cell and an icon cell, one row 32 pixels high.
constexpr int kTextWidth = 279;
constexpr int kIconWidth = 40;
constexpr int kRowHeight = 32;
constexpr int kFontSize = 15360;  // 15 pt in Pango units

// Icons of the icon cache by the row's state and kind.
constexpr int kIconCurrent = 7;
// Slot in the icon cache for a row whose kind has no icon of its own.
constexpr int kIconUnknown = 6;

// The pending scroll idle (main thread).
guint scroll_source = 0;

// One scroll on its way to the main loop. It owns `path` and only borrows `widgets`, which is why
// playlist_model_free cancels a pending one.
struct ScrollRequest {
  AppWidgets *widgets;
  GtkTreePath *path;
};

gboolean scroll_idle(gpointer data) {
  auto *request = static_cast<ScrollRequest *>(data);
  // Returning FALSE destroys this source, so its id is forgotten first; a later g_source_remove
  // would otherwise be given an id that is no longer ours.
  scroll_source = 0;
  // A plain GLib idle runs without the GDK lock, so it is taken here around the use of store and
  // view.
  gdk_threads_enter();
  // The queue may have been emptied or shortened since the scroll was asked for.
  GtkTreeModel *model = playlist_model(request->widgets);
  GtkTreeIter row;
  if (request->widgets->playlist_view != nullptr && model != nullptr &&
      gtk_tree_model_get_iter(model, &row, request->path)) {
    // The alignment of 0.5 puts the row in the middle of the visible part, as far as the ends of
    // the list allow.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(request->widgets->playlist_view), request->path, nullptr, TRUE, 0.5,
                                 0.0);
  }
  gdk_threads_leave();
  return FALSE;
}

// The source's destroy notify: GLib calls it after the idle has run and also when the source is
// removed early, so the request is freed once either way and scroll_idle must not free it.
void free_scroll(gpointer data) {
  auto *request = static_cast<ScrollRequest *>(data);
  gtk_tree_path_free(request->path);
  g_free(request);
}

// One button's face and sensitivity.
void set_button(GtkWidget *button, gboolean sensitive, const char *face) {
  if (button == nullptr) {
    return;
  }
  gtk_widget_set_sensitive(button, sensitive);
  plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_path(face).c_str());
}

// A mode button's face: the image scaled to 36x36.
void set_mode_face(GtkWidget *button, const char *face) {
  if (button == nullptr) {
    return;
  }
  GdkPixbuf *image = skin_image_load(skin_path(face).c_str());
  // The image is scaled to exactly 36x36, whatever its proportions. A missing file leaves `scaled`
  // NULL, and the button is then given no pixbuf.
  GdkPixbuf *scaled = image != nullptr ? gdk_pixbuf_scale_simple(image, 36, 36, GDK_INTERP_BILINEAR) : nullptr;
  plovan_button_set_pixbuf(PLOVAN_BUTTON(button), scaled);
  plovan_button_set_draw_enabled(PLOVAN_BUTTON(button), TRUE);
  gtk_widget_queue_draw(button);
  // Drops the references made by loading and scaling; both may be NULL.
  if (scaled != nullptr) {
    g_object_unref(scaled);
  }
  if (image != nullptr) {
    g_object_unref(image);
  }
}

// Fixed sizing is more than looks here: GTK's fixed height mode, switched on at the end of
// add_columns, requires it of every column. A new column needs this call too.
void fix_width(GtkTreeViewColumn *column, int width) {
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(column, width);
}

// Sets up both columns and the selection mode. It expects a view without columns, because the text
// column is fetched back as number 0.
void add_columns(AppWidgets *widgets) {
  GtkTreeView *view = GTK_TREE_VIEW(widgets->playlist_view);

  GtkCellRenderer *text = plovan_cell_renderer_new();
  auto *text_cell = PLOVAN_CELL_RENDERER(text);
  text_cell->x_origin = 0;
  // The context keeps its own font description, so a copy is handed to the renderer and freed
  // afterwards.
  PangoFontDescription *font =
      pango_font_description_copy(pango_context_get_font_description(gtk_widget_get_pango_context(GTK_WIDGET(view))));
  plovan_cell_renderer_set_font(text_cell, font);
  pango_font_description_free(font);
  plovan_cell_renderer_set_size(text_cell, kFontSize);
  GdkColor black = {0, 0, 0, 0};
  plovan_cell_renderer_set_color(text_cell, &black);
  gtk_cell_renderer_set_fixed_size(text, kTextWidth, kRowHeight);
  plovan_cell_renderer_set_focus_file(text_cell, skin_path("plv_pls_fcs_act.png").c_str());
  plovan_cell_renderer_set_nofocus_file(text_cell, skin_path("plv_pls_fcs_psv.png").c_str());
  gtk_tree_view_insert_column_with_attributes(view, -1, "Name", text, "text", PLAYLIST_COL_TITLE, nullptr);
  fix_width(gtk_tree_view_get_column(view, 0), kTextWidth);

  GtkTreeViewColumn *icons = gtk_tree_view_column_new();
  gtk_tree_view_column_set_spacing(icons, 1);
  GtkCellRenderer *icon = plovan_cell_renderer_pixbuf_new();
  auto *icon_cell = PLOVAN_CELL_RENDERER_PIXBUF(icon);
  // The icon cell starts where the text cell ends, at 279, which makes a row 279 + 40 = 319 pixels
  // wide.
  icon_cell->x_origin = kTextWidth;
  gtk_cell_renderer_set_fixed_size(icon, kIconWidth, kRowHeight);
  plovan_cell_renderer_pixbuf_set_focus_file(icon_cell, skin_path("plv_pls_fcs_act_2.png").c_str());
  plovan_cell_renderer_pixbuf_set_nofocus_file(icon_cell, skin_path("plv_pls_fcs_psv_2.png").c_str());
  gtk_tree_view_column_pack_start(icons, icon, FALSE);
  // The icon depends on the current index, which is not in the store, so it is worked out whenever
  // a cell is drawn. A change of the current index therefore shows only after
  // playlist_queue_redraw.
  gtk_tree_view_column_set_cell_data_func(icons, icon, playlist_icon_cell_data, nullptr, nullptr);
  gtk_tree_view_append_column(view, icons);
  fix_width(icons, kIconWidth);
  // Every row is as high as the first: the view measures none of the others, which with a long
  // queue kept it busy for a second (20,000 rows) and the main loop's idles waiting.
  gtk_tree_view_set_fixed_height_mode(view, TRUE);

  // Browse mode keeps the selection to one row, which playlist_selected_index needs:
  // gtk_tree_selection_get_selected does not work with multiple selection.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_BROWSE);
}

}  // namespace

GtkTreeModel *playlist_model(AppWidgets *widgets) {
  return widgets != nullptr && widgets->playlist_store != nullptr ? GTK_TREE_MODEL(widgets->playlist_store) : nullptr;
}

GtkTreeSelection *playlist_selection(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->playlist_view == nullptr) {
    return nullptr;
  }
  return gtk_tree_view_get_selection(GTK_TREE_VIEW(widgets->playlist_view));
}

int playlist_selected_index(AppWidgets *widgets) {
  GtkTreeSelection *selection = playlist_selection(widgets);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (selection == nullptr || !gtk_tree_selection_get_selected(selection, &model, &iter)) {
    return -1;
  }
  GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
  // The store is flat, so the first number of the path is the row index. The array belongs to the
  // path and has to be read before the path is freed.
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

// The NULL parent makes GTK count top-level rows. A negative index, such as the -1 for no current
// row, is refused before GTK sees it, and `iter` may be used only after TRUE.
gboolean playlist_nth_row(AppWidgets *widgets, int index, GtkTreeIter *iter) {
  GtkTreeModel *model = playlist_model(widgets);
  return model != nullptr && index >= 0 && gtk_tree_model_iter_nth_child(model, iter, nullptr, index);
}

gboolean playlist_model_create(AppWidgets *widgets) {
  if (widgets == nullptr) {
    return FALSE;
  }
  // The store is made before the view is checked, so after a FALSE for a missing view the record
  // still holds it and playlist_model_free has to release it.
  widgets->playlist_store =
      gtk_tree_store_new(PLAYLIST_COL_COUNT, G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING);
  if (widgets->playlist_store == nullptr || widgets->playlist_view == nullptr) {
    return FALSE;
  }
  gtk_tree_view_set_model(GTK_TREE_VIEW(widgets->playlist_view), GTK_TREE_MODEL(widgets->playlist_store));
  add_columns(widgets);
  return TRUE;
}

// Undoes playlist_model_create and brings the shared state back to an empty queue. A second call
// finds no store and returns at once.
void playlist_model_free(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->playlist_store == nullptr) {
    return;
  }
  // A pending scroll goes first: it holds the record's address and would otherwise run after the
  // teardown.
  if (scroll_source != 0) {
    g_source_remove(scroll_source);
    scroll_source = 0;
  }
  gtk_tree_store_clear(widgets->playlist_store);
  if (widgets->playlist_view != nullptr) {
    // Takes the model from the view, which drops the view's own reference; the one from
    // gtk_tree_store_new goes next.
    gtk_tree_view_set_model(GTK_TREE_VIEW(widgets->playlist_view), nullptr);
  }
  g_object_unref(widgets->playlist_store);
  widgets->playlist_store = nullptr;
  // The order, the current index and the count live outside the store, so they are reset by hand;
  // otherwise they would go on describing rows that are gone.
  playlist_shuffle_order().clear();
  playlist_set_current_index(-1);
  playlist_set_count(0);
}

void playlist_queue_redraw(AppWidgets *widgets) {
  if (widgets != nullptr && widgets->playlist_view != nullptr) {
    gtk_widget_queue_draw(widgets->playlist_view);
  }
}

// Looks only at the row count, not at the selection or the current row. It has to be called after
// the count has changed, or the buttons show the earlier state.
void playlist_update_buttons(AppWidgets *widgets) {
  if (widgets == nullptr) {
    return;
  }
  gboolean rows = playlist_get_count() > 0;
  if (widgets->playlist_menu_clear_item != nullptr) {
    gtk_widget_set_sensitive(widgets->playlist_menu_clear_item, rows);
  }
  // Each button: the face with rows, the face without.
  const std::array<std::tuple<GtkWidget *, const char *, const char *>, 4> buttons = {{
      {widgets->playing_button, "plv_npl_btn_sens.png", "plv_npl_btn_ins.png"},
      {widgets->playlist_up_button, "plv_pls_up_btn.png", "plv_pls_up_btn_ins.png"},
      {widgets->playlist_remove_button, "plv_pls_rmv_btn.png", "plv_pls_rmv_btn_ins.png"},
      {widgets->playlist_down_button, "plv_pls_dn_btn.png", "plv_pls_dn_btn_ins.png"},
  }};
  for (const auto &[button, with_rows, without_rows] : buttons) {
    set_button(button, rows, rows ? with_rows : without_rows);
  }
}

// Keeps at most one scroll waiting, so of several requests before the loop is idle only the last
// takes effect. When both `path` and `iter` are given, `iter` wins.
void playlist_scroll_to(AppWidgets *widgets, GtkTreePath *path, GtkTreeIter *iter) {
  if (widgets == nullptr || (path == nullptr && iter == nullptr)) {
    return;
  }
  GtkTreePath *target = nullptr;
  if (iter != nullptr) {
    GtkTreeModel *model = playlist_model(widgets);
    if (model == nullptr) {
      return;
    }
    // The row is kept as a path, that is a position: scroll_idle can check it against the store as
    // it is then, and goes to whatever row stands there.
    target = gtk_tree_model_get_path(model, iter);
  } else {
    target = gtk_tree_path_copy(path);
  }
  if (scroll_source != 0) {
    // Removing the source also frees its request through free_scroll.
    g_source_remove(scroll_source);
  }
  auto *request = g_new0(ScrollRequest, 1);
  request->widgets = widgets;
  request->path = target;
  scroll_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, scroll_idle, request, free_scroll);
}

// Chooses a row's icon in a fixed order: the current row's mark, the table by kind, the service's
// icon, then the unknown one. An audio row gets slot 2, but slot 7 while it is current.
void playlist_icon_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                             gpointer) {
  GtkTreePath *path = gtk_tree_model_get_path(model, iter);
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  int kind = ITEM_KIND_NONE;
  gtk_tree_model_get(model, iter, PLAYLIST_COL_KIND, &kind, -1);
  // Icons of the kinds that are not the service's.
  static constexpr std::array<std::pair<int, int>, 4> kind_icons = {
      {{ITEM_KIND_IMAGE, 4}, {ITEM_KIND_AUDIO, 2}, {ITEM_KIND_VIDEO, 3}, {ITEM_KIND_PLAYLIST_FILE, 5}}};
  GdkPixbuf *icon = nullptr;
  if (index == playlist_get_current_index()) {
    icon = icons_get(kIconCurrent);
  } else {
    for (const auto &[row_kind, slot] : kind_icons) {
      if (row_kind == kind) {
        icon = icons_get(slot);
      }
    }
    if (icon == nullptr) {
      icon = stunelark_kind_icon(kind);
    }
    if (icon == nullptr) {
      icon = icons_get(kIconUnknown);
    }
  }
  if (icon != nullptr) {
    g_object_set(cell, "pixbuf", icon, nullptr);
  }
}

// Switches shuffle and starts afresh: switching on draws a new order even when shuffle was on
// already, switching off discards it. With NULL `widgets` the mode and order still change, but no
// button is drawn and nothing is saved.
void playlist_set_shuffle(AppWidgets *widgets, gboolean on) {
  if (widgets != nullptr) {
    set_mode_face(widgets->shuffle_button, on ? "qgn_list_shuffle.png" : "qgn_list_shuffle_off.png");
  }
  // Stored before the save below, which reads the mode back through playlist_get_shuffle.
  playlist_store_shuffle(on);
  if (on) {
    // The order begins with the current row, so what is playing stays current; with no current row
    // it begins with row 0.
    playlist_shuffle_order().build(playlist_get_current_index(), playlist_get_count());
  } else {
    playlist_shuffle_order().clear();
  }
  if (widgets != nullptr) {
    playlist_save_modes(widgets, widgets->gconf);
  }
}

void playlist_set_repeat(AppWidgets *widgets, int mode) {
  // Indexed by mode, so the faces must stay in the order of PlaylistRepeat: off 0, one 1, all 2.
  static constexpr const char *faces[] = {"qgn_list_repeat_off.png", "qgn_list_repeat_one.png",
                                          "qgn_list_repeat_all.png"};
  // playlist_load_modes passes on whatever number GConf holds. Anything outside 0 to 2 becomes
  // off, so 3 gives 0, before it is used as an index into `faces`.
  if (mode < PLAYLIST_REPEAT_OFF || mode > PLAYLIST_REPEAT_ALL) {
    mode = PLAYLIST_REPEAT_OFF;
  }
  if (widgets != nullptr) {
    set_mode_face(widgets->repeat_button, faces[mode]);
  }
  playlist_store_repeat(mode);
  if (widgets != nullptr) {
    // Saves both modes, shuffle as well as repeat, and so comes after the new mode is stored.
    playlist_save_modes(widgets, widgets->gconf);
  }
}
