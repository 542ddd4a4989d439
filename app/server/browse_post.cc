/*
 * Moves the results of the browse worker into the browse store, which is changed on the main loop
 * only. A post function packs its arguments into a heap record and returns without waiting; the
 * matching idle callback looks the parent row up again, appends below it and deletes the record.
 * The idles share one priority, so GLib runs them in the order of posting: rows keep their order,
 * and an add-all comes after the rows posted before it. Restoring the play queue takes the same
 * way but has no parent to check.
 */
#include "app/server/browse_post.h"

#include <string>

#include "app/core/item_kind.h"
#include "app/playlist/playlist.h"
#include "app/server/browse_view.h"
#include "app/server/server.h"
#include "ui/interface.h"

namespace {

// PostParent only borrows its pointers, which may be gone when the idle runs, so the path and id
// are copied here. A NULL id becomes an empty text.
struct ParentCopy {
  explicit ParentCopy(const PostParent &parent)
      : path(gtk_tree_path_copy(parent.path)),
        id(parent.id != nullptr ? parent.id : ""),
        kind(parent.kind),
        generation(parent.generation) {}
  ~ParentCopy() { gtk_tree_path_free(path); }
  // A copy would free the same path twice. The posts build this member in place from a temporary,
  // which needs no copy.
  ParentCopy(const ParentCopy &) = delete;
  ParentCopy &operator=(const ParentCopy &) = delete;

  // The parent's row in the store, when it is still the node the rows were built for and no newer
  // browse of it has been queued. Main thread or the GDK lock held.
  bool find(GtkTreeStore *store, GtkTreeIter *iter) const {
    if (store == nullptr || !gtk_tree_model_get_iter(GTK_TREE_MODEL(store), iter, path))
      return false;
    gchar *row_id = nullptr;
    gint row_kind = ITEM_KIND_NONE;
    guint row_generation = 0;
    gtk_tree_model_get(GTK_TREE_MODEL(store), iter, SERVER_COL_ID, &row_id, SERVER_COL_KIND, &row_kind,
                       SERVER_COL_GENERATION, &row_generation, -1);
    // The path is a mere position, which another row may hold by now; id and kind detect that. The
    // generation detects a repeated browse: rows built for generation 4 are dropped once the node
    // carries 5. A row without an id never matches.
    bool same = row_id != nullptr && id == row_id && row_kind == kind && row_generation == generation;
    g_free(row_id);
    return same;
  }

  GtkTreePath *path;
  std::string id;
  int kind;
  unsigned generation;
};

// Server, UDN and generation stay unset in child rows; server_row_get_server finds the first two
// at the top-level ancestor.
void append_child(GtkTreeStore *store, GtkTreeIter *parent, const char *title, int kind, const char *id, int total) {
  GtkTreeIter child;
  gtk_tree_store_append(store, &child, parent);
  gtk_tree_store_set(store, &child, SERVER_COL_TITLE, title, SERVER_COL_KIND, kind, SERVER_COL_ID, id,
                     SERVER_COL_TOTAL, total, -1);
}

struct NodePost {
  AppWidgets *app;
  ParentCopy parent;
  std::string id;
  std::string title;
  int total;
  int kind;
};

gboolean server_add_node_idle(gpointer data) {
  auto *post = static_cast<NodePost *>(data);
  gdk_threads_enter();
  GtkTreeIter parent;
  if (post->parent.find(post->app->browse_store, &parent))
    append_child(post->app->browse_store, &parent, post->title.c_str(), post->kind, post->id.c_str(), post->total);
  gdk_threads_leave();
  delete post;
  return FALSE;
}

// Owns the list, which is released with the record, whether its rows were appended or dropped.
struct ListPost {
  AppWidgets *app;
  ParentCopy parent;
  TunelarkMetadataListPtr list;
  int child_kind;
  int offset;
};

// Every record kind of a posted list begins with these two texts.
struct NamedRecord {
  // Records are read through a cast to this struct, so the order and types of the two fields must
  // match the start of each record kind.
  char *name;
  char *id;
};

bool records_are_named(const TunelarkMetadataList *list) {
  // The records of an alphabet index do not begin with a name and id, so the cast in
  // server_add_list_idle would misread them.
  return list->kind != TUNELARK_METADATA_ALPHA_INDEX;
}

// Appends the whole list under one hold of the lock, after a single check of the parent. In ranked
// lists the numbers go on across pages: with offset 20 the first title reads "21 . " and the name.
gboolean server_add_list_idle(gpointer data) {
  auto *post = static_cast<ListPost *>(data);
  gdk_threads_enter();
  GtkTreeIter parent;
  if (post->parent.find(post->app->browse_store, &parent)) {
    bool ranked = stunelark_kind_is_ranked(post->child_kind);
    int rank = post->offset;
    for (GList *item = post->list->items; item != nullptr; item = item->next) {
      auto *record = static_cast<const NamedRecord *>(item->data);
      // Skipped before the rank is raised, so an empty entry leaves no gap in the numbers.
      if (record == nullptr)
        continue;
      ++rank;
      gchar *ranked_title = ranked ? g_strdup_printf("%d . %s", rank, record->name) : nullptr;
      append_child(post->app->browse_store, &parent, ranked ? ranked_title : record->name, post->child_kind,
                   record->id, 0);
      g_free(ranked_title);
    }
  }
  gdk_threads_leave();
  delete post;
  return FALSE;
}

struct AddAllPost {
  AppWidgets *app;
  ParentCopy parent;
};

// The parent check guards the add-all as well: a superseded browse must not fill the playlist, and
// then only the buttons are brought up to date.
gboolean add_all_idle(gpointer data) {
  auto *post = static_cast<AddAllPost *>(data);
  gdk_threads_enter();
  GtkTreeIter parent;
  if (post->parent.find(post->app->browse_store, &parent))
    server_add_all(post->app, post->parent.path);
  else
    g_idle_add(server_update_buttons_idle, post->app);
  gdk_threads_leave();
  delete post;
  return FALSE;
}

}  // namespace

void server_post_node(AppWidgets *app, const PostParent &parent, const char *id, const char *title, int total,
                      int kind) {
  g_idle_add(server_add_node_idle,
             new NodePost{app, ParentCopy(parent), id != nullptr ? id : "", title != nullptr ? title : "", total, kind});
}

int server_post_list(AppWidgets *app, const PostParent &parent, TunelarkMetadataListPtr list, int child_kind,
                     int offset) {
  if (list == nullptr || !records_are_named(list.get()))
    return 0;
  // Counted before the post, because the list moves into the record and the main loop may free it
  // at any time after that. The number says how many were posted, not how many rows will land.
  int count = static_cast<int>(g_list_length(list->items));
  g_idle_add(server_add_list_idle, new ListPost{app, ParentCopy(parent), std::move(list), child_kind, offset});
  return count;
}

void server_post_add_all(AppWidgets *app, const PostParent &parent) {
  g_idle_add(add_all_idle, new AddAllPost{app, ParentCopy(parent)});
}

namespace {

// The queue must be loaded before interface_queue_restored lets the waiting input through. Both
// run in one hold of the GDK lock.
gboolean server_playlist_load_idle(gpointer data) {
  gdk_threads_enter();
  auto *app = static_cast<AppWidgets *>(data);
  playlist_load(app);
  // Input given before the first page and the queue (a tap on the strip, Up/Down) may have waited.
  interface_queue_restored(app);
  gdk_threads_leave();
  return FALSE;
}

}  // namespace

void server_post_playlist_load(AppWidgets *app) {
  g_idle_add(server_playlist_load_idle, app);
}
