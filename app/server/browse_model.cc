// The browse store, its first filter, the view's two cells and the browse worker.
#include <cstring>

#include "app/core/icons.h"
#include "app/core/item_kind.h"
#include "app/server/browse_view.h"
#include "app/server/browse_worker.h"
#include "app/server/server.h"
#include "ui/widgets/plovan_cell_renderer.h"
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/skin.h"

namespace {

// The icon column is 40 wide and the text cell's origin is also 40, so these two values belong
// together.
constexpr int kIconWidth = 40;
constexpr int kTextWidth = 289;
constexpr int kTextOrigin = 40;
constexpr int kCellPad = 10;
// Pango sizes count in units of PANGO_SCALE (1024), so 15 becomes 15360.
constexpr int kFontSize = 15 * PANGO_SCALE;
constexpr int kRowHeight = 32;
constexpr int kSearchRowHeight = 47;
// The folder whose rows are two-line search results.
constexpr const char *kSearchFolderTitle = "Search";

// Icon slots of the generic media kinds 0 to 5.
constexpr int kGenericIcons[] = {1, 4, 2, 3, 5, 0};
// The generic kinds use slots 0 to 5; this slot serves the kinds for which no icon is found.
constexpr int kNotSupportedIcon = 6;

// The two cells, which change with the folder shown (main thread).
GtkCellRenderer *icon_cell = nullptr;
// Neither cell is owned here: the column that packs a cell holds its reference, so
// server_model_free only clears these pointers.
GtkCellRenderer *text_cell = nullptr;

// Faces of a folder's rows: height and selection skins of the two cells.
struct RowFaces {
  // Used for both cells of a row, which keeps icon and text equally high.
  int height;
  const char *icon_focused;
  const char *icon_unfocused;
  const char *text_focused;
  const char *text_unfocused;
};
// The faces of every folder but the search folder, and those the view starts with.
constexpr RowFaces plain_rows{kRowHeight, "plv_srv_fcs_act.png", "plv_srv_fcs_psv.png", "plv_srv_fcs_act_2.png",
                              "plv_srv_fcs_psv_2.png"};
// Rows of 47 instead of 32 leave room for the second line, and the skins are a separate set for
// that height.
constexpr RowFaces search_rows{kSearchRowHeight, "plv_srv_fcs_act1.png", "plv_srv_fcs_psv2.png",
                               "plv_srv_fcs_act_21.png", "plv_srv_fcs_psv_21.png"};

// Does nothing until both cells exist, so a folder title may be set before server_model_create or
// after server_model_free. The new faces hold for the whole view, since all rows are drawn with
// the same two cells.
void apply_faces(const RowFaces &faces) {
  if (icon_cell == nullptr || text_cell == nullptr)
    return;
  gtk_cell_renderer_set_fixed_size(icon_cell, kIconWidth, faces.height);
  gtk_cell_renderer_set_fixed_size(text_cell, kTextWidth, faces.height);
  plovan_cell_renderer_pixbuf_set_focus_file(PLOVAN_CELL_RENDERER_PIXBUF(icon_cell),
                                             skin_path(faces.icon_focused).c_str());
  plovan_cell_renderer_pixbuf_set_nofocus_file(PLOVAN_CELL_RENDERER_PIXBUF(icon_cell),
                                               skin_path(faces.icon_unfocused).c_str());
  plovan_cell_renderer_set_focus_file(PLOVAN_CELL_RENDERER(text_cell), skin_path(faces.text_focused).c_str());
  plovan_cell_renderer_set_nofocus_file(PLOVAN_CELL_RENDERER(text_cell), skin_path(faces.text_unfocused).c_str());
}

// GTK calls this for a row before it draws or measures the icon cell. Kinds 0 to 5 go through
// kGenericIcons (kind 1 gives slot 4, kind 5 gives slot 0); other values, negative ones included,
// are looked up by stunelark_kind_icon.
void server_icon_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                           gpointer) {
  gint kind = ITEM_KIND_NONE;
  gtk_tree_model_get(model, iter, SERVER_COL_KIND, &kind, -1);
  GdkPixbuf *icon = kind >= 0 && kind < static_cast<int>(std::size(kGenericIcons)) ? icons_get(kGenericIcons[kind])
                                                                                      : stunelark_kind_icon(kind);
  // A kind without an icon of its own shows the "not supported" one.
  if (icon == nullptr)
    icon = icons_get(kNotSupportedIcon);
  if (icon != nullptr)
    g_object_set(cell, "pixbuf", icon, nullptr);
}

}  // namespace

// The types stand in the order of the SERVER_COL_ values: texts for title, id, server and UDN,
// ints for kind and total, the unsigned one for the browse generation. A change of that order must
// be made here too. A new row's generation reads 0, which server_request_browse never stores.
GtkTreeStore *server_store_new() {
  return gtk_tree_store_new(SERVER_COL_COUNT, G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                            G_TYPE_INT, G_TYPE_UINT);
}

// gtk_tree_model_get returns copies of texts, so title and id stay valid after the row changes or
// is removed from the store. Either is NULL when the row has none.
BrowseRow::BrowseRow(GtkTreeModel *model, GtkTreeIter *iter) {
  gtk_tree_model_get(model, iter, SERVER_COL_TITLE, &title, SERVER_COL_ID, &id, SERVER_COL_KIND, &kind,
                     SERVER_COL_TOTAL, &total, -1);
}

// Pointers taken from title or id end with this object; g_free accepts the NULL ones.
BrowseRow::~BrowseRow() {
  g_free(title);
  g_free(id);
}

