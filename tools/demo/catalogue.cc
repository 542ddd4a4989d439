/*
 * Loads the demo's catalogue from a key file, checks it and answers lookups by id. Loading first
 * fills one map per kind of item, then checks the names and references, and last goes through the
 * groups again to note the file's order. The checks wait until all groups are read, so a group may
 * name one that comes later. A failed check throws a std::runtime_error that starts with the path.
 * Lookups return pointers into the maps, null for an unknown id.
 */
#include "tools/demo/catalogue.h"

#include "tools/demo/key_file.h"

#include <glib.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace tunelark::demo {

namespace {

int number_of(GKeyFile *file, const char *group, const char *key) {
  // With no error asked for, a key that is absent or not a number reads as 0. An album without a
  // type therefore gets type 0, which the range check in load() accepts.
  return g_key_file_get_integer(file, group, key, nullptr);
}

template <class T>
const T *find_in(const std::map<std::string, T> &items, const std::string &id) {
  const auto found = items.find(id);
  return found != items.end() ? &found->second : nullptr;
}

// Ids made up during loading: the second track of album "A1" becomes "TraA1-2", and artist "x"
// gets the station "st-x".
constexpr std::string_view kTrackPrefix = "Tra";
constexpr std::string_view kArtistStationPrefix = "st-";

}  // namespace

