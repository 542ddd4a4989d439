// The library operations: the member's library lists, its changes, ratings, recommendations
// and the stations' next tracks.
#include <algorithm>
#include <ctime>

#include "soap/library/library.h"
#include "tools/demo/answer.h"

namespace tunelark::demo {

namespace {

namespace lib = soap::library;
using lib::unit;
using Rating = TunelarkDirectLibrary2__Rating;

// Adds `item` to `items` unless it is there already.
template <class Item>
void add_once(std::vector<const Item *> &items, const Item *item) {
  // Skips null, so a failed catalogue lookup can be passed straight in. Items are compared by
  // address, not by id.
  if (item != nullptr && std::find(items.begin(), items.end(), item) == items.end()) {
    items.push_back(item);
  }
}

// What the library holds, whole: its own tracks and albums, each album's tracks and each track's
// album, and the artists and genres of them all.
struct Holdings {
  // These pointers are borrowed from the catalogue; Holdings owns none of the items.
  std::vector<const Track *> tracks;
  std::vector<const Album *> albums;
  std::vector<const Artist *> artists;
  std::vector<const Genre *> genres;
};

// Works on one copy of the library's lists, so a change made meanwhile by another thread cannot
// mix two states. With track A1 of album A and the whole album B (B1, B2) in the library, it
// yields tracks A1, B1, B2 and albums A, B.
Holdings holdings(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const LibraryItems items = call.demo.library.items();
  Holdings h;
  // A track brings in its album but not that album's other tracks.
  for (const Track *track : items_of<Track>(c, items.tracks)) {
    add_once(h.tracks, track);
    add_once(h.albums, c.album(track->album));
  }
  // A track held both by itself and through its album is listed once, at its first place.
  for (const Album *album : items_of<Album>(c, items.albums)) {
    add_once(h.albums, album);
    for (const Track *track : items_of<Track>(c, album->tracks)) {
      add_once(h.tracks, track);
    }
  }
  // Runs last because h.albums is complete only after both loops above. Artists and genres are
  // reached through the albums alone, and each album's artist must be in the catalogue, as it is
  // used without a test.
  for (const Album *album : h.albums) {
    const Artist *artist = c.artist(album->artist);
    add_once(h.artists, artist);
    add_once(h.genres, c.genre(artist->genre));
  }
  return h;
}

// The id parameter of the change operations, by kind.
const char *id_parameter(LibraryKind kind) {
  switch (kind) {
    case LibraryKind::Track:
      return "trackId";
    case LibraryKind::Album:
      return "albumId";
    case LibraryKind::Station:
      return "stationId";
    case LibraryKind::Playlist:
      return "playlistId";
  }
  // Reached only by a value outside the four enumerators.
  return "";
}

// A change of the library: the changed id and the time of the change. A member playlist made
// from a catalogue playlist is the catalogue playlist itself in the demo's library.
template <class Result, LibraryKind kind, bool add>
std::string change_reply(const Call &call) {
  // The kind and the direction are template arguments, so each instance is a plain function that
  // kAnswers can name directly.
  const std::string id = call.text(id_parameter(kind));
  // The library is changed and saved before the reply is built. An empty string comes back when
  // the catalogue does not hold the id; adding an item twice gets a normal reply both times.
  if (!call.demo.library.change(kind, id, add)) {
    return {};
  }
  // The result and its texts come from storage, which therefore stays in scope until reply() has
  // returned.
  Storage storage;
  auto *result = storage.record<Result>();
  result->ids = storage.array<ArrayOf_xsd__string>(std::vector<char *>{storage.text(id)});
  // The time of this reply, taken afresh; the library keeps no time of its changes.
  result->libraryLastDateModified = storage.value(std::time(nullptr));
  return reply(call, result);
}

// Shared by reading and setting a rating. The caller passes the value, so a set is answered with
// what was asked, even if another thread has changed the rating since. The time is that of the
// answer, not of the rating.
std::string rating_answer(const Call &call, const std::string &id, int value) {
  Storage storage;
  auto *rating = storage.record<Rating>();
  rating->id = storage.text(id);
  rating->logOn = storage.text(call.demo.member.logon);
  rating->type = storage.text("track");
  rating->time = storage.value(std::time(nullptr));
  rating->value = value;
  return reply(call, rating);
}

// The parameter's name is an argument because the two reading operations name the track
// differently, "id" and "trackId".
std::string get_rating(const Call &call, const char *parameter) {
  const std::string id = call.text(parameter);
  // Library::rating gives 0 both for an unrated and for an unknown track, so the unknown one is
  // sorted out here and gets an empty string.
  if (call.demo.catalogue.track(id) == nullptr) {
    return {};
  }
  return rating_answer(call, id, call.demo.library.rating(id));
}

std::string next_track(const Call &call) {
  const Catalogue &c = call.demo.catalogue;
  const Station *station = c.station(call.text("stationId"));
  // More than a lookup: each successful call moves the station on by one track. The result is null
  // for an unknown station and for one whose artists have no tracks.
  const Track *track = station != nullptr ? call.demo.sessions.next_track(c, *station) : nullptr;
  if (track == nullptr) {
    return {};
  }
  Storage storage;
  return reply(call, lite_track(storage, c, *track));
}

// Both macros expand to expressions on a variable named call, so they work only inside a handler
// that has one. They are undefined again after the table.
#define TL_C (call.demo.catalogue)
// Each use takes the library's lock and copies all four lists.
#define TL_ITEMS (call.demo.library.items())

// Ties each operation to the function that builds its reply. The rows using holdings() work it out
// anew for each request, so a change shows in the next answer; an album can be listed because of a
// single track in the library. The rows for one album or one artist compare ids exactly, while the
// genre row asks the catalogue's within(). Stations and playlists come straight from the stored
// lists, as holdings() does not gather them.
const Answer kAnswers[] = {
    {&unit, lib::kGetAllTracksInLibrary, TL_DEMO_LIST(LiteTrackMetadataList, tracks, holdings(call).tracks)},
    {&unit, lib::kGetAllAlbumsInLibrary, TL_DEMO_LIST(LiteAlbumMetadataList, albums, holdings(call).albums)},
    {&unit, lib::kGetAllArtistsInLibrary, TL_DEMO_LIST(LiteArtistMetadataList, artists, holdings(call).artists)},
    {&unit, lib::kGetAllGenresInLibrary,
     TL_DEMO_LIST(TunelarkDirectLibrary3__LiteGenreMetadataList, genres, holdings(call).genres)},
    {&unit, lib::kGetAllTracksForAlbumInLibrary,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks,
                  where(holdings(call).tracks, [&](const Track *t) { return t->album == call.text("albumId"); }))},
    {&unit, lib::kGetAllAlbumsForArtistInLibrary,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums,
                  where(holdings(call).albums, [&](const Album *a) { return a->artist == call.text("artistId"); }))},
    {&unit, lib::kGetAllArtistsForGenreInLibrary,
     TL_DEMO_LIST(
         LiteArtistMetadataList, artists,
         where(holdings(call).artists, [&](const Artist *a) { return TL_C.within(a->genre, call.text("genreId")); }))},
    {&unit, lib::kGetAllStationsInLibrary,
     TL_DEMO_LIST(LiteStationMetadataList, stations, items_of<Station>(TL_C, TL_ITEMS.stations))},
    {&unit, lib::kGetPlaylistsInLibrary,
     TL_DEMO_LIST(LitePlaylistMetadataList, playlists, items_of<Playlist>(TL_C, TL_ITEMS.playlists))},
    {&unit, lib::kGetMemberListeningHistory,
     TL_DEMO_LIST(LiteTrackMetadataList, tracks, items_of<Track>(TL_C, call.demo.library.history()))},
    {&unit, lib::kGetAlbumsForYou,
     TL_DEMO_LIST(LiteAlbumMetadataList, albums, items_of<Album>(TL_C, TL_C.lists().albums_for_you))},
    {&unit, lib::kGetInstantPlaylist,
     [](const Call &call) {
       // The list comes from the catalogue, so the member's changes do not affect it.
       return array_reply<ArrayOf<LiteTrackMetadata>>(call, items_of<Track>(TL_C, TL_C.lists().instant_playlist));
     }},
    {&unit, lib::kGetNextTrack, next_track},
    {&unit, lib::kGetRating, [](const Call &call) { return get_rating(call, "id"); }},
    {&unit, lib::kGetRatingForTrack, [](const Call &call) { return get_rating(call, "trackId"); }},
    {&unit, lib::kSetRatingForTrack,
     [](const Call &call) -> std::string {
       const std::string id = call.text("trackId");
       const int value = call.number("rating");
       // set_rating refuses an unknown track or a value outside 0 to 5, and the answer is then
       // empty. A rating of 0 clears the entry and is answered as 0.
       return call.demo.library.set_rating(id, value) ? rating_answer(call, id, value) : std::string();
     }},
    {&unit, lib::kAddTrackToLibrary,
     change_reply<TunelarkDirectLibrary2__TracksChangedLibraryModificationResult, LibraryKind::Track, true>},
    {&unit, lib::kRemoveTrackFromLibrary,
     change_reply<TunelarkDirectLibrary2__TracksChangedLibraryModificationResult, LibraryKind::Track, false>},
    {&unit, lib::kAddAlbumToLibrary,
     change_reply<TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult, LibraryKind::Album, true>},
    {&unit, lib::kRemoveAlbumFromLibrary,
     change_reply<TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult, LibraryKind::Album, false>},
    {&unit, lib::kAddStationToLibrary,
     change_reply<TunelarkDirectLibrary2__StationsChangedLibraryModificationResult, LibraryKind::Station, true>},
    {&unit, lib::kRemoveStationFromLibrary,
     change_reply<TunelarkDirectLibrary2__StationsChangedLibraryModificationResult, LibraryKind::Station, false>},
    {&unit, lib::kCreateMemberPlaylistFromPlaylist,
     change_reply<TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult, LibraryKind::Playlist, true>},
    {&unit, lib::kRemovePlaylistFromLibrary,
     change_reply<TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult, LibraryKind::Playlist, false>},
};

#undef TL_C
#undef TL_ITEMS

}  // namespace

// The span views a static table, so it stays valid while the program runs.
std::span<const Answer> library_answers() {
  return kAnswers;
}

}  // namespace tunelark::demo
