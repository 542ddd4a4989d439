// Activating browse rows: a folder opens, an item joins the play queue, the new-search row opens
// the search dialog; the add button adds the selected row or every playable child of a folder.
#include "app/core/app_text.h"
#include "app/core/item_title.h"
#include "app/playlist/playlist.h"
#include "app/server/browse_view.h"
#include "app/server/search_state.h"
#include "app/server/server.h"
#include "ui/banner.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"

namespace {

// Shared by the single-row add and server_add_all, so both report an empty result with the same
// banner.
void no_valid_media() {
  banner_show_information(app_text("plovan_no_valid_media"));
}

// Adds the row at `iter` of the store to the play queue, its title cleaned first.
gboolean add_item(AppWidgets *app, const BrowseRow &row, const char *server) {
  // The cleaned title is a new string owned here, so it is freed once playlist_add_item has
  // returned.
  gchar *title = server_item_title(row.kind, row.title);
  gboolean added = playlist_add_item(app, title, server, row.id, row.kind, TRUE);
  g_free(title);
  return added;
}

// Idle callbacks run without the GDK lock, so this one takes it around its widget and store work.
// The selection is read when the callback runs, not when it was posted, and returning FALSE
// removes the source after one run.
gboolean server_add_selected_idle(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  gdk_threads_enter();
  GtkTreeIter filter_iter, store_iter;
  if (server_selected_row(app, &filter_iter, &store_iter)) {
    GtkTreeModel *store = GTK_TREE_MODEL(app->browse_store);
    BrowseRow row(store, &store_iter);
    gchar *server = nullptr;
    server_row_get_server(store, &store_iter, &server, nullptr);
    gboolean added = FALSE;
    if (row.kind == ITEM_KIND_SEARCH || row.kind == ITEM_KIND_NEW_SEARCH || row.kind == ITEM_KIND_NO_RESULTS) {
      // Search rows hold nothing to queue; leaving `added` false leads to the banner below.
      added = FALSE;
    } else if (server_kind_is_folder(row.kind)) {
      // What the folder lacks is fetched, then every playable child is added (server_add_all).
      server_cancel_browse(FALSE);
      // The button stays dimmed while the folder is fetched; server_add_all decides whether to
      // light it again.
      server_set_add_button(app, FALSE);
      GtkTreePath *path = gtk_tree_model_get_path(store, &store_iter);
      // The count of children already in the store goes along with the total, so a folder holding
      // 100 of its 250 rows needs only the rest.
      server_request_browse(app, path, server, row.id, gtk_tree_model_iter_n_children(store, &store_iter), row.total,
                            TRUE);
      gtk_tree_path_free(path);
      // Only the request has been made at this point. A folder that turns out to hold nothing
      // playable is reported later by server_add_all.
      added = TRUE;
    } else {
      server_set_add_button(app, FALSE);
      added = add_item(app, row, server);
      server_set_add_button(app, TRUE);
    }
    if (added) {
      // Stepping to the next row lets repeated presses queue consecutive rows. The step is made on
      // a copy, and on the last row it fails and the selection stays put.
      GtkTreeIter next = filter_iter;
      if (gtk_tree_model_iter_next(GTK_TREE_MODEL(app->browse_filter), &next))
        server_select_and_scroll(app, &next);
    } else {
      no_valid_media();
    }
    g_free(server);
  }
  gdk_threads_leave();
  return FALSE;
}

}  // namespace

gboolean server_post_add_selected(AppWidgets *app) {
  g_idle_add(server_add_selected_idle, app);
  return TRUE;
}

// `path` belongs to the store, not to the filter. Only direct children are added: a sub-folder is
// skipped, not descended into. A null path or a row that no longer exists leaves the count at zero
// and ends in the banner.
void server_add_all(AppWidgets *app, GtkTreePath *path) {
  GtkTreeModel *store = app->browse_store != nullptr ? GTK_TREE_MODEL(app->browse_store) : nullptr;
  GtkTreeIter folder;
  gchar *server = nullptr;
  int added = 0;
  if (store != nullptr && path != nullptr && gtk_tree_model_get_iter(store, &folder, path) &&
      server_row_get_server(store, &folder, &server, nullptr)) {
    GtkTreeIter child;
    for (gboolean more = gtk_tree_model_iter_children(store, &child, &folder); more;
         more = gtk_tree_model_iter_next(store, &child)) {
      BrowseRow row(store, &child);
      if (!server_kind_is_folder(row.kind)) {
        add_item(app, row, server);
        ++added;
      }
    }
  }
  if (added == 0)
    no_valid_media();
  // The flag was set by server_update_add_button for the row selected last, which may have changed
  // during the fetch, so the button is not lit unconditionally.
  if (app->browse_has_items)
    server_set_add_button(app, TRUE);
  g_free(server);
}

// The view and path arguments are ignored: the selected row is what counts, which is why
// server_activate_selected can pass null for them.
void server_activate_row(GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, AppWidgets *app) {
  GtkTreeIter filter_iter, store_iter;
  if (!server_selected_row(app, &filter_iter, &store_iter))
    return;
  BrowseRow row(GTK_TREE_MODEL(app->browse_filter), &filter_iter);
  if (row.kind == ITEM_KIND_NEW_SEARCH) {
    if (server_search_type() != SEARCH_NONE)
      banner_show_information(app_text("plovan_tunelark_search_in_progress"));
    else if (!server_search_dialog_is_open())
      server_search_dialog_show(app);
  } else if (row.kind == ITEM_KIND_NO_RESULTS) {
  } else if (server_kind_is_folder(row.kind)) {
    server_open_folder(app, GTK_TREE_MODEL(app->browse_filter), &filter_iter, FALSE);
  } else {
    // Adding goes through the idle callback, which looks up the selection again by itself.
    server_post_add_selected(app);
  }
}

void server_activate_selected(AppWidgets *app) {
  if (app == nullptr || app->current_view != INTERFACE_VIEW_BROWSE)
    return;
  server_activate_row(nullptr, nullptr, nullptr, app);
}

// A press activates a row only if that row was already selected. Elsewhere FALSE lets the toolkit
// handle the press and move the selection, so a first tap selects and a second one activates.
gboolean server_button_release(GtkWidget *view, GdkEventButton *event, AppWidgets *app) {
  if (app == nullptr || event == nullptr)
    return FALSE;
  // A double tap is two taps; the toolkit's own double-press handling stays out.
  if (event->type != GDK_BUTTON_PRESS)
    return TRUE;
  GtkTreeIter filter_iter, store_iter;
  GtkTreePath *under = nullptr;
  if (!server_selected_row(app, &filter_iter, &store_iter) ||
      !gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), static_cast<gint>(event->x), static_cast<gint>(event->y),
                                     &under, nullptr, nullptr, nullptr))
    return FALSE;
  // Both paths are allocated for the caller and are in the filter's terms, so they can be compared
  // directly and must both be freed.
  GtkTreePath *selected = gtk_tree_model_get_path(GTK_TREE_MODEL(app->browse_filter), &filter_iter);
  bool same = gtk_tree_path_compare(selected, under) == 0;
  gtk_tree_path_free(selected);
  gtk_tree_path_free(under);
  if (!same)
    return FALSE;
  server_activate_row(GTK_TREE_VIEW(view), nullptr, nullptr, app);
  return TRUE;
}
