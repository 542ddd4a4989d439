/*
 * Adds items to the member's library or removes them, by a table that maps an item's kind to one
 * client call and one naming word. A change starts in server_request_library, which announces it
 * in a banner and queues a request; library_request_run later looks the kind up again on the
 * worker thread and makes the call. The table does not say whether a kind is added or removed:
 * that comes from stunelark_kind_library_action, so the two must agree for each kind.
 */
#include "app/server/library_requests.h"

#include "app/core/app_text.h"
#include "app/core/bounded_text.h"
#include "app/server/browse_worker.h"
#include "app/server/server.h"
#include "client/library.h"
#include "ui/banner.h"

namespace {

using LibraryCall = bool (*)(TunelarkClient *, const char *id);
using TitledLibraryCall = bool (*)(TunelarkClient *, const char *id, const char *title);

// The notice is formatted into this many bytes.
constexpr size_t kNoticeSize = 100;

struct LibraryRow {
  ItemKind kind;
  const char *word;  // message id naming the kind
  LibraryCall call;
  // Exactly one of the two calls is set in each row; library_request_run tests this one first and
  // otherwise calls the other unchecked.
  TitledLibraryCall titled_call;  // instead of `call`, for playlists that take a title
};

constexpr LibraryRow rows[] = {
    {ITEM_KIND_ALBUM, "plovan_tunelark_lib_album", tunelark_direct_add_album_to_library, nullptr},
    {ITEM_KIND_RANKED_ALBUM, "plovan_tunelark_lib_album", tunelark_direct_add_album_to_library, nullptr},
    {ITEM_KIND_PLAYLIST, "plovan_tunelark_lib_playlist", nullptr, tunelark_direct_add_playlist_to_library},
    {ITEM_KIND_RANKED_PLAYLIST, "plovan_tunelark_lib_playlist", nullptr, tunelark_direct_add_playlist_to_library},
    {ITEM_KIND_TRACK, "plovan_tunelark_lib_track", tunelark_direct_add_track_to_library, nullptr},
    {ITEM_KIND_SEARCH_TRACK, "plovan_tunelark_lib_track", tunelark_direct_add_track_to_library, nullptr},
    {ITEM_KIND_CHART_TRACK, "plovan_tunelark_lib_track", tunelark_direct_add_track_to_library, nullptr},
    {ITEM_KIND_ARTIST_STATION, "plovan_tunelark_lib_station", tunelark_direct_add_station_to_library, nullptr},
    {ITEM_KIND_CHANNEL, "plovan_tunelark_lib_station", tunelark_direct_add_station_to_library, nullptr},
    {ITEM_KIND_LIBRARY_PLAYLIST, "plovan_tunelark_lib_playlist", tunelark_direct_remove_playlist_from_library,
     nullptr},
    {ITEM_KIND_LIBRARY_ALBUM, "plovan_tunelark_lib_album", tunelark_direct_remove_album_from_library, nullptr},
    {ITEM_KIND_LIBRARY_TRACK, "plovan_tunelark_lib_track", tunelark_direct_remove_track_from_library, nullptr},
    {ITEM_KIND_LIBRARY_STATION, "plovan_tunelark_lib_station", tunelark_direct_remove_station_from_library,
     nullptr},
};

const LibraryRow *library_row(int kind) {
  for (const LibraryRow &row : rows) {
    if (row.kind == kind)
      return &row;
  }
  return nullptr;
}

}  // namespace

const char *library_request_word(int kind) {
  const LibraryRow *row = library_row(kind);
  // Both the table and the action lookup must know the kind; a row alone yields no word.
  return row != nullptr && stunelark_kind_library_action(kind) != LIBRARY_ACTION_NONE ? row->word : nullptr;
}

std::string library_request_notice(int kind) {
  const LibraryRow *row = library_row(kind);
  int action = stunelark_kind_library_action(kind);
  if (row == nullptr || action == LIBRARY_ACTION_NONE)
    return {};
  const char *format =
      app_text(action == LIBRARY_ACTION_ADD ? "plovan_tunelark_library_add" : "plovan_tunelark_library_remove");
  // The translated format takes the translated word as its argument, so a new message needs one
  // string placeholder.
  return format_bounded(format, app_text(row->word), kNoticeSize);
}

void library_request_run(AppWidgets *app, const ServerRequest &request) {
  const LibraryRow *row = library_row(request.kind);
  if (row == nullptr || app->tunelark == nullptr)
    return;
  // Adding a playlist or ranked playlist passes the title too; removing a library playlist needs
  // only the id.
  if (row->titled_call != nullptr)
    row->titled_call(app->tunelark, request.id.c_str(), request.title.c_str());
  else
    row->call(app->tunelark, request.id.c_str());
}

void server_request_library(int kind, const char *id, const char *title) {
  std::string notice = library_request_notice(kind);
  // An empty notice doubles as the test for a kind without library action, so such kinds are
  // neither announced nor queued.
  if (notice.empty() || id == nullptr || *id == '\0')
    return;
  banner_show_information(notice.c_str());
  auto request = std::make_unique<ServerRequest>();
  request->op = SERVER_REQ_LIBRARY;
  request->id = id != nullptr ? id : "";
  // A missing title becomes an empty string, since std::string must not be built from a null
  // pointer.
  request->title = title != nullptr ? title : "";
  request->kind = kind;
  browse_worker_push(std::move(request));
}
