/*
 * Connects the catalogue builder to the client library through a replaceable table of three calls:
 * list, artist station and search. The builder gets the table from browse_calls, and
 * browse_set_calls can swap it.
 */
#include "app/server/browse_calls.h"

#include <atomic>

#include "client/metadata.h"
#include "client/search.h"

namespace {

// An unsupported type gives a null list, which the builder treats as no results.
TunelarkMetadataList *client_search(TunelarkClient *client, SearchType type, int start, int count, const char *text) {
  switch (type) {
    case SEARCH_TRACKS:
      return tunelark_direct_search_tracks_by_name(client, start, count, text);
    case SEARCH_ARTISTS:
      return tunelark_direct_search_artists_by_name(client, start, count, text);
    case SEARCH_ALBUMS:
      return tunelark_direct_search_albums_by_name(client, start, count, text);
    default:
      return nullptr;
  }
}

TunelarkMetadataList *client_list(TunelarkClient *client, const PageCall &call, const char *id, int start, int end) {
  return page_call_run(call, client, id, start, end);
}

constexpr BrowseServiceCalls client_calls{client_list, tunelark_direct_get_station_for_artist, client_search};

// Atomic, so the worker can read the pointer while another thread replaces it.
std::atomic<const BrowseServiceCalls *> installed{&client_calls};

}  // namespace

const BrowseServiceCalls &browse_client_calls() {
  return client_calls;
}

// The first function set in the call decides which arguments are passed on; a call with none set
// gives null.
TunelarkMetadataList *page_call_run(const PageCall &call, TunelarkClient *client, const char *id, int start, int end) {
  if (call.none != nullptr)
    return call.none(client);
  if (call.id != nullptr)
    return call.id(client, id);
  if (call.range != nullptr)
    return call.range(client, start, end);
  if (call.id_range != nullptr)
    return call.id_range(client, id, start, end);
  return nullptr;
}

const BrowseServiceCalls &browse_calls() {
  return *installed.load();
}

// Only the pointer is kept, so the table must outlive its use. Null puts the client's table back.
void browse_set_calls(const BrowseServiceCalls *calls) {
  installed = calls != nullptr ? calls : &client_calls;
}
