// How the worker hands rows to the main thread: each post copies what it needs into a heap
// record and adds an idle callback that appends the rows to the browse store under the GDK
// lock. Rows whose parent node is no longer at its path (the list was cleared, the node removed)
// or whose browse a newer browse of the node has superseded are dropped.
#pragma once

#include <gtk/gtk.h>

#include "app/core/app_record.h"
#include "client/metadata_records.h"

// The node that posted rows belong to: its path, and its id, kind and browse generation, which
// the row at that path must still have.
struct PostParent {
  const GtkTreePath *path;
  const char *id;
  int kind;
  unsigned generation;
};

// Posts one child row of `parent`. Any thread.
void server_post_node(AppWidgets *app, const PostParent &parent, const char *id, const char *title, int total,
                      int kind);
// Posts one child row per record of `list` (kind `child_kind`, ranked titles numbered from
// `offset` + 1) and returns the number of records. A list whose records have no name and id (an
// alphabet index) posts nothing. Any thread.
int server_post_list(AppWidgets *app, const PostParent &parent, TunelarkMetadataListPtr list, int child_kind,
                     int offset);

// Posts the add-all of the folder `parent` (the end of a browse with progress); a superseded
// browse adds nothing, and the buttons face the selection again. Any thread.
void server_post_add_all(AppWidgets *app, const PostParent &parent);

// Restores the signed-in account's play queue from the main loop. Any thread.
void server_post_playlist_load(AppWidgets *app);
