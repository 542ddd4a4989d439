// Browsing the service's catalogue: the browse worker that turns a node into its children, the
// browse list's store, view and navigation, row activation, the library and add buttons, and
// the search dialog. Everything runs on the main thread unless said otherwise.
#pragma once

#include <gtk/gtk.h>

#include "app/core/app_record.h"

// Columns of the browse store.
enum ServerColumn : int {
  SERVER_COL_TITLE = 0,   // string: the title shown
  SERVER_COL_KIND = 1,    // int: the ItemKind
  SERVER_COL_ID = 2,      // string: the node's or item's id
  SERVER_COL_SERVER = 3,  // string: the server name (top-level rows only)
  SERVER_COL_UDN = 4,     // string: the server's udn (top-level rows only)
  SERVER_COL_TOTAL = 5,   // int: the child total, 0 when none is given
  // uint: the generation of the node's newest browse (0: none yet); rows of an older browse of
  // the node are dropped when they arrive.
  SERVER_COL_GENERATION = 6,
  SERVER_COL_COUNT
};

// The service's entry at the top of the browse list.
inline constexpr const char *kServiceServerName = "TunelarkOnline";
inline constexpr const char *kServiceUdn = "udnroot";

// Store, first filter, cells and the browse worker; FALSE when any of them cannot be made.
gboolean server_model_create(AppWidgets *app);
// Stops the worker (queued requests are dropped, the running one is waited for), then releases
// the filter and the store.
void server_model_free(AppWidgets *app);

// Queues the browse of the node at `path` from child `offset` on; `total` is its child total (0:
// none given); with `progress` the progress banner follows the browse and every playable child
// joins the play queue at its end. FALSE for a missing argument; TRUE otherwise, also when the
// node's browse is already queued or running (nothing is queued then).
gboolean server_request_browse(AppWidgets *app, GtkTreePath *path, const char *server, const char *id, int offset,
                               int total, gboolean progress);
// Queues a sign-in. Any thread.
void server_request_login(const char *user, const char *password);
// Announces and queues the library change of an item of `kind` (added or removed by the kind's
// library action); any other kind does nothing. Any thread.
void server_request_library(int kind, const char *id, const char *title);
// Stops the running browse after its current page; with `wait`, returns only when the browse
// whose path was last queued has ended.
void server_cancel_browse(gboolean wait);
// Counts the worker's business up or down and plays the busy animation while it is above 0. Any
// thread.
void server_busy(AppWidgets *app, gboolean up);
// Replaces the path of the browse last queued (NULL clears it, so that the next request for that
// node is queued too and supersedes the browse still queued or running for it). Any thread.
void server_set_browse_path(const char *path);

// Activation of the selected row and the ways to it.
void server_activate_row(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column, AppWidgets *app);
void server_activate_selected(AppWidgets *app);
gboolean server_button_release(GtkWidget *view, GdkEventButton *event, AppWidgets *app);
// Adds the selected row (a folder: all its playable children) to the play queue from the main
// loop. Returns TRUE.
gboolean server_post_add_selected(AppWidgets *app);

// Navigation.
void server_go_up(GtkWidget *ignored, AppWidgets *app);
// Shows the folder at `iter` of `model` and queues the browse of the rows it lacks; with
// `refresh` (or its kind's refresh flag) its rows are removed and fetched anew, superseding a
// browse of the folder still queued or running.
void server_open_folder(AppWidgets *app, GtkTreeModel *model, GtkTreeIter *iter, gboolean refresh);
void server_open_node(AppWidgets *app, GtkTreeIter *iter, GtkTreePath *path);
void server_show_servers(AppWidgets *app);
gboolean server_test_expand_row(GtkTreeView *view, GtkTreeIter *iter, GtkTreePath *path, gpointer data);

// Clears the whole list (iter NULL, after showing the top level) or removes one row.
void server_clear(AppWidgets *app, GtkTreeIter *iter);

// The service's top node arrives: a record made by server_add_record_new is posted with
// g_idle_add to server_add_server_idle, which adds and opens the node and frees the record.
struct ServerAddRecord {
  AppWidgets *app;
  char *title;  // owned
  int kind;
  char *id;      // owned
  char *server;  // owned
  char *udn;     // owned
  int total;
};
// A record with copies of the texts. Any thread.
ServerAddRecord *server_add_record_new(AppWidgets *app, const char *title, int kind, const char *id,
                                       const char *server, const char *udn, int total);
gboolean server_add_server_idle(gpointer record);
// The server named `server` (or with `udn`) goes away. Any thread.
void server_post_remove_server(AppWidgets *app, const char *title, const char *server, const char *udn);

// Buttons by selection.
void server_selection_changed(GtkTreeSelection *selection, AppWidgets *app);
gboolean server_update_buttons_idle(gpointer app);
void server_set_library_button(GtkWidget *button, int action);
void server_update_add_button(AppWidgets *app, int kind);
void server_library_clicked(GtkWidget *button, AppWidgets *app);
// The member's library changed: its lists are built again when next opened; with `reopen`, a
// view inside the library returns to the library's first level.
void server_library_changed(AppWidgets *app, gboolean reopen);
