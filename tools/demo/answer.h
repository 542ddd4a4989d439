// What the demo's answers are made of: the request being answered, the records that a response
// points at, the catalogue's rows as wire records and the one writer of every list answer.
// Internal to the demo service.
#pragma once

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "soap/common/call.h"
#include "soap/common/catalogue_records.h"
#include "tests/support/memory/server_message.h"
#include "tools/demo/catalogue.h"
#include "tools/demo/library.h"
#include "tools/demo/media.h"
#include "tools/demo/member.h"

namespace tunelark::demo {

// Everything the answers read and change. The catalogue and the member are constant; the
// library and the sessions guard themselves.
struct Demo {
  const Member &member;
  const Catalogue &catalogue;
  Library &library;
  const Media &media;
  Sessions &sessions;
  std::string base_url;  // "https://localhost:<port>"
};

// One request being answered.
struct Call {
  Demo &demo;
  const soap::Unit &unit;
  int op;
  const void *parameters;  // the request record

  // The text parameter `name`; empty when the operation has none or it was absent.
  std::string text(const char *name) const;
  // The int parameter `name`; `fallback` when the operation has none.
  int number(const char *name, int fallback = 0) const;
  // The texts of the first text-array parameter (a search's words); empty when absent.
  std::vector<std::string> words() const;
};

// Texts and records that a response points at, living as long as the answer is being written.
class Storage {
 public:
  char *text(std::string value) { return texts_.emplace_back(std::move(value)).data(); }
  // A value-initialised record: every pointer null.
  template <class T>
  T *record() {
    auto made = std::make_shared<T>();
    records_.push_back(made);
    return made.get();
  }
  template <class T>
  T *value(T v) {
    T *made = record<T>();
    *made = v;
    return made;
  }
  // An array record (item pointers and a count) of `items`.
  template <class Array, class Item>
  Array *array(std::vector<Item *> items) {
    auto kept = std::make_shared<std::vector<Item *>>(std::move(items));
    records_.push_back(kept);
    Array *made = record<Array>();
    made->__ptr = kept->data();
    made->__size = static_cast<int>(kept->size());
    return made;
  }

 private:
  std::deque<std::string> texts_;
  std::vector<std::shared_ptr<void>> records_;
};

// Writes a message for `result`: a record or array result (the response record is one pointer
// to it), or a value result (text, number, boolean, bytes) held at `result`. Empty on failure.
template <class T>
std::string reply(const Call &call, T *result) {
  return test::server_response(call.unit, call.op, &result);
}
template <class T>
std::string reply_value(const Call &call, const T &value) {
  return test::server_response(call.unit, call.op, &value);
}

// The catalogue's items as wire records.
LiteTrackMetadata *lite_track(Storage &storage, const Catalogue &catalogue, const Track &track);
LiteAlbumMetadata *lite_album(Storage &storage, const Demo &demo, const Album &album);
LiteArtistMetadata *lite_artist(Storage &storage, const Artist &artist);
LiteGenreMetadata *lite_genre(Storage &storage, const Catalogue &catalogue, const Genre &genre);
LiteStationMetadata *lite_station(Storage &storage, const Station &station);
LitePlaylistMetadata *lite_playlist(Storage &storage, const Playlist &playlist);
// The address of an album's art or an artist's picture (see images.h).
std::string image_url(const Demo &demo, const char *kind, const std::string &id);

// The items of `items` that `keep` accepts, in order.
template <class Item, class Keep>
std::vector<const Item *> where(const std::vector<const Item *> &items, Keep keep) {
  std::vector<const Item *> kept;
  std::copy_if(items.begin(), items.end(), std::back_inserter(kept), keep);
  return kept;
}

// The catalogue's items of one kind by id; unknown ids are left out.
template <class Item>
std::vector<const Item *> items_of(const Catalogue &catalogue, const std::vector<std::string> &ids);

// The rows start..end of `items`, counted from 1 with both ends included (a start below 1 reads
// as 1); the whole list for an operation without both (a search sends a start and a count,
// and the demo's lists are shorter than any page).
template <class Item>
std::vector<const Item *> range_of(const Call &call, const std::vector<const Item *> &items);

// Builds a record of one item, by the list's item type.
LiteTrackMetadata *make_row(Storage &storage, const Demo &demo, const Track &item);
LiteAlbumMetadata *make_row(Storage &storage, const Demo &demo, const Album &item);
LiteArtistMetadata *make_row(Storage &storage, const Demo &demo, const Artist &item);
LiteGenreMetadata *make_row(Storage &storage, const Demo &demo, const Genre &item);
LiteStationMetadata *make_row(Storage &storage, const Demo &demo, const Station &item);
LitePlaylistMetadata *make_row(Storage &storage, const Demo &demo, const Playlist &item);

// The default record maker of the list answers.
inline constexpr auto kRowOf = [](Storage &storage, const Demo &demo, const auto &item) {
  return make_row(storage, demo, item);
};

// A paged list answer (List: one of the Sublist-led records, `items` its item array) holding
// the requested range of `rows`, with the whole list's size; `make` makes each item's record.
template <class List, class Array, class Item, class Make = decltype(kRowOf)>
std::string list_reply(const Call &call, Array *List::*items, const std::vector<const Item *> &rows,
                       Make make = kRowOf) {
  Storage storage;
  const std::vector<const Item *> range = range_of(call, rows);
  using Row = std::remove_pointer_t<decltype(make(storage, call.demo, *rows.front()))>;
  std::vector<Row *> made;
  for (const Item *row : range) {
    made.push_back(make(storage, call.demo, *row));
  }
  List *list = storage.record<List>();
  list->fullArraySize = static_cast<int>(rows.size());
  list->rangeSize = static_cast<int>(range.size());
  list->rangeStart = call.number("start", 1);
  list->*items = storage.array<Array>(std::move(made));
  return reply(call, list);
}

// A table row's writer of a list answer: `rows` is an expression of `call`.
#define TL_DEMO_LIST(List, member, rows) [](const Call &call) { return list_reply(call, &List::member, rows); }

// A bare array answer of `rows`.
template <class Array, class Item>
std::string array_reply(const Call &call, const std::vector<const Item *> &rows) {
  Storage storage;
  using Row = std::remove_pointer_t<decltype(make_row(storage, call.demo, *rows.front()))>;
  std::vector<Row *> made;
  for (const Item *row : rows) {
    made.push_back(make_row(storage, call.demo, *row));
  }
  return reply(call, storage.array<Array>(std::move(made)));
}

// Writes the response message of a call; empty for an unknown item (a fault).
using Writer = std::string (*)(const Call &call);

// One operation the demo answers.
struct Answer {
  const soap::Unit *unit;
  int op;
  Writer write;
};

// The answers of each part, each in its own file.
std::span<const Answer> catalogue_answers();
std::span<const Answer> library_answers();
std::span<const Answer> playback_answers();

}  // namespace tunelark::demo
