// Pieces that the browse view's files share (main thread, or the GDK lock held).
#pragma once

#include <gtk/gtk.h>

#include "app/core/app_record.h"

// A new empty store with the browse columns (ServerColumn).
GtkTreeStore *server_store_new();

// Reads the columns of a row; texts are new copies (g_free), NULL where not wanted.
struct BrowseRow {
  gchar *title = nullptr;
  gchar *id = nullptr;
  gint kind = 0x7FFFFFFF;
  gint total = 0;

  BrowseRow(GtkTreeModel *model, GtkTreeIter *iter);
  ~BrowseRow();
  BrowseRow(const BrowseRow &) = delete;
  BrowseRow &operator=(const BrowseRow &) = delete;
};

// The server name and udn (copies, g_free) of the row's top-level ancestor in the store; FALSE
// when it has no server name.
gboolean server_row_get_server(GtkTreeModel *store, GtkTreeIter *iter, gchar **server, gchar **udn);

// Whether the folder shown lies below the server named `name` (by its name or its udn).
gboolean server_view_shows_server(AppWidgets *app, const char *name);

// Shows `title` in the header and sets the rows' height for it: the search folder ("Search")
// has 47-pixel rows for the two-line results, every other folder 32.
void server_show_folder_title(AppWidgets *app, const char *title);

// Makes the folder at `root` (NULL: the top level) the one shown and selects the row at the end
// of `select` in it, or its first row; from the main loop at `priority`, as a 0 ms timeout
// when `timeout` is set. The paths are copied.
void server_post_set_root(AppWidgets *app, const GtkTreePath *root, const GtkTreePath *select, gint priority,
                          bool timeout);

// The filter's "row-inserted" while the folder shown is empty: selects its first arriving row,
// then disconnects itself.
void server_row_inserted(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter, AppWidgets *app);

// The selected row as a filter iter and the store iter under it; FALSE without selection.
gboolean server_selected_row(AppWidgets *app, GtkTreeIter *filter_iter, GtkTreeIter *store_iter);

// Adds every playable child of the folder at `path` in the store to the play queue.
void server_add_all(AppWidgets *app, GtkTreePath *path);

// Selects the row at `iter` of the view's model and scrolls to it (row and column alignment 0.5).
void server_select_and_scroll(AppWidgets *app, GtkTreeIter *iter);

// The add button's two faces.
void server_set_add_button(AppWidgets *app, gboolean sensitive);

// Whether rows of `kind` open as folders (the generic folders and the service's containers).
gboolean server_kind_is_folder(int kind);

// The search dialog: open while one is shown.
void server_search_dialog_show(AppWidgets *app);
gboolean server_search_dialog_is_open();
// Destroys an open search dialog (model freed).
void server_search_dialog_close();