Catalogue Catalogue::load(const std::filesystem::path &path) {
  // Owns the key file until load() returns or throws; the readers below use the raw pointer.
  const KeyFile owner = load_key_file(path.string());
  GKeyFile *file = owner.get();
  const auto fail = [&](const std::string &what) { throw std::runtime_error(path.string() + ": " + what); };
  Catalogue c;

  // One reader per kind of group "<kind> <id>"; each gets the group's name and the id.
  using Reader = std::function<void(const char *group, const std::string &id)>;
  // The space at the end is part of each prefix, and no prefix begins another, so at most one
  // reader takes a group. Groups that match none, such as "lists" and "member", are passed over
  // here.
  const std::pair<std::string_view, Reader> readers[] = {
      {"genre ",
       [&](const char *group, const std::string &id) {
         c.genres_[id] = {id, text_of(file, group, "name"), text_of(file, group, "parent")};
         // The map sorts by id, so the file's order has to be kept apart for children().
         c.genre_order_.push_back(id);
       }},
      {"artist ",
       [&](const char *group, const std::string &id) {
         c.artists_[id] = {
             id, text_of(file, group, "name"),       text_of(file, group, "genre"),         text_of(file, group, "bio"),
             id, list_of(file, group, "influences"), list_of(file, group, "contemporaries")};
         const std::string station = std::string(kArtistStationPrefix) + id;
         // Each artist brings a station of its own, with that artist as its only entry. The name
         // is read back from the record stored just above.
         c.stations_[station] = {station, c.artists_[id].name + " Radio", {id}};
       }},
      {"album ",
       [&](const char *group, const std::string &id) {
         // The reference stays good while the tracks are added, because inserting into a std::map
         // does not move its elements.
         Album &album = c.albums_[id];
         album = {id,
                  text_of(file, group, "name"),
                  text_of(file, group, "artist"),
                  text_of(file, group, "label"),
                  text_of(file, group, "review"),
                  text_of(file, group, "reviewer"),
                  id,
                  number_of(file, group, "year"),
                  {},
                  number_of(file, group, "type")};
         int index = 0;
         for (const std::string &name : list_of(file, group, "tracks")) {
           // The index goes up before use, so track numbers start at 1, and the record below
           // stores the same number as the id.
           const std::string track = std::string(kTrackPrefix) + id + "-" + std::to_string(++index);
           c.tracks_[track] = {track, name, id, index};
           album.tracks.push_back(track);
         }
       }},
      {"station ",
       [&](const char *group, const std::string &id) {
         c.stations_[id] = {id, text_of(file, group, "name"), list_of(file, group, "artists")};
       }},
      {"playlist ",
       [&](const char *group, const std::string &id) {
         c.playlists_[id] = {id, text_of(file, group, "name"), list_of(file, group, "categories"),
                             list_of(file, group, "tracks")};
       }},
  };
  gchar **groups = g_key_file_get_groups(file, nullptr);
  for (gchar **group = groups; *group != nullptr; ++group) {
    const std::string_view name(*group);
    for (const auto &[prefix, read] : readers) {
      // A name shorter than the prefix is simply compared whole and does not match.
      if (name.substr(0, prefix.size()) == prefix) {
        const std::string id(name.substr(prefix.size()));
        if (id.empty()) {
          fail("a group without an id");
        }
        read(*group, id);
      }
    }
  }
  g_strfreev(groups);

  // Filled by position, so the order here must follow the fields of the struct. The last two lists
  // come from the "member" group, the others from "lists".
  c.lists_ = {list_of(file, "lists", "top_albums"),       list_of(file, "lists", "top_artists"),
              list_of(file, "lists", "top_tracks"),       list_of(file, "lists", "staff_picks"),
              list_of(file, "lists", "new_releases"),     list_of(file, "lists", "exclusives"),
              list_of(file, "lists", "top_stations"),     list_of(file, "member", "albums_for_you"),
              list_of(file, "member", "instant_playlist")};
  c.library_start_ = {list_of(file, "member", "tracks"), list_of(file, "member", "albums"),
                      list_of(file, "member", "stations"), list_of(file, "member", "playlists")};

  // The genre tree.
  for (const auto &[id, genre] : c.genres_) {
    if (genre.name.empty()) {
      fail("genre " + id + " has no name");
    }
    // An empty parent marks the root. Exactly one is allowed: a second fails here, and none at all
    // fails after the loop.
    if (genre.parent.empty()) {
      if (!c.root_.empty()) {
        fail("more than one root genre");
      }
      c.root_ = id;
    } else if (c.genres_.count(genre.parent) == 0) {
      fail("genre " + id + " has an unknown parent");
    }
  }
  if (c.root_.empty()) {
    fail("no root genre");
  }

  // Every name present, every reference known.
  const auto need = [&](bool known, const std::string &what) {
    if (!known) {
      fail(what);
    }
  };
  // Takes any lookup that returns a pointer, with null meaning unknown. An empty list passes.
  const auto all_known = [&](const std::vector<std::string> &ids, auto lookup, const std::string &where) {
    for (const std::string &id : ids) {
      need(lookup(id) != nullptr, where + " names an unknown item " + id);
    }
  };
  const auto is_artist = [&](const std::string &id) { return find_in(c.artists_, id); };
  const auto is_album = [&](const std::string &id) { return find_in(c.albums_, id); };
  const auto is_track = [&](const std::string &id) { return find_in(c.tracks_, id); };
  const auto is_station = [&](const std::string &id) { return find_in(c.stations_, id); };
  const auto is_playlist = [&](const std::string &id) { return find_in(c.playlists_, id); };
  for (const auto &[id, artist] : c.artists_) {
    need(!artist.name.empty(), "artist " + id + " has no name");
    need(c.genres_.count(artist.genre) != 0, "artist " + id + " has an unknown genre");
    all_known(artist.influences, is_artist, "artist " + id);
    all_known(artist.contemporaries, is_artist, "artist " + id);
  }
  for (const auto &[id, album] : c.albums_) {
    need(!album.name.empty(), "album " + id + " has no name");
    need(is_artist(album.artist) != nullptr, "album " + id + " has an unknown artist");
    need(album.type >= 0 && album.type <= 3, "album " + id + " has an unknown type");
    // The track ids need no lookup, since the album reader created the tracks along with the list.
    need(!album.tracks.empty(), "album " + id + " has no tracks");
  }
  for (const auto &[id, track] : c.tracks_) {
    need(!track.name.empty(), "track " + id + " has no name");
  }
  for (const auto &[id, station] : c.stations_) {
    need(!station.name.empty() && !station.artists.empty(), "station " + id + " has no name or artists");
    // Ids beginning with "Tra" are kept for tracks. The test looks at those three characters
    // alone, so a station called "Trance" is refused as well.
    need(id.compare(0, kTrackPrefix.size(), kTrackPrefix) != 0, "station " + id + " has a track's id");
    all_known(station.artists, is_artist, "station " + id);
  }
  for (const auto &[id, playlist] : c.playlists_) {
    need(!playlist.name.empty(), "playlist " + id + " has no name");
    all_known(playlist.tracks, is_track, "playlist " + id);
  }
  const Lists &l = c.lists_;
  const LibraryStart &m = c.library_start_;
  for (const auto *albums :
       {&l.top_albums, &l.staff_picks, &l.new_releases, &l.exclusives, &l.albums_for_you, &m.albums}) {
    all_known(*albums, is_album, "an album list");
  }
  all_known(l.top_artists, is_artist, "an artist list");
  for (const auto *tracks : {&l.top_tracks, &l.instant_playlist, &m.tracks}) {
    all_known(*tracks, is_track, "a track list");
  }
  for (const auto *stations : {&l.top_stations, &m.stations}) {
    all_known(*stations, is_station, "a station list");
  }
  all_known(c.library_start_.playlists, is_playlist, "the member's playlists");

  // The file's order, which the answers keep.
  gchar **ordered = g_key_file_get_groups(file, nullptr);
  // The maps are complete by now, so pointers to their elements can be kept. at() finds each id,
  // because the first pass stored an item for every group with one of these prefixes.
  for (gchar **group = ordered; *group != nullptr; ++group) {
    const std::string_view name(*group);
    const auto id = [&](std::string_view prefix) { return std::string(name.substr(prefix.size())); };
    if (name.starts_with("artist ")) {
      c.artist_order_.push_back(&c.artists_.at(id("artist ")));
    } else if (name.starts_with("album ")) {
      const Album *album = &c.albums_.at(id("album "));
      c.album_order_.push_back(album);
      for (const std::string &track : album->tracks) {
        // Tracks follow the order of their albums in the file, and within an album the order of
        // its own list.
        c.track_order_.push_back(&c.tracks_.at(track));
      }
    } else if (name.starts_with("playlist ")) {
      c.playlist_order_.push_back(&c.playlists_.at(id("playlist ")));
    }
  }
  g_strfreev(ordered);
  // The order lists point into the maps of c. Moving a std::map keeps its elements where they are,
  // but a copy of the catalogue would still point into the original.
  return c;
}

