// The catalogue's items as wire records, and the request's parameters by name.
#include <algorithm>
#include <cstring>

#include "tools/demo/answer.h"

namespace tunelark::demo {

namespace {

// The parameter row `name` of the call's operation; null when it has none.
const soap::Field *parameter(const Call &call, const char *name, soap::Kind kind) {
  // The kind must match as well as the name, because the callers cast the storage to the C type of
  // that kind; a parameter of the right name but another kind counts as absent.
  for (const soap::Field &field : call.unit.operations[call.op].params) {
    if (field.kind == kind && std::strcmp(field.name, name) == 0) {
      return &field;
    }
  }
  return nullptr;
}

// Offsets count bytes from the start of the request struct, hence the char pointer.
const char *at(const Call &call, const soap::Field &field) {
  return static_cast<const char *>(call.parameters) + field.offset;
}

}  // namespace

// The struct holds a char pointer at the offset, so the address is read as a pointer to one. A
// parameter the operation lacks and a null text both give an empty string; callers cannot tell
// them apart.
std::string Call::text(const char *name) const {
  const soap::Field *field = parameter(*this, name, soap::Kind::String);
  const char *value = field != nullptr ? *reinterpret_cast<char *const *>(at(*this, *field)) : nullptr;
  return value != nullptr ? value : "";
}

// The fallback stands in only when the operation has no such Int parameter; a zero in the request
// comes back as zero.
int Call::number(const char *name, int fallback) const {
  const soap::Field *field = parameter(*this, name, soap::Kind::Int);
  return field != nullptr ? *reinterpret_cast<const int *>(at(*this, *field)) : fallback;
}

// Collects the strings of the operation's first array parameter and ignores later ones. The cast
// takes that array to hold strings, which the kind alone does not tell. A null array gives an
// empty result, and null entries are skipped, so positions may shift.
std::vector<std::string> Call::words() const {
  std::vector<std::string> words;
  for (const soap::Field &field : unit.operations[op].params) {
    if (field.kind != soap::Kind::Array) {
      continue;
    }
    const auto *array = *reinterpret_cast<ArrayOf_xsd__string *const *>(at(*this, field));
    for (int i = 0; array != nullptr && array->__ptr != nullptr && i < array->__size; ++i) {
      if (array->__ptr[i] != nullptr) {
        words.emplace_back(array->__ptr[i]);
      }
    }
    break;
  }
  return words;
}

std::string image_url(const Demo &demo, const char *kind, const std::string &id) {
  return demo.base_url + "/images/" + kind + "/" + id + ".png";
}

// The track's album and that album's artist must both be in the catalogue, as the lookups are
// dereferenced at once. The genre comes from the artist.
LiteTrackMetadata *lite_track(Storage &storage, const Catalogue &catalogue, const Track &track) {
  const Album &album = *catalogue.album(track.album);
  const Artist &artist = *catalogue.artist(album.artist);
  auto *row = storage.record<LiteTrackMetadata>();
  row->trackId = storage.text(track.id);
  row->name = storage.text(track.name);
  row->albumId = storage.text(album.id);
  row->artistId = storage.text(artist.id);
  row->genreId = storage.text(artist.genre);
  row->displayAlbumName = storage.text(album.name);
  row->displayArtistName = storage.text(artist.name);
  row->playbackSeconds = storage.value(track.seconds);
  row->trackIndex = storage.value(track.index);
  row->discIndex = storage.value(1);
  return row;
}

LiteAlbumMetadata *lite_album(Storage &storage, const Demo &demo, const Album &album) {
  const Artist &artist = *demo.catalogue.artist(album.artist);
  auto *row = storage.record<LiteAlbumMetadata>();
  row->albumId = storage.text(album.id);
  // One stored string serves both name fields.
  row->name = row->displayName = storage.text(album.name);
  row->albumArt162x162Url = storage.text(image_url(demo, "album", album.id));
  row->albumType = storage.value(album.type);
  row->primaryArtistDisplayName = storage.text(artist.name);
  row->primaryArtistId = storage.text(artist.id);
  row->releaseYear = storage.value(album.year);
  row->shortcut = storage.text(album.shortcut);
  return row;
}

LiteArtistMetadata *lite_artist(Storage &storage, const Artist &artist) {
  auto *row = storage.record<LiteArtistMetadata>();
  row->artistId = storage.text(artist.id);
  row->name = storage.text(artist.name);
  row->shortcut = storage.text(artist.shortcut);
  return row;
}

LiteGenreMetadata *lite_genre(Storage &storage, const Catalogue &catalogue, const Genre &genre) {
  auto *row = storage.record<LiteGenreMetadata>();
  row->genreId = storage.text(genre.id);
  row->name = row->displayName = storage.text(genre.name);
  row->subGenreCount = static_cast<int>(catalogue.children(genre.id).size());
  return row;
}

LiteStationMetadata *lite_station(Storage &storage, const Station &station) {
  auto *row = storage.record<LiteStationMetadata>();
  row->stationId = storage.text(station.id);
  row->name = storage.text(station.name);
  // A station with exactly one artist is an "artist" station; with two, or none, it is
  // "programmed".
  row->type = storage.text(station.artists.size() == 1 ? "artist" : "programmed");
  row->freeStation = 1;
  return row;
}

LitePlaylistMetadata *lite_playlist(Storage &storage, const Playlist &playlist) {
  auto *row = storage.record<LitePlaylistMetadata>();
  row->playlistId = storage.text(playlist.id);
  row->name = storage.text(playlist.name);
  row->type = storage.text("editorial");
  return row;
}

// These overloads give each item type the same call, so generic code can build a row from the
// item's type alone. The ones that need no demo data still take the parameter to keep the
// signature alike.
LiteTrackMetadata *make_row(Storage &storage, const Demo &demo, const Track &item) {
  return lite_track(storage, demo.catalogue, item);
}
LiteAlbumMetadata *make_row(Storage &storage, const Demo &demo, const Album &item) {
  return lite_album(storage, demo, item);
}
LiteArtistMetadata *make_row(Storage &storage, const Demo &, const Artist &item) {
  return lite_artist(storage, item);
}
LiteGenreMetadata *make_row(Storage &storage, const Demo &demo, const Genre &item) {
  return lite_genre(storage, demo.catalogue, item);
}
LiteStationMetadata *make_row(Storage &storage, const Demo &, const Station &item) {
  return lite_station(storage, item);
}
LitePlaylistMetadata *make_row(Storage &storage, const Demo &, const Playlist &item) {
  return lite_playlist(storage, item);
}

namespace {

// The unnamed last parameter is never read: its pointer type alone selects the overload, since the
// id is a string for every item type.
const Track *lookup(const Catalogue &c, const std::string &id, const Track *) {
  return c.track(id);
}
const Album *lookup(const Catalogue &c, const std::string &id, const Album *) {
  return c.album(id);
}
const Artist *lookup(const Catalogue &c, const std::string &id, const Artist *) {
  return c.artist(id);
}
const Genre *lookup(const Catalogue &c, const std::string &id, const Genre *) {
  return c.genre(id);
}
const Station *lookup(const Catalogue &c, const std::string &id, const Station *) {
  return c.station(id);
}
const Playlist *lookup(const Catalogue &c, const std::string &id, const Playlist *) {
  return c.playlist(id);
}

}  // namespace

// Keeps the order of the ids and repeats an item whose id is repeated. Ids the catalogue does not
// know are dropped, so the result can be shorter than the list. The pointers are the catalogue's
// own, so they last no longer than its items do.
template <class Item>
std::vector<const Item *> items_of(const Catalogue &catalogue, const std::vector<std::string> &ids) {
  std::vector<const Item *> items;
  for (const std::string &id : ids) {
    if (const Item *item = lookup(catalogue, id, static_cast<const Item *>(nullptr))) {
      items.push_back(item);
    }
  }
  return items;
}

// Cuts a list to the request's "start" and "end", which count from one and include both ends. With
// ten items, start 3 and end 5 give first 2 and last 5, so the items at indexes 2, 3 and 4 are
// returned.
template <class Item>
std::vector<const Item *> range_of(const Call &call, const std::vector<const Item *> &items) {
  constexpr int kNoRange = -1;
  const int start = call.number("start", kNoRange), end = call.number("end", kNoRange);
  // An operation without both parameters gets the whole list, and so does a request that sends -1
  // for either.
  if (start == kNoRange || end == kNoRange) {
    return items;
  }
  // A start of zero or below is read as 1, and an end past the list is cut to its size.
  const long first = std::max(start, 1) - 1;
  const long last = std::min(static_cast<long>(end), static_cast<long>(items.size()));
  // Covers an empty list, an end before the start and a start past the list: start 11 of ten items
  // gives first 10 and last 10. Without this check the iterator pair below could run backwards.
  if (first >= last) {
    return {};
  }
  return {items.begin() + first, items.begin() + last};
}

// The template bodies live in this source file, so other files can link only to the instantiations
// listed here. A new item type needs a lookup overload above and a line below.
#define TL_ITEM(Item)                                                                                     \
  template std::vector<const Item *> items_of<Item>(const Catalogue &, const std::vector<std::string> &); \
  template std::vector<const Item *> range_of<Item>(const Call &, const std::vector<const Item *> &);
TL_ITEM(Track)
TL_ITEM(Album)
TL_ITEM(Artist)
TL_ITEM(Genre)
TL_ITEM(Station)
TL_ITEM(Playlist)
#undef TL_ITEM

}  // namespace tunelark::demo
