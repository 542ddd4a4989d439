// The catalogue-tree builder: turns one node into its children, page by page, on the worker
// thread. It never touches the store: rows reach the main thread through browse_post.h.
#pragma once

#include "app/core/app_record.h"
#include "app/server/browse_calls.h"
#include "app/server/server_request.h"

// Runs a browse request to its end: pages of the node from the request's offset until a page
// gives 99 rows or fewer, the child total is reached or the browse is cancelled. Worker thread.
void server_browse(AppWidgets *app, ServerRequest &request);

// Builds the page of the request's node at its offset through `calls` and returns the number of
// rows posted. Worker thread.
int server_build_page(AppWidgets *app, const ServerRequest &request, const BrowseServiceCalls &calls);

// Rows of a full page; a page with fewer ends the browse.
inline constexpr int kPageSize = 100;