const Genre *Catalogue::genre(const std::string &id) const {
  return find_in(genres_, id);
}
const Artist *Catalogue::artist(const std::string &id) const {
  return find_in(artists_, id);
}
const Album *Catalogue::album(const std::string &id) const {
  return find_in(albums_, id);
}
const Track *Catalogue::track(const std::string &id) const {
  return find_in(tracks_, id);
}
const Station *Catalogue::station(const std::string &id) const {
  return find_in(stations_, id);
}
const Playlist *Catalogue::playlist(const std::string &id) const {
  return find_in(playlists_, id);
}

std::vector<const Genre *> Catalogue::children(const std::string &id) const {
  std::vector<const Genre *> rows;
  for (const std::string &child : genre_order_) {
    const Genre &genre = genres_.at(child);
    // Direct children only. An unknown id gives an empty list, and an empty id gives the root,
    // whose parent is empty.
    if (genre.parent == id) {
      rows.push_back(&genre);
    }
  }
  return rows;
}

bool Catalogue::within(const std::string &id, const std::string &ancestor) const {
  // The tree was checked at load, but a cycle between non-root genres would never end.
  const Genre *genre = this->genre(id);
  // Climbs from the genre towards the root, counting the genre as within itself. For a genre two
  // levels below the root, the third step compares the root; its empty parent then finds nothing
  // and ends the loop. A climb with more steps than there are genres must be repeating itself, so
  // the limit cuts off no real path. An unknown id gives false at once.
  for (std::size_t steps = 0; genre != nullptr && steps <= genres_.size(); ++steps) {
    if (genre->id == ancestor) {
      return true;
    }
    genre = this->genre(genre->parent);
  }
  return false;
}

}  // namespace tunelark::demo
