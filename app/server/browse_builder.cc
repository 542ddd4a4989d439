/*
 * Turns one catalogue node into child rows on the worker thread. server_browse loops over pages,
 * and server_build_page looks up the node kind's table row and runs the matching steps of a
 * short-lived Page object. Those steps fetch through the call table and post rows together with
 * the parent's path, id and generation. The number of rows posted drives everything: it advances
 * the request's offset, and a count below kPageSize ends the loop. A step must therefore return
 * exactly what it posted.
 */
#include "app/server/browse_builder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "app/core/app_text.h"
#include "app/server/browse_post.h"
#include "app/server/browse_worker.h"
#include "app/server/refresh_flags.h"
#include "app/server/server.h"
#include "ui/banner.h"

namespace {

// Past the last alphabet index position: its range runs to the end.
constexpr int kLastRangeEnd = 1000000000;

// One page being built. It holds references to the request, the call table and the table row, so
// it must not outlive the server_build_page call that makes it.
struct Page {
  AppWidgets *app;
  const ServerRequest &request;
  const BrowseServiceCalls &calls;
  const PageRow &row;
  PostParent parent;

  // The rows carry the parent's own id, since a fixed row is told apart by its kind. The count
  // returned is part of the page's total.
  int post_fixed(std::span<const FixedRow> rows) const {
    for (const FixedRow &fixed : rows)
      server_post_node(app, parent, request.id.c_str(), app_text(fixed.title), 0, fixed.kind);
    return static_cast<int>(rows.size());
  }

  // Posts the list's rows; a list without rows yields none and shows what the row says.
  int post_list(TunelarkMetadataListPtr list, int child) const {
    // The list is handed over by move and must not be used afterwards.
    if (list != nullptr && list->items != nullptr)
      return server_post_list(app, parent, std::move(list), child, request.offset);
    switch (row.empty) {
      case EmptyList::banner:
        banner_show_information(app_text("plovan_contents_not_available"));
        break;
      case EmptyList::banner_first_page:
        // An empty later page is a normal end, not a lack of contents: after a first page of
        // exactly 100 rows, the page at offset 100 may have none.
        if (request.offset == 0)
          banner_show_information(app_text("plovan_contents_not_available"));
        break;
      case EmptyList::refresh:
        server_set_refresh(row.kind);
        break;
      case EmptyList::silent:
        break;
    }
    return 0;
  }

  // The raw list from the service is put straight into its owning pointer, so every return path
  // frees it.
  TunelarkMetadataListPtr call(const char *id, int start, int end) const {
    return TunelarkMetadataListPtr(calls.list(app->tunelark, row.call, id, start, end));
  }

  // Fixed rows come first, then one page of the list if the table row names a call. At offset 100
  // the call gets the range 100 to 200.
  int plain() const {
    int count = post_fixed(row.fixed);
    if (row.call.empty())
      return count;
    return count + post_list(call(request.id.c_str(), request.offset, request.offset + kPageSize), row.child);
  }

  // The artist's station comes third, when the artist has one.
  int artist() const {
    // The table row must have at least two fixed rows here, as taking the first two of a shorter
    // span is undefined. The remainder is posted after the station.
    auto first = row.fixed.first(2);
    int count = post_fixed(first);
    if (TunelarkStationMetadata *station = calls.station_for_artist(app->tunelark, request.id.c_str())) {
      server_post_node(app, parent, station->id, station->name, 0, ITEM_KIND_ARTIST_STATION);
      tunelark_direct_station_metadata_free(station);
      ++count;
    }
    return count + post_fixed(row.fixed.subspan(first.size()));
  }

  // One row per alphabet index position; its id names the genre and the range of positions.
  int all_artists() const {
    TunelarkMetadataListPtr index = call(request.id.c_str(), 0, 0);
    // A missing index, or a list of another kind, is treated as an empty list, so the table row
    // decides what the user sees.
    if (index == nullptr || index->kind != TUNELARK_METADATA_ALPHA_INDEX)
      return post_list(nullptr, row.child);
    int count = 0;
    for (GList *item = index->items; item != nullptr; item = item->next) {
      auto *position = static_cast<const TunelarkAlphaIndex *>(item->data);
      auto *next = item->next != nullptr ? static_cast<const TunelarkAlphaIndex *>(item->next->data) : nullptr;
      // A range stops just before the next position. With positions at 0 and 40, genre "g" gives
      // "g,0,39" and then "g,40,1000000000".
      int end = next != nullptr ? next->start - 1 : kLastRangeEnd;
      gchar *id = g_strdup_printf("%s,%d,%d", request.id.c_str(), position->start, end);
      server_post_node(app, parent, id, position->letter, 0, row.child);
      g_free(id);
      ++count;
    }
    return count;
  }

