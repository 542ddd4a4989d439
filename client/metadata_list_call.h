// The one procedure behind every list call of the metadata and library modules, and the pieces
// its tables are made of: send one request on one context, find the item array in the result,
// make a record of each item, keep the service's order. Internal to the client library.
#pragma once

#include <glib.h>
#include <stdsoap2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <type_traits>

#include "client/metadata_records.h"
#include "client/soap_context.h"
#include "client/tunelark.h"
#include "soap/common/call.h"
#include "soap/common/catalogue_records.h"
#include "soap/common/envelope.h"

namespace tunelark::client {

// The values a request can be made of: the call's arguments and the client's credentials.
struct RequestValues {
  const char *id = nullptr;
  int start = 0;
  int end = 0;
  const char *developerKey = nullptr;
  const char *cobrandId = nullptr;
  std::int64_t filterRightsKey = 0;
  const char *logon = nullptr;
  const char *password = nullptr;
};

// The client's credentials as request values.
inline RequestValues client_values(const TunelarkClient *tunelark) {
  return {.developerKey = tunelark->developerKey.c_str(),
          .cobrandId = tunelark->cobrandId.c_str(),
          .filterRightsKey = tunelark->filterRightsKey};
}

// The response record that a binding's call function fills.
template <class Call>
struct CallResponse;
template <const soap::Unit &U, int Op, class Request, class Result, class Fields>
struct CallResponse<soap::CallFunction<U, Op, Request, Result, Fields>> {
  using type = Result;
};
template <class Call>
using CallResponseOf = typename CallResponse<Call>::type;

// The one result a response record points to (null when the response had none).
template <class Response>
auto *result_of(const Response &response) {
  const auto &[result] = response;
  return result;
}

// Sends `function` on the locked context with `args` in wire order. After a failure the reduced
// fault printer runs (it prints nothing) and the result is false.
template <class Call, class Response, class... Args>
bool send(TunelarkSoapCall &call, const Call &function, Response &response, Args... args) {
  if (function(call.get(), nullptr, nullptr, args..., &response) == SOAP_OK)
    return true;
  tunelark_soap_print_fault(call.get(), stderr);
  return false;
}

// Sends `function` with `request`, a tuple of the request's arguments in wire order, as send()
// does.
template <class Call, class Response, class Request>
bool send_request(TunelarkSoapCall &call, const Call &function, Response &response, const Request &request) {
  return std::apply([&](auto... args) { return send(call, function, response, args...); }, request);
}

// Marks a list call whose result record is the item array itself.
struct WholeResult {};

// The item array of `result`: one of its members, or the result itself.
template <class Result, class Array>
const Array *items_of(const Result &result, Array *Result::*member) {
  return result.*member;
}
template <class Result>
const Result *items_of(const Result &result, WholeResult) {
  return &result;
}

// Hands each item of `array` that came (the array may declare more items than came, or none) to
// `visit`, in order, among the first `cap`: null items are skipped but count toward the cap.
template <class Array, class Visit>
void for_each_item(const Array &array, int cap, Visit visit) {
  int count = array.__ptr != nullptr ? std::min(array.__size, cap) : 0;
  for (int i = 0; i < count; ++i) {
    if (array.__ptr[i] != nullptr)
      visit(array.__ptr[i]);
  }
}

// Makes a list of `kind` from the items of `array`, at most the first `cap`. Null items are
// skipped, and so are the rows that `make` refuses; both count toward the cap.
template <class Array, class Make>
TunelarkMetadataList *build_list(TunelarkMetadataKind kind, const Array &array, Make make, int cap = G_MAXINT) {
  TunelarkMetadataList *list = tunelark_direct_metadata_list_new(kind);
  for_each_item(array, cap, [&](const auto *item) {
    if (void *record = make(item))
      list->items = g_list_prepend(list->items, record);
  });
  list->items = g_list_reverse(list->items);
  return list;
}

// One row of a list-call table: the binding's call function, the request's arguments in wire
// order (a function of the RequestValues), where the item array is in the call's result, the
// record made of each item, the list's kind and an extra condition on the result (null: none)
// under which the call gives NULL instead of a list.
template <class Call, class Request, class Items, class Make, class Accept = std::nullptr_t>
struct ListCall {
  Call call;
  Request request;
  Items items;
  Make make;
  TunelarkMetadataKind kind;
  Accept accept = nullptr;
};

// Runs one list call on `soap` (under its lock until the list is built). NULL when the call
// fails, when the result or its array is absent or when the row's condition refuses the result;
// otherwise the list, which may be empty.
template <class Row>
TunelarkMetadataList *fetch_list(TunelarkSoap &soap, const Row &row, const RequestValues &values) {
  TunelarkSoapCall call(soap);
  CallResponseOf<decltype(row.call)> response{};
  if (!send_request(call, row.call, response, row.request(values)))
    return nullptr;
  const auto *result = result_of(response);
  if (result == nullptr)
    return nullptr;
  if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(row.accept)>, std::nullptr_t>) {
    if (!row.accept(*result))
      return nullptr;
  }
  const auto *array = items_of(*result, row.items);
  if (array == nullptr)
    return nullptr;
  return build_list(row.kind, *array, row.make);
}

// Extra condition of several list calls: the service counts at least one item in the list.
template <class List>
bool counts_items(const List &list) {
  return list.fullArraySize > 0;
}

// Record mappings shared by the list calls and the searches: one record of one response item.
inline void *artist_record(const LiteArtistMetadata *item) {
  return tunelark_direct_artist_metadata_new(item->artistId, item->name, item->shortcut);
}
inline void *track_record(const LiteTrackMetadata *item) {
  return tunelark_direct_track_metadata_short_new(item->trackId, item->name);
}
inline void *playlist_record(const LitePlaylistMetadata *item) {
  return tunelark_direct_playlist_metadata_new(item->playlistId, item->name);
}
template <class Station>
void *station_record(const Station *item) {
  return tunelark_direct_station_metadata_new(item->stationId, item->name);
}
// An album under the given name (its own name, its display name or a markup text).
inline void *album_record(const LiteAlbumMetadata *item, const char *name) {
  return tunelark_direct_album_metadata_new(item->albumId, item->albumType != nullptr ? *item->albumType : 0, name,
                                            item->albumArt162x162Url, item->shortcut);
}
inline void *album_by_name(const LiteAlbumMetadata *item) {
  return album_record(item, item->name);
}
inline void *album_by_display_name(const LiteAlbumMetadata *item) {
  return album_record(item, item->displayName);
}
inline void *genre_by_name(const LiteGenreMetadata *item) {
  return tunelark_direct_genre_metadata_new(item->genreId, item->name);
}

}  // namespace tunelark::client
