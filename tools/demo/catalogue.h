// The demo's catalogue, read at start from a key file (see docs/demo.md for its groups).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tunelark::demo {

struct Genre {
  std::string id;
  std::string name;
  std::string parent;  // empty for the root genre
};

struct Artist {
  std::string id;
  std::string name;
  std::string genre;
  std::string bio;
  std::string shortcut;                     // the artist's page below the web site's address
  std::vector<std::string> influences;      // artist ids
  std::vector<std::string> contemporaries;  // artist ids
};

struct Album {
  std::string id;
  std::string name;
  std::string artist;
  std::string label;
  std::string review;
  std::string reviewer;
  std::string shortcut;
  int year = 0;
  std::vector<std::string> tracks;  // track ids, in order
  int type = 0;  // 0 main release, 1 single or EP, 2 compilation, 3 other
};

// Every track lasts as long as the demo's tones.
inline constexpr int kTrackSeconds = 20;

// Tracks are listed by their albums: "Tra<album id>-<n>", n from 1.
struct Track {
  std::string id;
  std::string name;
  std::string album;
  int index = 0;  // from 1 within its album
  int seconds = kTrackSeconds;
};

// A radio station plays its artists' tracks in turn. Every artist has one ("st-<artist id>").
struct Station {
  std::string id;
  std::string name;
  std::vector<std::string> artists;
};

struct Playlist {
  std::string id;
  std::string name;
  std::vector<std::string> categories;  // "top", "featured", "dynamic" or a category's name
  std::vector<std::string> tracks;
};

// The ranked and picked lists of the [lists] group, and what the member starts with ([member]).
struct Lists {
  std::vector<std::string> top_albums, top_artists, top_tracks, staff_picks, new_releases, exclusives, top_stations,
      albums_for_you, instant_playlist;
};
struct LibraryStart {
  std::vector<std::string> tracks, albums, stations, playlists;
};

// Read-only once loaded, so any thread may read it.
class Catalogue {
 public:
  // Throws std::runtime_error naming the file and the fault when it cannot be read, an item
  // lacks its name, or names an item the file does not hold, or there is not exactly one root
  // genre.
  static Catalogue load(const std::filesystem::path &file);

  const Genre &root() const { return genres_.at(root_); }
  // Null for an unknown id.
  const Genre *genre(const std::string &id) const;
  const Artist *artist(const std::string &id) const;
  const Album *album(const std::string &id) const;
  const Track *track(const std::string &id) const;
  const Station *station(const std::string &id) const;
  const Playlist *playlist(const std::string &id) const;

  // The genres whose parent is `id`, in the file's order.
  std::vector<const Genre *> children(const std::string &id) const;
  // Whether genre `id` is `ancestor` or lies below it.
  bool within(const std::string &id, const std::string &ancestor) const;

  // Everything in the file's order.
  const std::vector<const Artist *> &artists() const { return artist_order_; }
  const std::vector<const Album *> &albums() const { return album_order_; }
  const std::vector<const Track *> &tracks() const { return track_order_; }
  const std::vector<const Playlist *> &playlists() const { return playlist_order_; }

  const Lists &lists() const { return lists_; }
  const LibraryStart &library_start() const { return library_start_; }

 private:
  std::map<std::string, Genre> genres_;
  std::vector<std::string> genre_order_;
  std::string root_;
  std::map<std::string, Artist> artists_;
  std::map<std::string, Album> albums_;
  std::map<std::string, Track> tracks_;
  std::map<std::string, Station> stations_;
  std::map<std::string, Playlist> playlists_;
  std::vector<const Artist *> artist_order_;
  std::vector<const Album *> album_order_;
  std::vector<const Track *> track_order_;
  std::vector<const Playlist *> playlist_order_;
  Lists lists_;
  LibraryStart library_start_;
};

}  // namespace tunelark::demo