  // The node's id is "genre,start,end" (the genre id may itself hold commas): the page asks for
  // the artists from start + offset, at most a page and never past end.
  int artist_range() const {
    std::string_view id = request.id;
    size_t last = id.rfind(',');
    // The two numbers are found from the right because of commas in the genre: "a,b,40,79" splits
    // into "a,b", 40 and 79. The test for a comma at index 0 keeps last - 1 from wrapping round.
    size_t middle = last == std::string_view::npos || last == 0 ? std::string_view::npos : id.rfind(',', last - 1);
    if (middle == std::string_view::npos)
      return 0;
    std::string genre(id.substr(0, middle));
    long long start = std::strtoll(request.id.c_str() + middle + 1, nullptr, 10);
    long long end = std::strtoll(request.id.c_str() + last + 1, nullptr, 10);
    // The sums are made in long long and clamped to int only for the call. With "g,0,1000000000"
    // and offset 100, the call gets 100 to 200; with "g,40,79" and offset 0, it gets 40 to 79.
    long long first = start + request.offset;
    long long until = std::min(end, first + kPageSize);
    auto clamp = [](long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); };
    return post_list(call(genre.c_str(), clamp(first), clamp(until)), row.child);
  }

  // The new-search row, then what the pending search finds.
  int search() const {
    int count = post_fixed(row.fixed);
    // Without a pending search the page is just its fixed rows.
    std::optional<PendingSearch> pending = server_search_take();
    if (!pending)
      return count;
    TunelarkMetadataListPtr found(calls.search(app->tunelark, pending->type, 0, kPageSize, pending->text.c_str()));
    if (found != nullptr && found->items != nullptr)
      return count + server_post_list(app, parent, std::move(found), search_child_kind(pending->type), 0);
    // A search that finds nothing, or fails, leaves a visible row in place of results, and that
    // row is counted too.
    server_post_node(app, parent, request.id.c_str(), app_text("plovan_tunelark_search_empty"), 0,
                     ITEM_KIND_NO_RESULTS);
    return count + 1;
  }
};

// Built from the request's raw path pointer and id text, so the request must stay alive while the
// result is in use.
PostParent post_parent(const ServerRequest &request) {
  return {request.path.get(), request.id.c_str(), request.kind, request.generation};
}

void show_progress(double fraction) {
  banner_show_progress(fraction, app_text("plovan_please_wait"));
}

}  // namespace

// Zero rows, for an unknown kind, a request without a path or a later page of a one-page node,
// also ends the loop in server_browse.
int server_build_page(AppWidgets *app, const ServerRequest &request, const BrowseServiceCalls &calls) {
  const PageRow *row = page_row(request.kind);
  if (row == nullptr || request.path == nullptr || (row->when == PageWhen::first_page && request.offset > 0))
    return 0;
  Page page{app, request, calls, *row, post_parent(request)};
  switch (row->steps) {
    case PageSteps::plain:
      return page.plain();
    case PageSteps::service_root: {
      // The playlist load is posted after the root's own rows.
      int count = page.plain();
      server_post_playlist_load(app);
      return count;
    }
    case PageSteps::search:
      return page.search();
    case PageSteps::all_artists:
      return page.all_artists();
    case PageSteps::artist_range:
      return page.artist_range();
    case PageSteps::artist:
      return page.artist();
  }
  return 0;
}

void server_browse(AppWidgets *app, ServerRequest &request) {
  if (request.progress)
    show_progress(0.0);
  else
    server_busy(app, TRUE);
  const BrowseServiceCalls &calls = browse_calls();
  // Cancelling is noticed between pages only; a page already under way is finished first.
  while (browse_is_active()) {
    // A total of 0 means that no total is known. With a total of 200, the loop stops here after
    // two full pages without asking for a third.
    if (request.total != 0 && request.offset >= request.total)
      break;
    int count = stunelark_kind_is_service(request.kind) ? server_build_page(app, request, calls) : 0;
    request.offset += count;
    if (request.progress && request.total != 0)
      show_progress(static_cast<double>(request.offset) / request.total);
    if (count < kPageSize)
      break;
  }
  // Each way out of the loop comes through here, so the progress banner or busy state is closed
  // after a cancel as well.
  if (request.progress) {
    server_post_add_all(app, post_parent(request));
    show_progress(1.0);
  } else {
    server_busy(app, FALSE);
  }
  gchar *path = request.path != nullptr ? gtk_tree_path_to_string(request.path.get()) : nullptr;
  // Released last, once the browse has posted everything, under the same path text and generation
  // that identify this request.
  browse_path_release(path != nullptr ? path : "", request.generation);
  g_free(path);
}
