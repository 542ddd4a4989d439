// The sets of item kinds as one table: a row per kind with its set memberships, library action
// and icon slot.
#include "app/core/item_kind.h"

#include "app/core/icons.h"

namespace {

// Memberships are combined with OR, so each flag needs its own bit: kind 77 has 1 + 4 + 8 + 16 +
// 32 = 61. In the table, no row is both kContainer and kItem, a row with either one also has
// kService, and kStation appears only together with kItem.
enum KindFlag : unsigned {
  kService = 1u << 0,    // a node of the service
  kContainer = 1u << 1,  // a service node with children
  kItem = 1u << 2,       // a service item that can be played
  kStation = 1u << 3,    // plays track after track
  kRanked = 1u << 4,     // rows numbered "%d . %s"
  // This is wider than kItem: some containers carry it too, such as album (24) and playlist (30).
  // It therefore cannot serve to tell an item from a container.
  kPlayable = 1u << 5,   // the add button is enabled
};

// One row holds everything this code knows about a kind, so changing a kind's behaviour means
// editing its row, not the query functions.
struct KindRow {
  unsigned flags;
  // Rows with an add or remove action are also kPlayable, but the reverse does not hold: 41 and 59
  // are playable and have no action.
  LibraryAction action;
  // The marker is -1 because 0 is a real slot in the icon cache.
  int icon;  // slot in the icon cache, -1 for none
};

// The position of a row is its kind number; the trailing numbers are only comments and the
// compiler does not check them. A row inserted or removed in the middle gives the kinds after it
// their neighbour's data. Too many rows fail to compile, but missing rows at the end would be
// zero-filled, giving icon slot 0 instead of -1. A new last kind therefore needs kItemKindLast and
// a row here together.
constexpr KindRow kKinds[kItemKindLast + 1] = {
    {0, LIBRARY_ACTION_NONE, -1},  // 0 folder
    {0, LIBRARY_ACTION_NONE, -1},  // 1 image
    {0, LIBRARY_ACTION_NONE, -1},  // 2 audio
    {0, LIBRARY_ACTION_NONE, -1},  // 3 video
    {0, LIBRARY_ACTION_NONE, -1},  // 4 playlist_file
    {0, LIBRARY_ACTION_NONE, -1},  // 5 media_server
    {0, LIBRARY_ACTION_NONE, -1},  // 6 unsupported
    {kService | kContainer, LIBRARY_ACTION_NONE, 8},  // 7 service_root
    {kService | kContainer, LIBRARY_ACTION_NONE, 11},  // 8 guide
    {kService | kContainer, LIBRARY_ACTION_NONE, 13},  // 9 channels
    {kService | kContainer, LIBRARY_ACTION_NONE, 22},  // 10 search
    {kService | kContainer, LIBRARY_ACTION_NONE, 22},  // 11 new_search
    {kService | kContainer, LIBRARY_ACTION_NONE, 22},  // 12 no_results
    {kService | kContainer, LIBRARY_ACTION_NONE, 11},  // 13 genre
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 14 key_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 15 key_albums
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 16 genre_new_releases
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 17 all_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 18 artist_range
    {kService | kContainer, LIBRARY_ACTION_NONE, 15},  // 19 artist
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 20 artist_albums
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 21 exclusives
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 22 new_releases
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 23 artist_new_releases
    {kService | kContainer | kPlayable, LIBRARY_ACTION_ADD, 19},  // 24 album
    {kService | kContainer | kRanked | kPlayable, LIBRARY_ACTION_ADD, 19},  // 25 ranked_album
    {kService | kContainer, LIBRARY_ACTION_NONE, 10},  // 26 playlists
    {kService | kContainer, LIBRARY_ACTION_NONE, 10},  // 27 top_playlists
    {kService | kContainer, LIBRARY_ACTION_NONE, 10},  // 28 featured_playlists
    {kService | kContainer, LIBRARY_ACTION_NONE, 10},  // 29 dynamic_playlists
    {kService | kContainer | kPlayable, LIBRARY_ACTION_ADD, 10},  // 30 playlist
    {kService | kContainer, LIBRARY_ACTION_NONE, 10},  // 31 playlist_category
    {kService | kContainer | kPlayable, LIBRARY_ACTION_REMOVE, 10},  // 32 library_playlist
    {kService | kContainer | kRanked | kPlayable, LIBRARY_ACTION_ADD, 10},  // 33 ranked_playlist
    {kService | kContainer, LIBRARY_ACTION_NONE, 24},  // 34 my_service
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 35 albums_for_you
    {kService | kContainer, LIBRARY_ACTION_NONE, 21},  // 36 charts
    {kService | kContainer, LIBRARY_ACTION_NONE, 21},  // 37 genre_charts
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 16},  // 38 top_artists
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 15},  // 39 ranked_artist
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 16},  // 40 genre_top_artists
    {kService | kContainer | kRanked | kPlayable, LIBRARY_ACTION_NONE, 11},  // 41 top_tracks
    {kService | kContainer | kRanked | kPlayable, LIBRARY_ACTION_NONE, 11},  // 42 genre_top_tracks
    {kService | kContainer | kRanked | kPlayable, LIBRARY_ACTION_NONE, 11},  // 43 artist_top_tracks
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 20},  // 44 top_albums
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 20},  // 45 genre_top_albums
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 20},  // 46 artist_top_albums
    {kService | kContainer | kRanked, LIBRARY_ACTION_NONE, 13},  // 47 top_channels
    {kService | kContainer, LIBRARY_ACTION_NONE, 18},  // 48 staff_picks
    {kService | kContainer, LIBRARY_ACTION_NONE, 18},  // 49 genre_staff_picks
    {kService | kContainer, LIBRARY_ACTION_NONE, 18},  // 50 artist_staff_picks
    {kService | kContainer | kPlayable, LIBRARY_ACTION_NONE, 17},  // 51 genre_sampler
    {kService | kContainer | kPlayable, LIBRARY_ACTION_NONE, 17},  // 52 artist_sampler
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 53 similar_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 54 influencing_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 55 contemporary_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 56 following_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 57 related_projects
    {kService | kContainer, LIBRARY_ACTION_NONE, 23},  // 58 library
    {kService | kContainer | kPlayable, LIBRARY_ACTION_NONE, 11},  // 59 library_tracks
    {kService | kContainer, LIBRARY_ACTION_NONE, 16},  // 60 library_artists
    {kService | kContainer, LIBRARY_ACTION_NONE, 20},  // 61 library_albums
    {kService | kContainer, LIBRARY_ACTION_NONE, 11},  // 62 library_genres
    {kService | kContainer, LIBRARY_ACTION_NONE, 13},  // 63 library_stations
    {kService | kContainer, LIBRARY_ACTION_NONE, 11},  // 64 reserved_64
    {kService | kContainer, LIBRARY_ACTION_NONE, 15},  // 65 library_artist
    {kService | kContainer | kPlayable, LIBRARY_ACTION_REMOVE, 19},  // 66 library_album
    {kService | kContainer, LIBRARY_ACTION_NONE, 11},  // 67 library_genre
    {kService | kContainer, LIBRARY_ACTION_NONE, 10},  // 68 library_playlists
    {kService, LIBRARY_ACTION_NONE, 11},  // 69 reserved_69
    {kService | kItem | kPlayable, LIBRARY_ACTION_REMOVE, 12},  // 70 library_track
    {kService | kItem | kStation | kPlayable, LIBRARY_ACTION_REMOVE, 14},  // 71 library_station
    {kService | kItem | kPlayable, LIBRARY_ACTION_ADD, 12},  // 72 track
    {kService | kItem | kPlayable, LIBRARY_ACTION_ADD, 12},  // 73 search_track
    {kService | kItem | kPlayable, LIBRARY_ACTION_NONE, 11},  // 74 library_playlist_track
    {kService | kItem | kRanked | kPlayable, LIBRARY_ACTION_ADD, 12},  // 75 chart_track
    {kService | kItem | kStation | kPlayable, LIBRARY_ACTION_ADD, 14},  // 76 artist_station
    {kService | kItem | kStation | kRanked | kPlayable, LIBRARY_ACTION_ADD, 14},  // 77 channel
};

