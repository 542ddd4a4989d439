/*
 * Describes the service's catalogue as constant data: for each kind of node that can be opened,
 * which fixed rows it starts with, which client call lists the rest, and which kind those rows
 * get. The child kind links the table to itself, because opening a child looks up that child's own
 * row; a kind without a row ends the path. For instance, the guide lists genres, a genre's
 * all-artists row lists ranges, a range lists artists, and an artist opens to fixed rows again.
 * The table is built at compile time and never changes, so lookups need no lock.
 */
#include "app/server/page_table.h"

#include <array>

#include "client/library.h"
#include "client/metadata.h"

namespace {

using enum PageWhen;
using enum EmptyList;
using enum PageSteps;

// The top level of the service. It has no list call, so these six rows are its whole page, and
// each of their kinds needs a row in the table below to open as a folder.
constexpr FixedRow root_rows[] = {
    {"plovan_tunelark_service_music_guide", ITEM_KIND_GUIDE},
    {"plovan_tunelark_service_search", ITEM_KIND_SEARCH},
    {"plovan_tunelark_service_playlist_root", ITEM_KIND_PLAYLISTS},
    {"plovan_tunelark_service_channel_guide", ITEM_KIND_CHANNELS},
    {"plovan_tunelark_service_library", ITEM_KIND_LIBRARY},
    {"plovan_tunelark_service_my_tunelark", ITEM_KIND_MY_SERVICE},
};
// These four come before the genres that the guide's list call returns. Their kinds are built
// differently: exclusives and staff picks page by page, new releases in one go, and charts from
// fixed rows alone.
constexpr FixedRow guide_rows[] = {
    {"plovan_tunelark_service_charts", ITEM_KIND_CHARTS},
    {"plovan_tunelark_service_new_releases", ITEM_KIND_NEW_RELEASES},
    {"plovan_tunelark_service_staff_picks", ITEM_KIND_STAFF_PICKS},
    {"plovan_tunelark_service_exclusives", ITEM_KIND_EXCLUSIVES},
};
// The channel guide makes no list call, so this single row is its page; the stations themselves
// appear one level deeper, under the top channels.
constexpr FixedRow channel_rows[] = {
    {"plovan_tunelark_service_top_channels", ITEM_KIND_TOP_CHANNELS},
};
// The row that starts a new search. Its kind has no row in the page table, so page_row gives
// nullptr for it and nothing is built below it.
constexpr FixedRow search_rows[] = {
    {"plovan_tunelark_search_new", ITEM_KIND_NEW_SEARCH},
};
// Shown for genres at every depth, since the children of a genre have the kind ITEM_KIND_GENRE
// themselves and are listed after these seven rows. Several titles are shared with the guide but
// carry a genre kind: "charts" here is ITEM_KIND_GENRE_CHARTS, which leads to the genre's charts
// and not to the overall ones. Swapping in the guide's kind would still compile and would show the
// wrong lists.
constexpr FixedRow genre_rows[] = {
    {"plovan_tunelark_service_sampler", ITEM_KIND_GENRE_SAMPLER},
    {"plovan_tunelark_service_all_artists", ITEM_KIND_ALL_ARTISTS},
    {"plovan_tunelark_service_charts", ITEM_KIND_GENRE_CHARTS},
    {"plovan_tunelark_service_key_artists", ITEM_KIND_KEY_ARTISTS},
    {"plovan_tunelark_service_key_albums", ITEM_KIND_KEY_ALBUMS},
    {"plovan_tunelark_service_staff_picks", ITEM_KIND_GENRE_STAFF_PICKS},
    {"plovan_tunelark_service_new_releases", ITEM_KIND_GENRE_NEW_RELEASES},
};
// The artist's station, when it has one, comes between the second and the third row.
constexpr FixedRow artist_rows[] = {
    {"plovan_tunelark_service_all_albums", ITEM_KIND_ARTIST_ALBUMS},
    {"plovan_tunelark_service_sampler", ITEM_KIND_ARTIST_SAMPLER},
    {"plovan_tunelark_service_top_albums", ITEM_KIND_ARTIST_TOP_ALBUMS},
    {"plovan_tunelark_service_top_tracks", ITEM_KIND_ARTIST_TOP_TRACKS},
    {"plovan_tunelark_service_staff_picks", ITEM_KIND_ARTIST_STAFF_PICKS},
    {"plovan_tunelark_service_new_releases", ITEM_KIND_ARTIST_NEW_RELEASES},
    {"plovan_tunelark_service_similar_artists", ITEM_KIND_SIMILAR_ARTISTS},
};
// The service's playlist categories follow these three. When that list comes back empty the page
// shows no banner but is marked for refresh, so the next opening asks again instead of keeping a
// page that has only the fixed rows.
constexpr FixedRow playlists_rows[] = {
    {"plovan_tunelark_top_playlists", ITEM_KIND_TOP_PLAYLISTS},
    {"plovan_tunelark_featured_playlists", ITEM_KIND_FEATURED_PLAYLISTS},
    {"plovan_tunelark_dynamic_playlists", ITEM_KIND_DYNAMIC_PLAYLISTS},
};
// A page of one fixed row without a list call; the albums are fetched when that row is opened.
constexpr FixedRow my_service_rows[] = {
    {"plovan_tunelark_service_albums_for_you", ITEM_KIND_ALBUMS_FOR_YOU},
};
// The overall charts. The three lists are paged and stay silent when empty, unlike the genre
// charts below, which show the banner.
constexpr FixedRow charts_rows[] = {
    {"plovan_tunelark_service_top_albums", ITEM_KIND_TOP_ALBUMS},
    {"plovan_tunelark_service_top_artists", ITEM_KIND_TOP_ARTISTS},
    {"plovan_tunelark_service_top_tracks", ITEM_KIND_TOP_TRACKS},
};
// Same titles as charts_rows but other kinds, whose calls are the genre variants. The rows they
// list have the same kinds in both cases: ranked albums, ranked artists and chart tracks.
constexpr FixedRow genre_charts_rows[] = {
    {"plovan_tunelark_service_top_albums", ITEM_KIND_GENRE_TOP_ALBUMS},
    {"plovan_tunelark_service_top_artists", ITEM_KIND_GENRE_TOP_ARTISTS},
    {"plovan_tunelark_service_top_tracks", ITEM_KIND_GENRE_TOP_TRACKS},
};
// Each of these four opens to a list of plain ITEM_KIND_ARTIST rows, so a similar artist can be
// opened like any other and leads to its own similar artists in turn.
constexpr FixedRow similar_rows[] = {
    {"plovan_tunelark_service_influencing_artists", ITEM_KIND_INFLUENCING_ARTISTS},
    {"plovan_tunelark_service_contemporary_artists", ITEM_KIND_CONTEMPORARY_ARTISTS},
    {"plovan_tunelark_service_following_artists", ITEM_KIND_FOLLOWING_ARTISTS},
    {"plovan_tunelark_service_related_projects", ITEM_KIND_RELATED_PROJECTS},
};
// The member's own library. Its lists give library kinds and not the catalogue's, and
// library_requests.cc relies on that: a library album is offered for removal where a catalogue
// album is offered for adding. Of these six only the playlists are paged; the others are fetched
// whole.
constexpr FixedRow library_rows[] = {
    {"plovan_tunelark_service_tracks", ITEM_KIND_LIBRARY_TRACKS},
    {"plovan_tunelark_service_my_channels", ITEM_KIND_LIBRARY_STATIONS},
    {"plovan_tunelark_service_artists", ITEM_KIND_LIBRARY_ARTISTS},
    {"plovan_tunelark_service_albums", ITEM_KIND_LIBRARY_ALBUMS},
    {"plovan_tunelark_service_genres", ITEM_KIND_LIBRARY_GENRES},
    {"plovan_tunelark_service_playlist", ITEM_KIND_LIBRARY_PLAYLISTS},
};

// For pages that consist of their list alone; walking an empty span posts nothing, so no null test
// is needed.
constexpr std::span<const FixedRow> none;
// All four members stay null, so empty() is true. For the other rows the overload of page_call
// picks the member from the function's signature: one that takes an id and a range lands in
// id_range. A client function whose signature fits none of the four shapes fails to compile here.
constexpr PageCall no_call;
// Kind of the rows of a page without list.
constexpr ItemKind no_child = ITEM_KIND_NONE;

// Key artists, key albums and a genre's new releases take no range: the service gives the whole
// list at once, so they are built once like the other lists without range.
constexpr PageRow rows[] = {
    {ITEM_KIND_SERVICE_ROOT, first_page, root_rows, no_call, no_child, silent, service_root},
    {ITEM_KIND_GUIDE, first_page, guide_rows, page_call(tunelark_direct_get_full_root_genre), ITEM_KIND_GENRE, silent,
     plain},
    {ITEM_KIND_CHANNELS, first_page, channel_rows, no_call, no_child, silent, plain},
    {ITEM_KIND_SEARCH, first_page, search_rows, no_call, no_child, silent, search},
    {ITEM_KIND_GENRE, first_page, genre_rows, page_call(tunelark_direct_get_subgenres), ITEM_KIND_GENRE, silent, plain},
    {ITEM_KIND_KEY_ARTISTS, first_page, none, page_call(tunelark_direct_get_key_artists_for_genre), ITEM_KIND_ARTIST,
     banner, plain},
    {ITEM_KIND_KEY_ALBUMS, first_page, none, page_call(tunelark_direct_get_key_albums_for_genre), ITEM_KIND_ALBUM,
     banner, plain},
    {ITEM_KIND_GENRE_NEW_RELEASES, first_page, none, page_call(tunelark_direct_get_new_releases_for_genre),
     ITEM_KIND_ALBUM, banner, plain},
    {ITEM_KIND_ALL_ARTISTS, first_page, none, page_call(tunelark_direct_get_index_of_artists_for_genre),
     ITEM_KIND_ARTIST_RANGE, silent, all_artists},
    {ITEM_KIND_ARTIST_RANGE, paged, none, page_call(tunelark_direct_get_artists_for_genre), ITEM_KIND_ARTIST, banner,
     artist_range},
    {ITEM_KIND_ARTIST, first_page, artist_rows, no_call, no_child, silent, artist},
    {ITEM_KIND_ARTIST_ALBUMS, first_page, none, page_call(tunelark_direct_get_albums_for_artist), ITEM_KIND_ALBUM,
     banner, plain},
    {ITEM_KIND_EXCLUSIVES, paged, none, page_call(tunelark_direct_get_exclusive_albums), ITEM_KIND_ALBUM, silent,
     plain},
    {ITEM_KIND_NEW_RELEASES, first_page, none, page_call(tunelark_direct_get_new_releases), ITEM_KIND_ALBUM, banner,
     plain},
    {ITEM_KIND_ARTIST_NEW_RELEASES, first_page, none, page_call(tunelark_direct_get_new_releases_for_artist),
     ITEM_KIND_ALBUM, banner, plain},
    {ITEM_KIND_ALBUM, first_page, none, page_call(tunelark_direct_get_tracks_for_album), ITEM_KIND_TRACK, banner,
     plain},
    {ITEM_KIND_RANKED_ALBUM, first_page, none, page_call(tunelark_direct_get_tracks_for_album), ITEM_KIND_TRACK,
     banner, plain},
    {ITEM_KIND_PLAYLISTS, first_page, playlists_rows, page_call(tunelark_direct_get_playlists_categories),
     ITEM_KIND_PLAYLIST_CATEGORY, refresh, plain},
    {ITEM_KIND_TOP_PLAYLISTS, first_page, none, page_call(tunelark_direct_get_top_playlists),
     ITEM_KIND_RANKED_PLAYLIST, banner, plain},
    {ITEM_KIND_FEATURED_PLAYLISTS, first_page, none, page_call(tunelark_direct_get_featured_playlists),
     ITEM_KIND_PLAYLIST, banner, plain},
    {ITEM_KIND_DYNAMIC_PLAYLISTS, first_page, none, page_call(tunelark_direct_get_all_dynamic_playlists),
     ITEM_KIND_PLAYLIST, banner, plain},
    {ITEM_KIND_PLAYLIST, first_page, none, page_call(tunelark_direct_get_tracks_for_playlist), ITEM_KIND_TRACK, banner,
     plain},
    {ITEM_KIND_PLAYLIST_CATEGORY, paged, none, page_call(tunelark_direct_get_playlist_for_category),
     ITEM_KIND_PLAYLIST, silent, plain},
    {ITEM_KIND_LIBRARY_PLAYLIST, first_page, none, page_call(tunelark_direct_get_tracks_for_playlist),
     ITEM_KIND_LIBRARY_PLAYLIST_TRACK, banner, plain},
    {ITEM_KIND_RANKED_PLAYLIST, first_page, none, page_call(tunelark_direct_get_tracks_for_playlist), ITEM_KIND_TRACK,
     banner, plain},
    {ITEM_KIND_MY_SERVICE, first_page, my_service_rows, no_call, no_child, silent, plain},
    {ITEM_KIND_ALBUMS_FOR_YOU, first_page, none, page_call(tunelark_direct_get_albums_for_you), ITEM_KIND_ALBUM,
     banner, plain},
    {ITEM_KIND_CHARTS, first_page, charts_rows, no_call, no_child, silent, plain},
    {ITEM_KIND_GENRE_CHARTS, first_page, genre_charts_rows, no_call, no_child, silent, plain},
    {ITEM_KIND_TOP_ARTISTS, paged, none, page_call(tunelark_direct_get_top_artists), ITEM_KIND_RANKED_ARTIST, silent,
     plain},
    {ITEM_KIND_RANKED_ARTIST, first_page, artist_rows, no_call, no_child, silent, artist},
    {ITEM_KIND_GENRE_TOP_ARTISTS, paged, none, page_call(tunelark_direct_get_top_artists_for_genre),
     ITEM_KIND_RANKED_ARTIST, banner, plain},
    {ITEM_KIND_TOP_TRACKS, paged, none, page_call(tunelark_direct_get_top_tracks), ITEM_KIND_CHART_TRACK, silent,
     plain},
    {ITEM_KIND_GENRE_TOP_TRACKS, paged, none, page_call(tunelark_direct_get_top_tracks_genre), ITEM_KIND_CHART_TRACK,
     banner, plain},
    {ITEM_KIND_ARTIST_TOP_TRACKS, paged, none, page_call(tunelark_direct_get_top_tracks_artist),
     ITEM_KIND_CHART_TRACK, banner, plain},
    {ITEM_KIND_TOP_ALBUMS, paged, none, page_call(tunelark_direct_get_top_albums), ITEM_KIND_RANKED_ALBUM, silent,
     plain},
    {ITEM_KIND_GENRE_TOP_ALBUMS, paged, none, page_call(tunelark_direct_get_top_albums_genre), ITEM_KIND_RANKED_ALBUM,
     banner, plain},
    {ITEM_KIND_ARTIST_TOP_ALBUMS, paged, none, page_call(tunelark_direct_get_top_albums_artist),
     ITEM_KIND_RANKED_ALBUM, banner, plain},
    {ITEM_KIND_TOP_CHANNELS, paged, none, page_call(tunelark_direct_get_top_radio_stations), ITEM_KIND_CHANNEL,
     banner_first_page, plain},
    {ITEM_KIND_STAFF_PICKS, paged, none, page_call(tunelark_direct_get_staff_picks), ITEM_KIND_ALBUM, silent, plain},
    {ITEM_KIND_GENRE_STAFF_PICKS, paged, none, page_call(tunelark_direct_get_staff_picks_for_genre), ITEM_KIND_ALBUM,
     banner, plain},
    {ITEM_KIND_ARTIST_STAFF_PICKS, paged, none, page_call(tunelark_direct_get_staff_picks_for_artist),
     ITEM_KIND_ALBUM, banner, plain},
    {ITEM_KIND_GENRE_SAMPLER, first_page, none, page_call(tunelark_direct_get_tracks_for_genre_sampler),
     ITEM_KIND_TRACK, banner, plain},
    {ITEM_KIND_ARTIST_SAMPLER, first_page, none, page_call(tunelark_direct_get_tracks_for_artist_sampler),
     ITEM_KIND_TRACK, banner, plain},
    {ITEM_KIND_SIMILAR_ARTISTS, first_page, similar_rows, no_call, no_child, silent, plain},
    {ITEM_KIND_INFLUENCING_ARTISTS, first_page, none, page_call(tunelark_direct_get_influencing_artists_for_artist),
     ITEM_KIND_ARTIST, banner, plain},
    {ITEM_KIND_CONTEMPORARY_ARTISTS, first_page, none,
     page_call(tunelark_direct_get_contemporary_artists_for_artist), ITEM_KIND_ARTIST, banner, plain},
    {ITEM_KIND_FOLLOWING_ARTISTS, first_page, none, page_call(tunelark_direct_get_following_artists_for_artist),
     ITEM_KIND_ARTIST, banner, plain},
    {ITEM_KIND_RELATED_PROJECTS, first_page, none, page_call(tunelark_direct_get_related_projects_for_artist),
     ITEM_KIND_ARTIST, banner, plain},
    {ITEM_KIND_LIBRARY, first_page, library_rows, no_call, no_child, silent, plain},
    {ITEM_KIND_LIBRARY_TRACKS, first_page, none, page_call(tunelark_direct_get_all_tracks_in_library),
     ITEM_KIND_LIBRARY_TRACK, banner, plain},
    {ITEM_KIND_LIBRARY_ARTISTS, first_page, none, page_call(tunelark_direct_get_all_artists_in_library),
     ITEM_KIND_LIBRARY_ARTIST, banner, plain},
    {ITEM_KIND_LIBRARY_ALBUMS, first_page, none, page_call(tunelark_direct_get_all_albums_in_library),
     ITEM_KIND_LIBRARY_ALBUM, banner, plain},
    {ITEM_KIND_LIBRARY_GENRES, first_page, none, page_call(tunelark_direct_get_all_genres_in_library),
     ITEM_KIND_LIBRARY_GENRE, banner, plain},
    {ITEM_KIND_LIBRARY_STATIONS, first_page, none, page_call(tunelark_direct_get_all_stations_in_library),
     ITEM_KIND_LIBRARY_STATION, banner, plain},
    {ITEM_KIND_LIBRARY_ARTIST, first_page, none, page_call(tunelark_direct_get_all_albums_for_artist_in_library),
     ITEM_KIND_LIBRARY_ALBUM, banner, plain},
    {ITEM_KIND_LIBRARY_ALBUM, first_page, none, page_call(tunelark_direct_get_all_tracks_for_album_in_library),
     ITEM_KIND_LIBRARY_TRACK, banner, plain},
    {ITEM_KIND_LIBRARY_GENRE, first_page, none, page_call(tunelark_direct_get_all_artists_for_genre_in_library),
     ITEM_KIND_LIBRARY_ARTIST, banner, plain},
    {ITEM_KIND_LIBRARY_PLAYLISTS, paged, none, page_call(tunelark_direct_get_all_playlists_in_library),
     ITEM_KIND_LIBRARY_PLAYLIST, banner, plain},
};

// The row of each kind 0 to 77, by index.
constexpr auto by_kind = [] {
  // The empty braces set every slot to null, which is what marks a kind without a page. The loop
  // then fills slots by kind, so the order of the table does not matter to a lookup. Two rows of
  // the same kind would not be reported: the later one would win. A kind above kItemKindLast would
  // index past the array, which a constant expression does not allow, so it stops the build.
  std::array<const PageRow *, kItemKindLast + 1> index{};
  for (const PageRow &row : rows)
    index[row.kind] = &row;
  // The stored pointers refer to the constant table above, so they stay valid for the whole run
  // and nobody frees them.
  return index;
}();

}  // namespace

const PageRow *page_row(int kind) {
  // The range is checked before indexing because kinds also come from view rows, where BrowseRow
  // starts with 0x7FFFFFFF. That value, like -1, gives nullptr, the same answer as for a kind
  // inside the range that has no page, so callers need only one test.
  return kind >= 0 && kind <= kItemKindLast ? by_kind[kind] : nullptr;
}

std::span<const PageRow> page_rows() {
  // A view of the static table in the order it is written, without a copy; kinds that have no page
  // do not appear in it.
  return rows;
}
