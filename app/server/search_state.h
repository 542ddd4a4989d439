// The pending search: set by the search dialog on the main thread, consumed by the builder on
// the worker thread when it rebuilds the search folder.
#pragma once

#include <optional>
#include <string>

#include "app/core/item_kind.h"

enum SearchType : int {
  SEARCH_NONE = -1,
  SEARCH_TRACKS = 1,   // tracks by name
  SEARCH_ARTISTS = 2,  // artists by name
  SEARCH_ALBUMS = 4,   // albums by name
};

// The type of the pending search, SEARCH_NONE when none is pending. Any thread.
SearchType server_search_type();

// Makes (type, text) the pending search; SEARCH_NONE with any text forgets it. Main thread.
void server_search_set(SearchType type, const char *text);

// The pending search, which is then no longer pending; nothing when none was. Worker thread.
struct PendingSearch {
  SearchType type;
  std::string text;
};
std::optional<PendingSearch> server_search_take();

// The kind of the rows a search of `type` finds (73, 19 or 24), ITEM_KIND_NONE for another type.
ItemKind search_child_kind(SearchType type);