// The one place where a kind number becomes an index. The parameter is a plain int, so both bounds
// are tested before the table is touched; the last kind itself is valid, hence <=. Callers must
// handle the null result for other numbers.
const KindRow *row_of(int kind) {
  return kind >= 0 && kind <= kItemKindLast ? &kKinds[kind] : nullptr;
}

// An unknown kind belongs to no set, so it yields FALSE and callers need no range check of their
// own.
gboolean has(int kind, unsigned flag) {
  const KindRow *row = row_of(kind);
  // The comparison with 0 turns the masked bit into 1 or 0. For kind 77 and kStation, 61 & 8 is 8
  // and the result is TRUE; for kContainer, 61 & 2 is 0 and the result is FALSE. Returning the
  // masked value itself would give 8, which is not equal to TRUE.
  return row != nullptr && (row->flags & flag) != 0;
}

}  // namespace

// Kinds 0 to 6 have no flags, so this and the five queries below are FALSE for them.
gboolean stunelark_kind_is_service(int kind) { return has(kind, kService); }
// Not the complement of the item query: reserved kind 69 is a service node but neither container
// nor item.
gboolean stunelark_kind_is_service_container(int kind) { return has(kind, kContainer); }
gboolean stunelark_kind_is_service_item(int kind) { return has(kind, kItem); }
gboolean stunelark_kind_is_ranked(int kind) { return has(kind, kRanked); }
// TRUE for 71, 76 and 77 only. Containers that list stations, such as library_stations (63), are
// not stations themselves.
gboolean item_kind_is_station(int kind) { return has(kind, kStation); }
// Image, audio and video (1 to 3) give FALSE here, since the flag stands for the add button and
// not for whether a file can be played.
gboolean item_kind_is_playable(int kind) { return has(kind, kPlayable); }

// An unknown kind gets the same answer as a known kind without an action, so the result cannot be
// used to test whether a kind exists.
int stunelark_kind_library_action(int kind) {
  const KindRow *row = row_of(kind);
  return row != nullptr ? row->action : LIBRARY_ACTION_NONE;
}

// Returns -1 both for a kind without an icon and for an unknown one. Callers must test for it
// before using the number as a slot.
int item_kind_icon_index(int kind) {
  const KindRow *row = row_of(kind);
  return row != nullptr ? row->icon : -1;
}

// Goes from kind to slot to loaded image: album (24) has slot 19, so it returns whatever
// icons_get(19) holds. The icon still belongs to the cache, so a caller that keeps it past
// icons_unload needs its own reference. As with icons_get, main thread only.
GdkPixbuf *stunelark_kind_icon(int kind) {
  int index = item_kind_icon_index(kind);
  // NULL has two sources: the kind has no slot, or its slot is empty because the icons are not
  // loaded or the theme lacks that name. Callers must be ready for NULL even for kinds that have a
  // slot in the table.
  return index >= 0 ? icons_get(index) : nullptr;
}
