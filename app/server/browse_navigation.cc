// Which folder the browse view shows: going into a folder, up one level, back to the servers.
#include <cstring>

#include "app/core/app_text.h"
#include "app/server/browse_view.h"
#include "app/server/refresh_flags.h"
#include "app/server/server.h"
#include "ui/banner.h"
#include "ui/widgets/plovan_button.h"

namespace {

// Folders are shown before the rows that a browse posts (at the default idle priority).
constexpr gint kShowPriority = G_PRIORITY_HIGH_IDLE;

// Heap record for server_set_root_idle, which frees both paths and the record. The paths are in
// the store, not in the filter.
struct RootPost {
  AppWidgets *app;
  GtkTreePath *root;    // owned; NULL for the top level
  GtkTreePath *select;  // owned; NULL selects the first row
};

// Heap record for server_select_path_idle, which frees it together with its path.
struct SelectPost {
  AppWidgets *app;
  GtkTreePath *path;  // owned, in the filter
};

// The filter's virtual root (a copy, gtk_tree_path_free), NULL for the top level.
GtkTreePath *shown_root(AppWidgets *app) {
  // No filter gives the same answer as the top level, so callers need not tell the two apart.
  if (app->browse_filter == nullptr)
    return nullptr;
  GtkTreePath *root = nullptr;
  g_object_get(app->browse_filter, "virtual-root", &root, nullptr);
  return root;
}

// GLib runs idle callbacks without the GDK lock, so this takes it before touching widgets. The
// button is drawn only where server_go_up has a level to go to: a root 0:3 (depth 2) enables it,
// while root 0 (depth 1) and the top level do not.
gboolean server_back_button_idle(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  gdk_threads_enter();
  GtkTreePath *root = shown_root(app);
  if (app->browse_back_button != nullptr)
    plovan_button_set_draw_enabled(PLOVAN_BUTTON(app->browse_back_button),
                                   root != nullptr && gtk_tree_path_get_depth(root) > 1);
  if (root != nullptr)
    gtk_tree_path_free(root);
  gdk_threads_leave();
  return FALSE;
}

// The path is looked up again when the callback runs, because rows may have gone since it was
// queued; a path without a row selects nothing. The row is scrolled to the middle of the view.
gboolean server_select_path_idle(gpointer data) {
  auto *post = static_cast<SelectPost *>(data);
  gdk_threads_enter();
  GtkTreeView *view = post->app->browse_view != nullptr ? GTK_TREE_VIEW(post->app->browse_view) : nullptr;
  GtkTreeIter iter;
  if (view != nullptr && gtk_tree_view_get_model(view) != nullptr &&
      gtk_tree_model_get_iter(gtk_tree_view_get_model(view), &iter, post->path)) {
    gtk_tree_view_scroll_to_cell(view, post->path, gtk_tree_view_get_column(view, 0), TRUE, 0.5, 0.0);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), post->path);
  }
  gdk_threads_leave();
  gtk_tree_path_free(post->path);
  delete post;
  return FALSE;
}

// A filter's virtual root can be set only at construction, so every move to another folder makes a
// new filter over the same store. Then a row is selected: the requested one, else the first one,
// else, in an empty folder, the first that arrives.
gboolean server_set_root_idle(gpointer data) {
  auto *post = static_cast<RootPost *>(data);
  AppWidgets *app = post->app;
  gdk_threads_enter();
  if (app->browse_store != nullptr) {
    // Drops only the reference held by app; the view keeps the old filter alive until it is given
    // the new model below.
    if (app->browse_filter != nullptr)
      g_object_unref(app->browse_filter);
    app->browse_filter =
        GTK_TREE_MODEL_FILTER(gtk_tree_model_filter_new(GTK_TREE_MODEL(app->browse_store), post->root));
    GtkTreeModel *filter = GTK_TREE_MODEL(app->browse_filter);
    GtkTreeView *view = app->browse_view != nullptr ? GTK_TREE_VIEW(app->browse_view) : nullptr;
    if (view != nullptr)
      gtk_tree_view_set_model(view, filter);
    GtkTreeIter first;
    if (post->select != nullptr) {
      // The row keeps its index among its siblings: the last index of its path.
      gint depth = gtk_tree_path_get_depth(post->select);
      if (depth > 1) {
        // With the new root at 0:3 and select at 0:3:2, the depth is 3 and the last index 2, so
        // the row's path in the filter is just 2. The selection waits for an idle of its own,
        // after the view has taken the new model.
        gint index = gtk_tree_path_get_indices(post->select)[depth - 1];
        g_idle_add(server_select_path_idle, new SelectPost{app, gtk_tree_path_new_from_indices(index, -1)});
      }
    } else if (gtk_tree_model_get_iter_first(filter, &first)) {
      if (view != nullptr)
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &first);
    } else {
      // The folder has no rows yet; the handler selects the first one and then disconnects itself.
      g_signal_connect(filter, "row-inserted", G_CALLBACK(server_row_inserted), app);
    }
  }
  gdk_threads_leave();
  // Queued after the filter was replaced, since the callback reads the root from
  // app->browse_filter.
  g_idle_add(server_back_button_idle, app);
  if (post->root != nullptr)
    gtk_tree_path_free(post->root);
  if (post->select != nullptr)
    gtk_tree_path_free(post->select);
  delete post;
  return FALSE;
}

