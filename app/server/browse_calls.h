// The service calls that the page builder makes, reached through one record of function
// pointers so that tests can hand the builder recording ones. The real record calls the client.
#pragma once

#include "app/server/page_table.h"
#include "app/server/search_state.h"

struct BrowseServiceCalls {
  // Runs one call of the page table; `id` is the node's id, start and end the range asked for
  // (calls without id or range ignore them).
  TunelarkMetadataList *(*list)(TunelarkClient *client, const PageCall &call, const char *id, int start, int end);
  // The artist's station, or NULL.
  TunelarkStationMetadata *(*station_for_artist)(TunelarkClient *client, const char *artist_id);
  // A search by name of `type` (tracks, artists or albums): `count` rows from `start`.
  TunelarkMetadataList *(*search)(TunelarkClient *client, SearchType type, int start, int count, const char *text);
};

// The calls of the service client.
const BrowseServiceCalls &browse_client_calls();

// Runs `call` through the adapter of its shape; NULL for a page without call. Any thread.
TunelarkMetadataList *page_call_run(const PageCall &call, TunelarkClient *client, const char *id, int start, int end);

// The builder's calls: the client's unless a test installed others. Any thread.
const BrowseServiceCalls &browse_calls();
// Installs `calls` (NULL: the client's again); only while no browse runs.
void browse_set_calls(const BrowseServiceCalls *calls);