// Climbs from the row to its top-level ancestor, such as 0:3:2, then 0:3, then 0, because only
// top-level rows are given a server and UDN. The iter must belong to the store, not to the view's
// filter; it is left as it was. Either out-pointer may be NULL.
gboolean server_row_get_server(GtkTreeModel *store, GtkTreeIter *iter, gchar **server, gchar **udn) {
  GtkTreeIter top = *iter;
  GtkTreeIter parent;
  while (gtk_tree_model_iter_parent(store, &parent, &top))
    top = parent;
  gchar *name = nullptr;
  gchar *top_udn = nullptr;
  gtk_tree_model_get(store, &top, SERVER_COL_SERVER, &name, SERVER_COL_UDN, &top_udn, -1);
  // On FALSE the out-pointers are not written, so a caller that frees them afterwards must set
  // them to NULL first.
  if (name == nullptr) {
    g_free(top_udn);
    return FALSE;
  }
  // The caller owns what it receives and frees it with g_free. The UDN can be NULL even on TRUE.
  if (server != nullptr)
    *server = name;
  else
    g_free(name);
  if (udn != nullptr)
    *udn = top_udn;
  else
    g_free(top_udn);
  return TRUE;
}

void server_show_folder_title(AppWidgets *app, const char *title) {
  if (app->browse_header != nullptr)
    plovan_label_set_text(PLOVAN_LABEL(app->browse_header), title);
  // The row faces follow the title alone: exactly "Search" gives the 47 high rows, anything else,
  // NULL included, the 32 high ones.
  apply_faces(title != nullptr && std::strcmp(title, kSearchFolderTitle) == 0 ? search_rows : plain_rows);
}

gboolean server_kind_is_folder(int kind) {
  return kind == ITEM_KIND_FOLDER || kind == ITEM_KIND_MEDIA_SERVER || stunelark_kind_is_service_container(kind);
}

// TRUE from a "test-expand-row" handler forbids the expansion. Folders are opened by moving the
// filter's root instead.
gboolean server_test_expand_row(GtkTreeView *, GtkTreeIter *, GtkTreePath *, gpointer) {
  return TRUE;
}

// Builds the store, then the filter over it, then the two columns, and starts the worker last, so
// that rows it posts find the store and view in place. FALSE means no view or a worker that did
// not start.
gboolean server_model_create(AppWidgets *app) {
  if (app == nullptr || app->browse_view == nullptr)
    return FALSE;
  app->browse_store = server_store_new();
  app->browse_filter =
      GTK_TREE_MODEL_FILTER(gtk_tree_model_filter_new(GTK_TREE_MODEL(app->browse_store), nullptr));
  GtkTreeView *view = GTK_TREE_VIEW(app->browse_view);
  gtk_tree_view_set_model(view, GTK_TREE_MODEL(app->browse_filter));
  // Connected while the store is still empty, so the first server row to arrive becomes selected.
  g_signal_connect(app->browse_filter, "row-inserted", G_CALLBACK(server_row_inserted), app);

  icon_cell = plovan_cell_renderer_pixbuf_new();
  PLOVAN_CELL_RENDERER_PIXBUF(icon_cell)->x_origin = 0;
  g_object_set(icon_cell, "xpad", kCellPad, nullptr);
  GtkTreeViewColumn *icons = gtk_tree_view_column_new();
  gtk_tree_view_column_pack_start(icons, icon_cell, FALSE);
  gtk_tree_view_column_set_spacing(icons, 1);
  gtk_tree_view_column_set_expand(icons, FALSE);
  gtk_tree_view_column_set_cell_data_func(icons, icon_cell, server_icon_cell_data, app, nullptr);
  gtk_tree_view_append_column(view, icons);

  text_cell = plovan_cell_renderer_new();
  PLOVAN_CELL_RENDERER(text_cell)->x_origin = kTextOrigin;
  g_object_set(text_cell, "xpad", kCellPad, nullptr);
  plovan_cell_renderer_set_font(PLOVAN_CELL_RENDERER(text_cell), app->browse_view->style->font_desc);
  plovan_cell_renderer_set_size(PLOVAN_CELL_RENDERER(text_cell), kFontSize);
  GdkColor white;
  gdk_color_parse("white", &white);
  plovan_cell_renderer_set_color(PLOVAN_CELL_RENDERER(text_cell), &white);
  GtkTreeViewColumn *titles = gtk_tree_view_column_new_with_attributes("Files", text_cell, "text", SERVER_COL_TITLE,
                                                                       nullptr);
  gtk_tree_view_append_column(view, titles);
  // Must follow the creation of both cells, since apply_faces returns early while one is missing.
  apply_faces(plain_rows);

  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_BROWSE);
  return browse_worker_start(app) ? TRUE : FALSE;
}

// The worker is stopped before the store goes, as its requests work on that store. Worker and
// search dialog are shut down even when app is NULL.
void server_model_free(AppWidgets *app) {
  browse_worker_stop();
  server_search_dialog_close();
  if (app == nullptr)
    return;
  // The view holds its own reference to the filter, and the filter one to the store; detaching the
  // model lets the unrefs below release them.
  if (app->browse_view != nullptr)
    gtk_tree_view_set_model(GTK_TREE_VIEW(app->browse_view), nullptr);
  if (app->browse_filter != nullptr) {
    g_object_unref(app->browse_filter);
    app->browse_filter = nullptr;
  }
  if (app->browse_store != nullptr) {
    gtk_tree_store_clear(app->browse_store);
    g_object_unref(app->browse_store);
    app->browse_store = nullptr;
  }
  // From here on apply_faces is a no-op again, until the next server_model_create.
  icon_cell = nullptr;
  text_cell = nullptr;
}