void device_inaccessible() {
  banner_show_information(app_text("plovan_device_inaccessible"));
}

// Queues the browse of a store row from its current number of children on.
void request_more(AppWidgets *app, GtkTreeIter *store_iter, GtkTreePath *path, const BrowseRow &row,
                  const char *server) {
  // A node with 25 children is asked for from offset 25, so rows already present are not fetched
  // again. The count is taken from the store, so store_iter must be a store iter.
  server_request_browse(app, path, server, row.id,
                        gtk_tree_model_iter_n_children(GTK_TREE_MODEL(app->browse_store), store_iter), row.total,
                        FALSE);
}

}  // namespace

// Copies both paths, so the caller may free its own at once. GLib runs lower priority numbers
// first: the values used in this file (G_PRIORITY_HIGH, G_PRIORITY_DEFAULT and
// G_PRIORITY_HIGH_IDLE) all come before the default idle priority at which rows are posted.
void server_post_set_root(AppWidgets *app, const GtkTreePath *root, const GtkTreePath *select, gint priority,
                          bool timeout) {
  auto *post = new RootPost{app, root != nullptr ? gtk_tree_path_copy(root) : nullptr,
                            select != nullptr ? gtk_tree_path_copy(select) : nullptr};
  if (timeout)
    g_timeout_add_full(priority, 0, server_set_root_idle, post, nullptr);
  else
    g_idle_add_full(priority, server_set_root_idle, post, nullptr);
}

// Handles one insertion only. It selects the new row if the view still shows this model, the row
// is at the filter's top level and nothing is selected yet, so a choice already made by the user
// stays.
void server_row_inserted(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *, AppWidgets *app) {
  GtkTreeView *view = app->browse_view != nullptr ? GTK_TREE_VIEW(app->browse_view) : nullptr;
  if (view != nullptr && gtk_tree_view_get_model(view) == model && gtk_tree_path_get_depth(path) == 1) {
    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    if (gtk_tree_selection_count_selected_rows(selection) == 0) {
      gtk_tree_selection_select_path(selection, path);
      g_idle_add(server_update_buttons_idle, app);
    }
  }
  // Disconnects whether or not a row was selected. Function and app pointer must equal those given
  // to g_signal_connect, or the handler would not be found.
  g_signal_handlers_disconnect_by_func(model, reinterpret_cast<gpointer>(server_row_inserted), app);
}

// Accepts an iter of the filter or of the store. The current children are kept unless a refresh is
// due, and the browse continues after them. A row without title or id is ignored.
void server_open_folder(AppWidgets *app, GtkTreeModel *model, GtkTreeIter *iter, gboolean refresh) {
  if (app == nullptr || model == nullptr || iter == nullptr || app->browse_store == nullptr)
    return;
  BrowseRow row(model, iter);
  if (row.title == nullptr || row.id == nullptr)
    return;
  // Everything below works on the store, so an iter from the view's filter has to be converted
  // first.
  GtkTreeIter store_iter = *iter;
  if (GTK_IS_TREE_MODEL_FILTER(model))
    gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(model), &store_iter, iter);
  GtkTreeModel *store = GTK_TREE_MODEL(app->browse_store);
  gchar *server = nullptr;
  // Checked before the list is touched: without a server the folder shown and its rows remain as
  // they are.
  if (!server_row_get_server(store, &store_iter, &server, nullptr)) {
    device_inaccessible();
    return;
  }
  // A TRUE for this kind forces the rebuild even when the caller did not ask for one.
  if (server_take_refresh(row.kind))
    refresh = TRUE;
  if (refresh) {
    GtkTreeIter child;
    // The first child is fetched afresh each time, since the removal invalidates or moves the
    // iter. Once the node is empty, request_more counts 0 children and the browse starts at offset
    // 0.
    while (gtk_tree_model_iter_children(store, &child, &store_iter))
      gtk_tree_store_remove(app->browse_store, &child);
    // The rebuild's browse is queued even while an earlier browse of the node is queued or
    // running, and supersedes it.
    server_set_browse_path(nullptr);
  }
  // Comes before request_more, so that it ends what was asked for earlier and not the browse
  // queued below.
  server_cancel_browse(FALSE);
  GtkTreePath *path = gtk_tree_model_get_path(store, &store_iter);
  // The folder is shown before its rows can arrive: the view's filter then sees them as its own
  // rows, not as rows below one of its rows.
  server_post_set_root(app, path, nullptr, kShowPriority, false);
  request_more(app, &store_iter, path, row, server);
  server_show_folder_title(app, row.title);
  gtk_tree_path_free(path);
  g_free(server);
}

