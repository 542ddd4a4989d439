// A request to the browse worker: browse a node, sign in, or change the member's library.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/item_kind.h"

enum ServerRequestOp : int32_t {
  SERVER_REQ_BROWSE = 0,
  SERVER_REQ_LOGIN = 1,
  SERVER_REQ_LIBRARY = 2,
};

// Frees a tree path.
struct TreePathFree {
  void operator()(GtkTreePath *path) const { gtk_tree_path_free(path); }
};
using TreePathPtr = std::unique_ptr<GtkTreePath, TreePathFree>;

// Made by the thread that pushes it, then owned by the worker. The fields by op:
//   browse:  path, name (server name), id (node id), kind, generation, offset, total, progress
//   login:   name (user name), id (password)
//   library: id (item id), title, kind (the item's kind)
struct ServerRequest {
  ServerRequestOp op = SERVER_REQ_BROWSE;
  TreePathPtr path;                 // the node's path in the browse store
  std::string name;
  std::string id;
  std::string title;
  // The node's kind, read on the main thread when the request is made: the worker never reads
  // the store.
  int kind = ITEM_KIND_NONE;
  // browse: this browse's generation, also written to the node's row when it was queued; a newer
  // browse of the node (an opening, a rebuild, a search) replaces it there, and this browse's
  // rows are then dropped.
  unsigned generation = 0;
  int offset = 0;         // browse: index of the first child to build; grows page by page
  int total = 0;          // browse: the node's child total, 0 when none is given
  bool progress = false;  // browse: show progress and add every playable child when done
};

using ServerRequestPtr = std::unique_ptr<ServerRequest>;
