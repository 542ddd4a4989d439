// The plain records in which the client hands catalogue, library and search answers to the rest
// of the program, and TunelarkMetadataList, the list every list call returns. A record owns
// copies of its texts, so it outlives the SOAP response it was made from. Records, their texts
// and lists are GLib allocations: free them only with the free functions below.
#pragma once

#include <glib.h>

#include <cstdint>
#include <memory>

// The kind of a list and of every record in it.
enum TunelarkMetadataKind : int32_t {
  TUNELARK_METADATA_GENRE = 0,        // TunelarkGenreMetadata
  TUNELARK_METADATA_ARTIST = 1,       // TunelarkArtistMetadata
  TUNELARK_METADATA_ALBUM = 2,        // TunelarkAlbumMetadata
  TUNELARK_METADATA_TRACK = 3,        // TunelarkTrackMetadata
  TUNELARK_METADATA_PLAYLIST = 4,     // TunelarkPlaylistMetadata
  TUNELARK_METADATA_STATION = 5,      // TunelarkStationMetadata
  TUNELARK_METADATA_ALPHA_INDEX = 6,  // TunelarkAlphaIndex
  TUNELARK_METADATA_CATEGORY = 7,     // TunelarkCategory
  TUNELARK_METADATA_RATING = 8,       // TunelarkRatingMetadata
};

// Records of one kind in the service's order. NULL from a call means failure or no result; a
// list with no items is a valid, empty result.
struct TunelarkMetadataList {
  TunelarkMetadataKind kind;
  GList *items;  // owned record pointers, NULL when empty
};

struct TunelarkGenreMetadata {
  char *name;
  char *id;
};

struct TunelarkRootGenreMetadata {
  char *name;
  char *id;
  int sub_genre_count;
};

struct TunelarkArtistMetadata {
  char *name;
  char *id;
  char *shortcut;
};

struct TunelarkAlbumMetadata {
  char *name;
  char *id;
  char *art_url;   // the album's 162x162 art
  int album_type;  // the service's album type code
  char *shortcut;
};

// A track in its short form (name and id only, made by the list calls) or its full form (made
// by the single-track lookup); one layout for both.
struct TunelarkTrackMetadata {
  char *name;
  char *id;
  char *artist_name;
  char *artist_id;
  char *album_name;
  char *album_id;
  int seconds;  // playing time, 0 when unknown
  int index;    // position on the album, 0 when unknown
  char *art_url;
  char *album_shortcut;
  char *artist_shortcut;
};

struct TunelarkPlaylistMetadata {
  char *name;
  char *id;
};

struct TunelarkStationMetadata {
  char *name;
  char *id;
};

struct TunelarkRatingMetadata {
  char *name;
  char *id;
  int value;
};

// Where the entries under one letter start in an indexed list.
struct TunelarkAlphaIndex {
  char *letter;
  int start;
};

// A playlist category; it is identified by its name, so `id` is a second copy of it.
struct TunelarkCategory {
  char *name;
  char *id;
};

// Constructors: each copies the texts it keeps, as valid UTF-8 (client/service_text.h), and
// returns a new record, or NULL without allocating when a required text is absent (an empty text
// is kept). Ids come before names.
TunelarkGenreMetadata *tunelark_direct_genre_metadata_new(const char *id, const char *name);
TunelarkRootGenreMetadata *tunelark_direct_root_genre_metadata_new(const char *id, const char *name,
                                                                   int sub_genre_count);
TunelarkArtistMetadata *tunelark_direct_artist_metadata_new(const char *id, const char *name, const char *shortcut);
// Also refused without an art address.
TunelarkAlbumMetadata *tunelark_direct_album_metadata_new(const char *id, int album_type, const char *name,
                                                          const char *art_url, const char *shortcut);
TunelarkTrackMetadata *tunelark_direct_track_metadata_short_new(const char *id, const char *name);
// The full form; `seconds` and `index` may be NULL (the field stays 0).
TunelarkTrackMetadata *tunelark_direct_track_metadata_new(const char *id, const char *name, const int *seconds,
                                                          const int *index, const char *album_name,
                                                          const char *artist_name, const char *art_url,
                                                          const char *album_shortcut, const char *album_id,
                                                          const char *artist_shortcut, const char *artist_id);
TunelarkPlaylistMetadata *tunelark_direct_playlist_metadata_new(const char *id, const char *name);
TunelarkStationMetadata *tunelark_direct_station_metadata_new(const char *id, const char *name);
TunelarkRatingMetadata *tunelark_direct_rating_metadata_new(const char *id, const char *name, int value);
// Refused without a letter or without a start.
TunelarkAlphaIndex *tunelark_direct_alpha_index_new(const char *letter, const int *start);
TunelarkCategory *tunelark_direct_category_new(const char *name);

// Free functions, one per record kind; NULL does nothing.
void tunelark_direct_genre_metadata_free(TunelarkGenreMetadata *genre);
void tunelark_direct_root_genre_metadata_free(TunelarkRootGenreMetadata *genre);
void tunelark_direct_artist_metadata_free(TunelarkArtistMetadata *artist);
void tunelark_direct_album_metadata_free(TunelarkAlbumMetadata *album);
void tunelark_direct_track_metadata_free(TunelarkTrackMetadata *track);  // either form
void tunelark_direct_playlist_metadata_free(TunelarkPlaylistMetadata *playlist);
void tunelark_direct_station_metadata_free(TunelarkStationMetadata *station);
void tunelark_direct_rating_metadata_free(TunelarkRatingMetadata *rating);
void tunelark_direct_alpha_index_free(TunelarkAlphaIndex *position);
void tunelark_direct_category_free(TunelarkCategory *category);

// A new empty list of `kind`.
TunelarkMetadataList *tunelark_direct_metadata_list_new(TunelarkMetadataKind kind);

// Frees every record with the free function of the list's kind, then the list; NULL does nothing.
void tunelark_direct_metadata_list_free(TunelarkMetadataList *list);

// Diagnostic aid: writes a track record to standard output.
void tunelark_direct_track_metadata_print(const TunelarkTrackMetadata *track);

// Owns a list for C++ callers.
struct TunelarkMetadataListFree {
  void operator()(TunelarkMetadataList *list) const { tunelark_direct_metadata_list_free(list); }
};
using TunelarkMetadataListPtr = std::unique_ptr<TunelarkMetadataList, TunelarkMetadataListFree>;