// Opens a store row directly; iter and path must denote the same row of the store. Unlike
// server_open_folder it neither cancels a running browse nor removes children.
void server_open_node(AppWidgets *app, GtkTreeIter *iter, GtkTreePath *path) {
  if (app == nullptr || iter == nullptr || path == nullptr || app->browse_store == nullptr)
    return;
  GtkTreeModel *store = GTK_TREE_MODEL(app->browse_store);
  BrowseRow row(store, iter);
  gchar *server = nullptr;
  if (!server_row_get_server(store, iter, &server, nullptr)) {
    device_inaccessible();
    return;
  }
  server_show_folder_title(app, row.title);
  server_post_set_root(app, path, nullptr, G_PRIORITY_DEFAULT, true);
  request_more(app, iter, path, row, server);
  g_free(server);
}

// Needs no browse, because the server rows are already at the top level of the store.
void server_show_servers(AppWidgets *app) {
  server_show_folder_title(app, app_text("plovan_server_servers"));
  server_post_set_root(app, nullptr, nullptr, G_PRIORITY_HIGH, true);
}

// From root 0:3 this shows 0 with its row 3 selected. At root 0 it stays where it is, though a
// running browse is cancelled first. The top level, or a root whose row has gone, leads to the
// server list.
void server_go_up(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  server_cancel_browse(FALSE);
  GtkTreePath *root = shown_root(app);
  if (root != nullptr && gtk_tree_path_get_depth(root) < 2) {
    gtk_tree_path_free(root);
    return;
  }
  GtkTreeModel *store = app->browse_store != nullptr ? GTK_TREE_MODEL(app->browse_store) : nullptr;
  GtkTreeIter root_iter, parent;
  if (root == nullptr || store == nullptr || !gtk_tree_model_get_iter(store, &root_iter, root) ||
      !gtk_tree_model_iter_parent(store, &parent, &root_iter)) {
    if (root != nullptr)
      gtk_tree_path_free(root);
    server_show_servers(app);
    return;
  }
  BrowseRow row(store, &parent);
  server_show_folder_title(app, row.title);
  GtkTreePath *parent_path = gtk_tree_model_get_path(store, &parent);
  // The folder being left is passed as the row to select, so the user finds the place again.
  server_post_set_root(app, parent_path, root, kShowPriority, false);
  gchar *server = nullptr;
  // Opening the subfolder cancelled the parent's browse, perhaps before all its rows were there,
  // so the rest is requested now.
  if (server_row_get_server(store, &parent, &server, nullptr))
    request_more(app, &parent, parent_path, row, server);
  else
    device_inaccessible();
  g_free(server);
  gtk_tree_path_free(parent_path);
  gtk_tree_path_free(root);
}

// Accepts a server name or a UDN, as the top row is compared with both. FALSE at the server list
// and for a NULL name.
gboolean server_view_shows_server(AppWidgets *app, const char *name) {
  GtkTreePath *root = shown_root(app);
  if (root == nullptr || name == nullptr || app->browse_store == nullptr) {
    if (root != nullptr)
      gtk_tree_path_free(root);
    return FALSE;
  }
  gboolean shows = FALSE;
  GtkTreeIter top;
  // The first index of the root path is the server's row: root 0:3:2 lies below top row 0.
  GtkTreePath *top_path = gtk_tree_path_new_from_indices(gtk_tree_path_get_indices(root)[0], -1);
  if (gtk_tree_model_get_iter(GTK_TREE_MODEL(app->browse_store), &top, top_path)) {
    gchar *server = nullptr;
    gchar *udn = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(app->browse_store), &top, SERVER_COL_SERVER, &server, SERVER_COL_UDN, &udn, -1);
    shows = (server != nullptr && std::strcmp(server, name) == 0) || (udn != nullptr && std::strcmp(udn, name) == 0);
    g_free(server);
    g_free(udn);
  }
  gtk_tree_path_free(top_path);
  gtk_tree_path_free(root);
  return shows;
}

// Fills two iters for the same row, one for calls on the view and one for calls on the store. Use
// them only after TRUE.
gboolean server_selected_row(AppWidgets *app, GtkTreeIter *filter_iter, GtkTreeIter *store_iter) {
  if (app == nullptr || app->browse_view == nullptr || app->browse_filter == nullptr)
    return FALSE;
  GtkTreeModel *model = nullptr;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(app->browse_view));
  if (!gtk_tree_selection_get_selected(selection, &model, filter_iter) || model == nullptr)
    return FALSE;
  if (GTK_IS_TREE_MODEL_FILTER(model))
    gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(model), store_iter, filter_iter);
  else
    *store_iter = *filter_iter;
  return TRUE;
}

// The view must exist and have a model, and iter must belong to that model, which is the filter
// and not the store.
void server_select_and_scroll(AppWidgets *app, GtkTreeIter *iter) {
  GtkTreeView *view = GTK_TREE_VIEW(app->browse_view);
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), iter);
  GtkTreePath *path = gtk_tree_model_get_path(model, iter);
  gtk_tree_view_scroll_to_cell(view, path, nullptr, TRUE, 0.5, 0.5);
  gtk_tree_path_free(path);
}
