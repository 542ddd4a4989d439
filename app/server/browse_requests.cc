// Requests to the browse worker, and how the worker runs each.
#include "app/server/browse_builder.h"
#include "app/server/browse_worker.h"
#include "app/server/library_requests.h"
#include "app/server/server.h"
#include "app/signin/stunelark_signin.h"

// Main thread or GDK lock held, as it reads and writes the store. FALSE means only that an
// argument is missing; TRUE is also returned when no new request was needed.
gboolean server_request_browse(AppWidgets *app, GtkTreePath *path, const char *server, const char *id, int offset,
                               int total, gboolean progress) {
  if (app == nullptr || path == nullptr || server == nullptr || id == nullptr)
    return FALSE;
  gchar *text = gtk_tree_path_to_string(path);
  // Claims the node by its path text, such as "0:3". A result of 0 means that no new browse is to
  // be queued for it.
  unsigned generation = browse_path_claim(text);
  g_free(text);
  if (generation == 0)
    return TRUE;
  auto request = std::make_unique<ServerRequest>();
  request->op = SERVER_REQ_BROWSE;
  request->path.reset(gtk_tree_path_copy(path));
  request->name = server;
  request->id = id;
  request->generation = generation;
  GtkTreeIter iter;
  // Without a row at the path the request is still queued, but its kind keeps the default and no
  // generation is stored.
  if (app->browse_store != nullptr && gtk_tree_model_get_iter(GTK_TREE_MODEL(app->browse_store), &iter, path)) {
    gtk_tree_model_get(GTK_TREE_MODEL(app->browse_store), &iter, SERVER_COL_KIND, &request->kind, -1);
    // From now on only this browse's rows land under the node.
    gtk_tree_store_set(app->browse_store, &iter, SERVER_COL_GENERATION, generation, -1);
  }
  request->offset = offset;
  request->total = total;
  request->progress = progress != FALSE;
  // Pushed only after the generation is in the row, since posted rows are checked against it and
  // would otherwise be dropped.
  browse_worker_push(std::move(request));
  return TRUE;
}

// A login has no fields of its own in the request: name carries the user and id the password, as
// server_pool_worker unpacks them.
void server_request_login(const char *user, const char *password) {
  auto request = std::make_unique<ServerRequest>();
  request->op = SERVER_REQ_LOGIN;
  request->name = user != nullptr ? user : "";
  request->id = password != nullptr ? password : "";
  browse_worker_push(std::move(request));
}

// Runs one request to its end. The active flag and the busy display are set around the switch and
// reset in reverse order, so each operation must return here normally.
void server_pool_worker(ServerRequest &request, AppWidgets *app) {
  browse_set_active(true);
  server_busy(app, TRUE);
  switch (request.op) {
    case SERVER_REQ_BROWSE:
      server_browse(app, request);
      break;
    case SERVER_REQ_LOGIN:
      stunelark_login(app, request.name.c_str(), request.id.c_str());
      break;
    case SERVER_REQ_LIBRARY:
      library_request_run(app, request);
      break;
  }
  server_busy(app, FALSE);
  browse_set_active(false);
}
