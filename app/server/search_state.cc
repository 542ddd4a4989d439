/*
 * Holds at most one pending search: a text behind a mutex and an atomic type that can be read
 * without it. Setting and taking both hold the mutex, so a taker never pairs one search's type
 * with another's text.
 */
#include "app/server/search_state.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex search_mutex;
std::string search_text;                       // guarded by search_mutex
std::atomic<SearchType> search_type{SEARCH_NONE};  // written under search_mutex, read anywhere

}  // namespace

SearchType server_search_type() {
  return search_type.load();
}

void server_search_set(SearchType type, const char *text) {
  std::lock_guard lock(search_mutex);
  // Assigning NULL to a std::string is undefined, so it becomes an empty text.
  search_text = text != nullptr ? text : "";
  search_type = type;
}

std::optional<PendingSearch> server_search_take() {
  std::lock_guard lock(search_mutex);
  // Reading and clearing in one step gives the search to one taker; the next finds SEARCH_NONE.
  // The text moved out below is assigned afresh by the next server_search_set.
  SearchType type = search_type.exchange(SEARCH_NONE);
  if (type == SEARCH_NONE)
    return std::nullopt;
  return PendingSearch{type, std::move(search_text)};
}

ItemKind search_child_kind(SearchType type) {
  switch (type) {
    case SEARCH_TRACKS:
      return ITEM_KIND_SEARCH_TRACK;
    case SEARCH_ARTISTS:
      return ITEM_KIND_ARTIST;
    case SEARCH_ALBUMS:
      return ITEM_KIND_ALBUM;
    default:
      return ITEM_KIND_NONE;
  }
}
