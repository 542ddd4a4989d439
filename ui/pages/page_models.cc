// The stores of the album page's tracks and the artist page's sub-list, and the columns of the two
// lists that show them.
#include "ui/pages.h"

#include <string>

#include "app/core/app_record.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_cell_renderer.h"
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"

namespace {

constexpr int kFontSize = 15 * PANGO_SCALE;

int made(GtkTreeStore *store, const char *what) {
  if (store != nullptr)
    return 1;
  g_warning("%s", what);
  return 0;
}

void destroy(GtkTreeStore **store) {
  if (*store == nullptr)
    return;
  gtk_tree_store_clear(*store);
  g_object_unref(*store);
  *store = nullptr;
}

// Names from the service are shown as they stand: the text renderer reads Pango markup, so it
// gets an escaped copy while the store keeps the plain name.
void plain_text_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                     gpointer column) {
  gchar *name = nullptr;
  gtk_tree_model_get(model, iter, GPOINTER_TO_INT(column), &name, -1);
  gchar *escaped = name != nullptr ? g_markup_escape_text(name, -1) : nullptr;
  g_object_set(cell, "text", escaped, nullptr);
  g_free(escaped);
  g_free(name);
}

struct CellLook {
  int x_origin, xpad, width, height;
  const char *focused, *unfocused;  // selected-row skins; NULL for none
};

GtkCellRenderer *icon_cell(const CellLook &look) {
  GtkCellRenderer *cell = plovan_cell_renderer_pixbuf_new();
  auto *icon = PLOVAN_CELL_RENDERER_PIXBUF(cell);
  icon->x_origin = look.x_origin;
  g_object_set(cell, "xpad", look.xpad, nullptr);
  gtk_cell_renderer_set_fixed_size(cell, look.width, look.height);
  if (look.focused != nullptr)
    plovan_cell_renderer_pixbuf_set_focus_file(icon, skin_path(look.focused).c_str());
  if (look.unfocused != nullptr)
    plovan_cell_renderer_pixbuf_set_nofocus_file(icon, skin_path(look.unfocused).c_str());
  return cell;
}

GtkCellRenderer *text_cell(GtkWidget *view, const CellLook &look) {
  GtkCellRenderer *cell = plovan_cell_renderer_new();
  auto *text = PLOVAN_CELL_RENDERER(cell);
  text->x_origin = look.x_origin;
  g_object_set(cell, "xpad", look.xpad, nullptr);
  plovan_cell_renderer_set_font(text, view->style->font_desc);
  plovan_cell_renderer_set_size(text, kFontSize);
  GdkColor black = {0, 0, 0, 0};
  plovan_cell_renderer_set_color(text, &black);
  gtk_cell_renderer_set_fixed_size(cell, look.width, look.height);
  plovan_cell_renderer_set_focus_file(text, skin_path(look.focused).c_str());
  if (look.unfocused != nullptr)
    plovan_cell_renderer_set_nofocus_file(text, skin_path(look.unfocused).c_str());
  return cell;
}

// The album page's list: a plus sign before each track's name.
void album_columns(GtkWidget *view) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, "Files");
  gtk_tree_view_column_set_spacing(column, 1);
  GtkCellRenderer *plus = icon_cell({0, 0, 40, 32, "plv_srv_fcs_act.png", "plv_srv_fcs_psv.png"});
  if (GdkPixbuf *image = skin_image_load(skin_path("plv_album_view_track_plus.png").c_str())) {
    g_object_set(plus, "pixbuf", image, nullptr);
    g_object_unref(image);
  }
  gtk_tree_view_column_pack_start(column, plus, FALSE);
  GtkCellRenderer *name = text_cell(view, {40, 10, 289, 32, "plv_srv_fcs_act_2.png", "plv_srv_fcs_psv_2.png"});
  gtk_tree_view_column_pack_start(column, name, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, name, plain_text_cell, GINT_TO_POINTER(ALBUM_VIEW_COL_NAME), nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
}

// The sub-list: each row's picture (up to 120 px, 15 px in), then its name (from 150 px). A cell
// draws only inside its own width, so the picture's cell holds the picture and its pad whole.
void sublist_columns(GtkWidget *view) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_spacing(column, 1);
  gtk_tree_view_column_set_expand(column, FALSE);
  GtkCellRenderer *picture = icon_cell({0, 15, 135, 140, "plv_artist_view2_fcs_act.png", nullptr});
  gtk_tree_view_column_pack_start(column, picture, FALSE);
  gtk_tree_view_column_add_attribute(column, picture, "pixbuf", ARTIST_VIEW2_COL_IMAGE);
  GtkCellRenderer *name =
      text_cell(view, {135, 15, 565, 140, "plv_artist_view2_fcs_act_2.png", "plv_artist_view2_fcs_psv_2.png"});
  gtk_tree_view_column_pack_start(column, name, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, name, plain_text_cell, GINT_TO_POINTER(ARTIST_VIEW2_COL_NAME),
                                          nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
}

// Gives `view` the store and its columns, once.
void attach(GtkWidget *view, GtkTreeStore *store, void (*columns)(GtkWidget *)) {
  if (view == nullptr)
    return;
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
  if (gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0) == nullptr)
    columns(view);
}

}  // namespace

int album_view_create_model(AppWidgets *app) {
  if (app == nullptr)
    return made(nullptr, "album_view_create_model: widgets != NULL");
  app->album_view_model = gtk_tree_store_new(ALBUM_VIEW_COLUMNS, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
  if (!made(app->album_view_model, "album_view_create_model: widgets->album_view_model != NULL"))
    return 0;
  attach(app->album_tracks_view, app->album_view_model, album_columns);
  return 1;
}

int artist_view2_create_model(AppWidgets *app) {
  if (app == nullptr)
    return made(nullptr, "artist_view2_create_model: widgets != NULL");
  app->artist_view2_model =
      gtk_tree_store_new(ARTIST_VIEW2_COLUMNS, GDK_TYPE_PIXBUF, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INT);
  if (!made(app->artist_view2_model, "artist_view2_create_model: widgets->artist_view2_model != NULL"))
    return 0;
  attach(app->sublist_view, app->artist_view2_model, sublist_columns);
  return 1;
}

void album_view_destroy_model(AppWidgets *app) {
  if (app == nullptr)
    return;
  destroy(&app->album_view_model);
  g_free(app->album_page_id);
  app->album_page_id = nullptr;
  app->album_page_filled = FALSE;
}

void artist_view2_destroy_model(AppWidgets *app) {
  if (app == nullptr)
    return;
  app->sublist_filling = FALSE;
  destroy(&app->artist_view2_model);
  g_free(app->artist_page_id);
  app->artist_page_id = nullptr;
  g_free(app->artist_page_url);
  app->artist_page_url = nullptr;
  app->artist_page_filled = FALSE;
}

void pages_end_calls(AppWidgets *app) {
  if (app == nullptr)
    return;
  const auto owners = {app->album_page, app->review_page, app->artist_image, app->sublist_view};
  // All of them stop before any is waited for, so that no queued job of a later one starts.
  for (GtkWidget *owner : owners)
    image_fetcher_stop(owner);
  for (GtkWidget *owner : owners)
    image_fetcher_end(owner);
}
