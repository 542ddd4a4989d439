// The kind of every browse node, play-queue row and current item, and the sets of kinds that
// the browse list, the play queue and the renderer ask about.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdint>

// Kinds 0 to 6 are the generic media kinds of the platform's media server; 7 to 77 are the
// service's nodes, of which 70 to 77 are items that can be played.
enum ItemKind : int32_t {
  ITEM_KIND_FOLDER = 0,
  ITEM_KIND_IMAGE = 1,
  ITEM_KIND_AUDIO = 2,
  ITEM_KIND_VIDEO = 3,
  ITEM_KIND_PLAYLIST_FILE = 4,
  ITEM_KIND_MEDIA_SERVER = 5,
  ITEM_KIND_UNSUPPORTED = 6,
  ITEM_KIND_SERVICE_ROOT = 7,
  ITEM_KIND_GUIDE = 8,
  ITEM_KIND_CHANNELS = 9,
  ITEM_KIND_SEARCH = 10,
  ITEM_KIND_NEW_SEARCH = 11,
  ITEM_KIND_NO_RESULTS = 12,
  ITEM_KIND_GENRE = 13,
  ITEM_KIND_KEY_ARTISTS = 14,
  ITEM_KIND_KEY_ALBUMS = 15,
  ITEM_KIND_GENRE_NEW_RELEASES = 16,
  ITEM_KIND_ALL_ARTISTS = 17,
  ITEM_KIND_ARTIST_RANGE = 18,
  ITEM_KIND_ARTIST = 19,
  ITEM_KIND_ARTIST_ALBUMS = 20,
  ITEM_KIND_EXCLUSIVES = 21,
  ITEM_KIND_NEW_RELEASES = 22,
  ITEM_KIND_ARTIST_NEW_RELEASES = 23,
  ITEM_KIND_ALBUM = 24,
  ITEM_KIND_RANKED_ALBUM = 25,
  ITEM_KIND_PLAYLISTS = 26,
  ITEM_KIND_TOP_PLAYLISTS = 27,
  ITEM_KIND_FEATURED_PLAYLISTS = 28,
  ITEM_KIND_DYNAMIC_PLAYLISTS = 29,
  ITEM_KIND_PLAYLIST = 30,
  ITEM_KIND_PLAYLIST_CATEGORY = 31,
  ITEM_KIND_LIBRARY_PLAYLIST = 32,
  ITEM_KIND_RANKED_PLAYLIST = 33,
  ITEM_KIND_MY_SERVICE = 34,
  ITEM_KIND_ALBUMS_FOR_YOU = 35,
  ITEM_KIND_CHARTS = 36,
  ITEM_KIND_GENRE_CHARTS = 37,
  ITEM_KIND_TOP_ARTISTS = 38,
  ITEM_KIND_RANKED_ARTIST = 39,
  ITEM_KIND_GENRE_TOP_ARTISTS = 40,
  ITEM_KIND_TOP_TRACKS = 41,
  ITEM_KIND_GENRE_TOP_TRACKS = 42,
  ITEM_KIND_ARTIST_TOP_TRACKS = 43,
  ITEM_KIND_TOP_ALBUMS = 44,
  ITEM_KIND_GENRE_TOP_ALBUMS = 45,
  ITEM_KIND_ARTIST_TOP_ALBUMS = 46,
  ITEM_KIND_TOP_CHANNELS = 47,
  ITEM_KIND_STAFF_PICKS = 48,
  ITEM_KIND_GENRE_STAFF_PICKS = 49,
  ITEM_KIND_ARTIST_STAFF_PICKS = 50,
  ITEM_KIND_GENRE_SAMPLER = 51,
  ITEM_KIND_ARTIST_SAMPLER = 52,
  ITEM_KIND_SIMILAR_ARTISTS = 53,
  ITEM_KIND_INFLUENCING_ARTISTS = 54,
  ITEM_KIND_CONTEMPORARY_ARTISTS = 55,
  ITEM_KIND_FOLLOWING_ARTISTS = 56,
  ITEM_KIND_RELATED_PROJECTS = 57,
  ITEM_KIND_LIBRARY = 58,
  ITEM_KIND_LIBRARY_TRACKS = 59,
  ITEM_KIND_LIBRARY_ARTISTS = 60,
  ITEM_KIND_LIBRARY_ALBUMS = 61,
  ITEM_KIND_LIBRARY_GENRES = 62,
  ITEM_KIND_LIBRARY_STATIONS = 63,
  ITEM_KIND_RESERVED_64 = 64,
  ITEM_KIND_LIBRARY_ARTIST = 65,
  ITEM_KIND_LIBRARY_ALBUM = 66,
  ITEM_KIND_LIBRARY_GENRE = 67,
  ITEM_KIND_LIBRARY_PLAYLISTS = 68,
  ITEM_KIND_RESERVED_69 = 69,
  ITEM_KIND_LIBRARY_TRACK = 70,
  ITEM_KIND_LIBRARY_STATION = 71,
  ITEM_KIND_TRACK = 72,
  ITEM_KIND_SEARCH_TRACK = 73,
  ITEM_KIND_LIBRARY_PLAYLIST_TRACK = 74,
  ITEM_KIND_CHART_TRACK = 75,
  ITEM_KIND_ARTIST_STATION = 76,
  ITEM_KIND_CHANNEL = 77,
  ITEM_KIND_NONE = 0x7FFFFFFF,  // what a kind variable holds before a row is read
};

// The highest kind value that names a node.
inline constexpr int kItemKindLast = ITEM_KIND_CHANNEL;

// What the library button does with an item of a kind.
enum LibraryAction : int {
  LIBRARY_ACTION_NONE = 0,
  LIBRARY_ACTION_ADD = 1,
  LIBRARY_ACTION_REMOVE = 2,
};

// The sets of kinds. Any int may be asked about: values outside 0 to 77 belong to no set.
// Every thread may call these; they read constant tables only.
gboolean stunelark_kind_is_service(int kind);            // 7 to 77
gboolean stunelark_kind_is_service_container(int kind);  // 7 to 68
gboolean stunelark_kind_is_service_item(int kind);       // 70 to 77
gboolean stunelark_kind_is_ranked(int kind);             // titles "%d . %s"
int stunelark_kind_library_action(int kind);             // a LibraryAction
gboolean item_kind_is_station(int kind);                 // 71, 76, 77
gboolean item_kind_is_playable(int kind);                // the add button is enabled

// The index of a kind's icon in the icon cache (app/core/icons.h), -1 for kinds outside 7 to 77.
int item_kind_icon_index(int kind);

// The cached icon of a service kind, not referenced for the caller; NULL for kinds outside 7 to
// 77 or when the icon is not loaded. Main thread (the icon cache is).
GdkPixbuf *stunelark_kind_icon(int kind);
