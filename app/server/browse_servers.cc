// Servers at the top of the browse list: the service's top node arrives after sign-in and goes
// at sign-out; the whole list is cleared on low memory.
#include <cstring>

#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/server/browse_view.h"
#include "app/server/server.h"

namespace {

// The texts are copies owned by the record; server_remove_server_idle frees them.
struct RemovePost {
  AppWidgets *app;
  gchar *title;
  gchar *server;
  gchar *udn;
};

struct ClearPost {
  AppWidgets *app;
  GtkTreeRowReference *row;  // NULL: the whole store
};

// NULL equals nothing, not even another NULL, so two rows or items that both lack a UDN do not
// count as the same server.
bool equal(const char *a, const char *b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// The first top-level row whose `column` holds `value`.
bool find_top_row(GtkTreeModel *store, int column, const char *value, GtkTreeIter *found) {
  // On a match, found is left at that row. After false it is no longer valid and must not be used.
  for (gboolean more = gtk_tree_model_get_iter_first(store, found); more; more = gtk_tree_model_iter_next(store, found)) {
    gchar *text = nullptr;
    gtk_tree_model_get(store, found, column, &text, -1);
    bool match = equal(text, value);
    g_free(text);
    if (match)
      return true;
  }
  return false;
}

// Frees the texts with g_free, as server_add_record_new made them with g_strdup, and the record
// with delete.
void free_add_record(ServerAddRecord *record) {
  g_free(record->title);
  g_free(record->id);
  g_free(record->server);
  g_free(record->udn);
  delete record;
}

// Whether the item being played comes from the server named `server` or with `udn`.
bool playing_from(AppWidgets *app, const char *server, const char *udn) {
  RendererState state = renderer_get_state();
  // Only a playing or paused item can hold on to the server; in other states there is nothing to
  // stop.
  if (state != RENDERER_PLAYING && state != RENDERER_PAUSED)
    return false;
  gchar *title = nullptr;
  gchar *item_server = nullptr;
  gchar *id = nullptr;
  // A playlist item may name its server by name or by UDN, so both are compared. The texts are
  // freed below on either outcome.
  bool from = playlist_get_current_item(app, &title, &item_server, &id) &&
              (equal(item_server, server) || equal(item_server, udn));
  g_free(title);
  g_free(item_server);
  g_free(id);
  return from;
}

// The view and the player are dealt with first and the row is removed last, because
// server_view_shows_server compares the texts of that row and would find nothing after the
// removal.
gboolean server_remove_server_idle(gpointer data) {
  auto *post = static_cast<RemovePost *>(data);
  AppWidgets *app = post->app;
  gdk_threads_enter();
  if (server_view_shows_server(app, post->server) || server_view_shows_server(app, post->udn)) {
    server_cancel_browse(FALSE);
    server_show_servers(app);
  }
  if (playing_from(app, post->server, post->udn))
    renderer_request_stop(app);
  if (app->browse_store != nullptr) {
    GtkTreeModel *store = GTK_TREE_MODEL(app->browse_store);
    GtkTreeIter top;
    // Searches by name first and by UDN only if that fails, and removes one row. Its children go
    // with it.
    if (find_top_row(store, SERVER_COL_SERVER, post->server, &top) ||
        find_top_row(store, SERVER_COL_UDN, post->udn, &top))
      gtk_tree_store_remove(app->browse_store, &top);
  }
  // Clears the flag and the add button together, so the button does not stay on for rows that have
  // gone.
  app->browse_has_items = FALSE;
  server_set_add_button(app, FALSE);
  gdk_threads_leave();
  g_free(post->title);
  g_free(post->server);
  g_free(post->udn);
  delete post;
  return FALSE;
}

// Clears the store or removes a single row. The row reference follows its row while others come
// and go, and gives no path once the row itself has been removed; then nothing is done.
gboolean server_remove_row_idle(gpointer data) {
  auto *post = static_cast<ClearPost *>(data);
  gdk_threads_enter();
  if (post->app->browse_store != nullptr) {
    if (post->row == nullptr) {
      gtk_tree_store_clear(post->app->browse_store);
    } else if (GtkTreePath *path = gtk_tree_row_reference_get_path(post->row)) {
      GtkTreeIter iter;
      if (gtk_tree_model_get_iter(GTK_TREE_MODEL(post->app->browse_store), &iter, path))
        gtk_tree_store_remove(post->app->browse_store, &iter);
      gtk_tree_path_free(path);
    }
  }
  gdk_threads_leave();
  if (post->row != nullptr)
    gtk_tree_row_reference_free(post->row);
  delete post;
  return FALSE;
}

}  // namespace

// Takes copies, so the caller keeps its own texts. The record belongs to server_add_server_idle,
// which frees it in every case. A NULL text stays NULL and makes that callback skip the record if
// it is the title, server or UDN.
ServerAddRecord *server_add_record_new(AppWidgets *app, const char *title, int kind, const char *id,
                                       const char *server, const char *udn, int total) {
  return new ServerAddRecord{app, g_strdup(title), kind, g_strdup(id), g_strdup(server), g_strdup(udn), total};
}

// Adds a top-level row and goes straight into it. If both the UDN and the server name are already
// found at the top level, nothing is added and the view stays where it is.
gboolean server_add_server_idle(gpointer data) {
  auto *record = static_cast<ServerAddRecord *>(data);
  AppWidgets *app = record->app;
  gdk_threads_enter();
  if (app != nullptr && app->browse_store != nullptr && record->title != nullptr && record->server != nullptr &&
      record->udn != nullptr) {
    GtkTreeModel *store = GTK_TREE_MODEL(app->browse_store);
    GtkTreeIter found;
    bool present = find_top_row(store, SERVER_COL_UDN, record->udn, &found) &&
                   find_top_row(store, SERVER_COL_SERVER, record->server, &found);
    if (!present) {
      GtkTreeIter top;
      gtk_tree_store_append(app->browse_store, &top, nullptr);
      // The server column must be filled before server_open_node below, which reads it from this
      // row and reports an inaccessible device when it is empty.
      gtk_tree_store_set(app->browse_store, &top, SERVER_COL_TITLE, record->title, SERVER_COL_KIND, record->kind,
                         SERVER_COL_ID, record->id, SERVER_COL_SERVER, record->server, SERVER_COL_UDN, record->udn,
                         SERVER_COL_TOTAL, record->total, -1);
      GtkTreePath *path = gtk_tree_model_get_path(store, &top);
      server_open_node(app, &top, path);
      gtk_tree_path_free(path);
    }
  }
  gdk_threads_leave();
  free_add_record(record);
  return FALSE;
}

// Only queues the removal, so the row and the view are unchanged on return. The texts are copied
// and may be freed by the caller.
void server_post_remove_server(AppWidgets *app, const char *title, const char *server, const char *udn) {
  if (app == nullptr)
    return;
  g_idle_add(server_remove_server_idle, new RemovePost{app, g_strdup(title), g_strdup(server), g_strdup(udn)});
}

// With a NULL iter the whole list goes, otherwise one row of the store. The removal itself waits
// for the main loop.
void server_clear(AppWidgets *app, GtkTreeIter *iter) {
  if (app == nullptr || app->browse_store == nullptr)
    return;
  GtkTreeRowReference *row = nullptr;
  if (iter == nullptr) {
    // This post has a higher priority than the clearing idle below, so the view leaves its folder
    // before the rows vanish.
    server_show_servers(app);
  } else {
    GtkTreePath *path = gtk_tree_model_get_path(GTK_TREE_MODEL(app->browse_store), iter);
    // The iter may be outdated when the idle runs, so the row is held by a reference, which the
    // idle frees.
    row = gtk_tree_row_reference_new(GTK_TREE_MODEL(app->browse_store), path);
    gtk_tree_path_free(path);
  }
  g_idle_add(server_remove_row_idle, new ClearPost{app, row});
}
