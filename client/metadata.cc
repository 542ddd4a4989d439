// Metadata calls: the list calls as one table over the shared list procedure, and the calls with
// a single result.
#include "client/metadata.h"

#include <glib.h>

#include <optional>
#include <string>
#include <tuple>

#include "client/metadata_list_call.h"
#include "client/service_text.h"
#include "soap/metadata/metadata.h"

namespace {

using tunelark::client::build_list;
using tunelark::client::client_values;
using tunelark::client::counts_items;
using tunelark::client::fetch_list;
using tunelark::client::ListCall;
using tunelark::client::RequestValues;
using tunelark::client::send;
using tunelark::client::send_request;
using tunelark::client::WholeResult;
using R = const RequestValues &;

// Request shapes: the arguments each request sends, in wire order. In their names "keys" stands
// for the client's cobrand id, rights filter and developer key, in that order, and "key" for the
// developer key alone.
constexpr auto keys = [](R r) { return std::tuple(r.cobrandId, r.filterRightsKey, r.developerKey); };
// The usual shape of a call about one genre or artist. The metadata calls take their arguments by
// position, so this order must match the soap function of each row that uses it.
constexpr auto id_keys = [](R r) { return std::tuple(r.id, r.cobrandId, r.filterRightsKey, r.developerKey); };
// A range of 1 to 50 is sent as 1, 50, cobrand id, rights filter, developer key. Start and end are
// not checked here.
constexpr auto range_keys = [](R r) {
  return std::tuple(r.start, r.end, r.cobrandId, r.filterRightsKey, r.developerKey);
};
// The id comes before the range; the three client values close the request in the same order as in
// keys.
constexpr auto id_range_keys = [](R r) {
  return std::tuple(r.id, r.start, r.end, r.cobrandId, r.filterRightsKey, r.developerKey);
};
// getArtist and getAlbum: the developer key first.
constexpr auto id_key_first = [](R r) { return std::tuple(r.id, r.developerKey, r.cobrandId, r.filterRightsKey); };
// Used by the affiliated artist rows, whose request carries neither a cobrand id nor a rights
// filter.
constexpr auto id_key = [](R r) { return std::tuple(r.id, r.developerKey); };
// The tuple is kept even for a single value, so that this shape can be used like the others.
constexpr auto key = [](R r) { return std::tuple(r.developerKey); };
// A playlist's tracks are always asked for as rows 1 to 100.
constexpr auto first_hundred = [](R r) {
  // The range is fixed in the shape, so start and end passed to metadata_list have no effect on
  // this request. Tracks after the hundredth are not asked for.
  return std::tuple(r.id, 1, 100, r.cobrandId, r.filterRightsKey, r.developerKey);
};
// Shared by the artist index and the artist list of a genre, so that both are requested with the
// same priority. A change here alters both requests.
constexpr int kArtistPriority = 10;
// Here the developer key precedes the cobrand id and the rights filter, as in id_key_first and
// unlike keys.
constexpr auto index_by_priority = [](R r) {
  return std::tuple(r.id, kArtistPriority, r.developerKey, r.cobrandId, r.filterRightsKey);
};
// For a range of 1 to 20 the request is id, 10, 1, 20, developer key, cobrand id, rights filter.
// Three integers stand side by side, so a wrong order would compile unnoticed.
constexpr auto range_by_priority = [](R r) {
  return std::tuple(r.id, kArtistPriority, r.start, r.end, r.developerKey, r.cobrandId, r.filterRightsKey);
};

// Mappings of the metadata service's own items.
void *genre_by_display_name(const LiteGenreMetadata *item) {
  // The display name is passed on as it came, null or empty included; the other genre mapping
  // below adds a fallback. Mappings return void * so that one list type can carry records of
  // different kinds.
  return tunelark_direct_genre_metadata_new(item->genreId, item->displayName);
}
void *genre_by_display_name_or_name(const LiteGenreMetadata *item) {
  // The null test has to come first, since the second test reads the first character.
  bool has_display_name = item->displayName != nullptr && item->displayName[0] != '\0';
  // With an empty display name and the name Jazz the record is called Jazz; with the display name
  // Cool Jazz that text wins and the name is ignored.
  return tunelark_direct_genre_metadata_new(item->genreId, has_display_name ? item->displayName : item->name);
}
void *index_position(const AlphaIndexPosition *item) {
  // Pairs a letter with the start number the service gives for it; neither is checked or converted
  // here.
  return tunelark_direct_alpha_index_new(item->letter, item->start);
}
// Items of the category array are plain strings and not structures, so the mapping receives the
// text itself.
void *category(const char *name) {
  return tunelark_direct_category_new(name);
}

// Extra condition of the playlist categories: at least one category came.
bool names_a_category(const ArrayOf_xsd__string &categories) {
  // Stays false unless the callback runs at least once, so an array that yields no item fails the
  // condition.
  bool named = false;
  // G_MAXINT is the largest int and so puts no practical limit on the walk. The callback ignores
  // the text: one item is enough, whatever it says.
  tunelark::client::for_each_item(categories, G_MAXINT, [&](const char *) { named = true; });
  return named;
}

using Album = TunelarkDirectMetadata2__AlbumMetadata;
using Artist = TunelarkDirectMetadata2__ArtistMetadata;
using Genre = TunelarkDirectMetadata2__GenreMetadata;
using Affiliated = TunelarkDirectMetadata2__AffiliatedArtists;
using StationList = TunelarkDirectMetadata3__StationMetadataList;
using Station = TunelarkDirectMetadata2__StationMetadata;
using tunelark::client::album_by_display_name;
using tunelark::client::album_by_name;
using tunelark::client::artist_record;
using tunelark::client::playlist_record;
using tunelark::client::station_record;
using tunelark::client::track_record;

// The list calls: call, request, item array, mapping, kind and extra condition.
constexpr ListCall kFullRootGenre{soap_call_TunelarkDirectMetadata__getRootGenre, keys, &Genre::childGenres,
                                  genre_by_display_name, TUNELARK_METADATA_GENRE};
// Subgenres come from the same member as the root's children, but through the mapping with the
// fallback to the plain name. Giving both rows one mapping would change the names shown for genres
// without a display name.
constexpr ListCall kSubgenres{soap_call_TunelarkDirectMetadata__getGenre, id_keys, &Genre::childGenres,
                              genre_by_display_name_or_name, TUNELARK_METADATA_GENRE};
// An artist's albums are part of the artist record, so this row sends getArtist. The artist info
// and station functions further down send the same request and read other fields of its result.
constexpr ListCall kAlbumsForArtist{soap_call_TunelarkDirectMetadata__getArtist, id_key_first, &Artist::albums,
                                    album_by_name, TUNELARK_METADATA_ALBUM};
// The tracks are read out of the full album record.
// tunelark_direct_get_album_info_and_tracks_for_album sends the same request when the label and
// year are wanted too.
constexpr ListCall kTracksForAlbum{soap_call_TunelarkDirectMetadata__getAlbum, id_key_first, &Album::trackMetadatas,
                                   track_record, TUNELARK_METADATA_TRACK};
constexpr ListCall kTopPlaylists{soap_call_TunelarkDirectMetadata__getAllTopPlaylists, keys,
                                 &LitePlaylistMetadataList::playlists, playlist_record, TUNELARK_METADATA_PLAYLIST};
// The only row with a range built into its shape; callers supply just the playlist id.
constexpr ListCall kTracksForPlaylist{soap_call_TunelarkDirectMetadata__getTracksForPlaylist, first_hundred,
                                      &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
constexpr ListCall kTopArtists{soap_call_TunelarkDirectMetadata__getTopArtists, range_keys,
                               &LiteArtistMetadataList::artists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kTopArtistsForGenre{soap_call_TunelarkDirectMetadata__getTopArtistsForGenre, id_range_keys,
                                       &LiteArtistMetadataList::artists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kTopTracks{soap_call_TunelarkDirectMetadata__getTopTracks, range_keys,
                              &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
constexpr ListCall kTopTracksGenre{soap_call_TunelarkDirectMetadata__getTopTracksForGenre, id_range_keys,
                                   &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
constexpr ListCall kTopTracksArtist{soap_call_TunelarkDirectMetadata__getTopTracksForArtist, id_range_keys,
                                    &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
// The top album rows map with album_by_display_name, while an artist's albums and the key albums
// use album_by_name on their items. The mapping is chosen per row and cannot be inferred from the
// list type.
constexpr ListCall kTopAlbums{soap_call_TunelarkDirectMetadata__getTopAlbums, range_keys,
                              &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kTopAlbumsGenre{soap_call_TunelarkDirectMetadata__getTopAlbumsForGenre, id_range_keys,
                                   &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kTopAlbumsArtist{soap_call_TunelarkDirectMetadata__getTopAlbumsForArtist, id_range_keys,
                                    &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kTopRadioStations{soap_call_TunelarkDirectMetadata__getTopRadioStations, range_keys,
                                     &LiteStationMetadataList::stations, station_record<LiteStationMetadata>,
                                     TUNELARK_METADATA_STATION};
// Programmed stations arrive in another list type with another item type than the top radio
// stations, so both the member pointer and the station_record instance differ from the row above.
constexpr ListCall kAllProgrammedStations{soap_call_TunelarkDirectMetadata__getAllProgrammedStations, keys,
                                          &StationList::stations, station_record<Station>, TUNELARK_METADATA_STATION};
constexpr ListCall kStaffPicks{soap_call_TunelarkDirectMetadata__getStaffPicks, range_keys,
                               &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kStaffPicksForGenre{soap_call_TunelarkDirectMetadata__getStaffPicksForGenre, id_range_keys,
                                       &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kStaffPicksForArtist{soap_call_TunelarkDirectMetadata__getStaffPicksForArtist, id_range_keys,
                                        &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
// The two sampler rows send an id without a range, so the caller has no say in how many tracks
// come back.
constexpr ListCall kGenreSampler{soap_call_TunelarkDirectMetadata__getAllTracksForGenreSampler, id_keys,
                                 &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
constexpr ListCall kArtistSampler{soap_call_TunelarkDirectMetadata__getAllTracksForArtistSampler, id_keys,
                                  &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
// This row and the next three send the same request and differ only in the array they read. One
// answer has room for all four groups, yet each row takes one, so showing all four means running
// four list calls.
constexpr ListCall kInfluencingArtists{soap_call_TunelarkDirectMetadata__getAffiliatedArtists, id_key,
                                       &Affiliated::influencingArtists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kContemporaryArtists{soap_call_TunelarkDirectMetadata__getAffiliatedArtists, id_key,
                                        &Affiliated::contemporaryArtists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kFollowingArtists{soap_call_TunelarkDirectMetadata__getAffiliatedArtists, id_key,
                                     &Affiliated::followingArtists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kRelatedProjects{soap_call_TunelarkDirectMetadata__getAffiliatedArtists, id_key,
                                    &Affiliated::relatedProjects, artist_record, TUNELARK_METADATA_ARTIST};
// The result is a list of letters with start numbers, not of artists, hence the mapping and kind
// of its own.
constexpr ListCall kIndexOfArtistsForGenre{soap_call_TunelarkDirectMetadata__getIndexOfArtistsForGenreByPriority,
                                           index_by_priority, &AlphaIndex::positions, index_position,
                                           TUNELARK_METADATA_ALPHA_INDEX};
// The range travels together with kArtistPriority, the same value that the index row above sends.
constexpr ListCall kArtistsForGenre{soap_call_TunelarkDirectMetadata__getArtistsForGenreByPriority, range_by_priority,
                                    &LiteArtistMetadataList::artists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kKeyArtistsForGenre{soap_call_TunelarkDirectMetadata__getAllKeyArtistsForGenre, id_keys,
                                       &LiteArtistMetadataList::artists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kKeyAlbumsForGenre{soap_call_TunelarkDirectMetadata__getAllKeyAlbumsForGenre, id_keys,
                                      &LiteAlbumMetadataList::albums, album_by_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kTopStationsForGenre{soap_call_TunelarkDirectMetadata__getAllTopRadioStationsForGenre, id_keys,
                                        &LiteStationMetadataList::stations, station_record<LiteStationMetadata>,
                                        TUNELARK_METADATA_STATION};
// Same item type as kAllProgrammedStations, narrowed to one genre by the id in the request.
constexpr ListCall kProgrammedStationsForGenre{soap_call_TunelarkDirectMetadata__getAllProgrammedStationsForGenre,
                                               id_keys, &StationList::stations, station_record<Station>,
                                               TUNELARK_METADATA_STATION};
// Has the extra condition counts_items, which kNewReleases lacks, so an answer that the service
// counts as empty is treated differently by the two.
constexpr ListCall kNewReleasesForArtist{soap_call_TunelarkDirectMetadata__getAllNewReleasesForArtist,
                                         id_keys,
                                         &LiteAlbumMetadataList::albums,
                                         album_by_name,
                                         TUNELARK_METADATA_ALBUM,
                                         counts_items<LiteAlbumMetadataList>};
constexpr ListCall kDynamicPlaylists{soap_call_TunelarkDirectMetadata__getAllDynamicPlaylists, keys,
                                     &LitePlaylistMetadataList::playlists, playlist_record, TUNELARK_METADATA_PLAYLIST};
// This request carries the developer key alone; the client's cobrand id and rights filter play no
// part in it.
constexpr ListCall kFeaturedPlaylists{soap_call_TunelarkDirectMetadata__getFeaturedPlaylists, key,
                                      &LitePlaylistMetadataList::playlists, playlist_record,
                                      TUNELARK_METADATA_PLAYLIST};
// The result is the string array itself, so WholeResult{} stands where other rows name a member.
// The condition inspects the array's items, because a bare array has no separate count for
// counts_items to consult.
constexpr ListCall kPlaylistsCategories{soap_call_TunelarkDirectMetadata__getPlaylistCategories,
                                        key,
                                        WholeResult{},
                                        category,
                                        TUNELARK_METADATA_CATEGORY,
                                        names_a_category};
// The category travels in the id slot of the ordinary id and range shape. An answer counted as
// empty is rejected by the extra condition.
constexpr ListCall kPlaylistForCategory{soap_call_TunelarkDirectMetadata__getTopPlaylistsForPlaylistCategory,
                                        id_range_keys,
                                        &LitePlaylistMetadataList::playlists,
                                        playlist_record,
                                        TUNELARK_METADATA_PLAYLIST,
                                        counts_items<LitePlaylistMetadataList>};
constexpr ListCall kExclusiveAlbums{soap_call_TunelarkDirectMetadata__getExclusiveAlbums, range_keys,
                                    &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
// Asks for new releases across genres, with no id and no range, and names the albums by display
// name.
constexpr ListCall kNewReleases{soap_call_TunelarkDirectMetadata__getAllNewReleases, keys,
                                &LiteAlbumMetadataList::albums, album_by_display_name, TUNELARK_METADATA_ALBUM};
// Differs from kNewReleases in more than the id: it maps with album_by_name and adds the
// counts_items condition.
constexpr ListCall kNewReleasesForGenre{soap_call_TunelarkDirectMetadata__getAllNewReleasesForGenre,
                                        id_keys,
                                        &LiteAlbumMetadataList::albums,
                                        album_by_name,
                                        TUNELARK_METADATA_ALBUM,
                                        counts_items<LiteAlbumMetadataList>};

// The request values of a call about `id`.
RequestValues values_for(const TunelarkClient *tunelark, const char *id) {
  // client_values supplies what belongs to the client; the id belongs to this one call and is
  // added on top.
  RequestValues values = client_values(tunelark);
  values.id = id;
  return values;
}

// Checks the preconditions shared by the calls on the metadata context.
void check_metadata(const TunelarkClient *tunelark) {
  // Aborts rather than returning an error, unless GLib's checks are compiled out with
  // G_DISABLE_ASSERT. The client is tested first because the next line reads through it.
  g_assert(tunelark);
  g_assert(tunelark->metadata_soap);
}

// Runs a list call of the table on the metadata context with the call's id and range.
template <class Row>
TunelarkMetadataList *metadata_list(TunelarkClient *tunelark, const Row &row, const char *id = nullptr, int start = 0,
                                    int end = 0) {
  // Has to run before the values are built, since values_for already reads the client.
  check_metadata(tunelark);
  RequestValues values = values_for(tunelark, id);
  // Set for every row, but sent only by shapes that read them. A row with a range shape that is
  // run without arguments would send 0 and 0, so its public function has to pass both.
  values.start = start;
  values.end = end;
  // The context is dereferenced here, which is why check_metadata insists that it exists.
  return fetch_list(*tunelark->metadata_soap, row, values);
}

}  // namespace

// Returns the root's child genres as a list. tunelark_direct_get_root_genre sends the same request
// but returns the root's own record.
TunelarkMetadataList *tunelark_direct_get_full_root_genre(TunelarkClient *tunelark) {
  return metadata_list(tunelark, kFullRootGenre);
}

TunelarkMetadataList *tunelark_direct_get_subgenres(TunelarkClient *tunelark, const char *genre_id) {
  // Checked here because metadata_list accepts a null id: for rows such as kTopPlaylists it is the
  // normal case.
  g_assert(genre_id);
  return metadata_list(tunelark, kSubgenres, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_albums_for_artist(TunelarkClient *tunelark, const char *artist_id) {
  g_assert(artist_id);
  return metadata_list(tunelark, kAlbumsForArtist, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_tracks_for_album(TunelarkClient *tunelark, const char *album_id) {
  g_assert(album_id);
  return metadata_list(tunelark, kTracksForAlbum, album_id);
}

TunelarkMetadataList *tunelark_direct_get_top_playlists(TunelarkClient *tunelark) {
  return metadata_list(tunelark, kTopPlaylists);
}

TunelarkMetadataList *tunelark_direct_get_tracks_for_playlist(TunelarkClient *tunelark, const char *playlist_id) {
  g_assert(playlist_id);
  // At most the rows 1 to 100 are requested, so a longer playlist comes back cut and the caller
  // gets no sign of it.
  return metadata_list(tunelark, kTracksForPlaylist, playlist_id);
}

TunelarkMetadataList *tunelark_direct_get_top_artists(TunelarkClient *tunelark, int start, int end) {
  // The nullptr fills the id parameter, which stands before the range; the request for overall top
  // artists does not send it.
  return metadata_list(tunelark, kTopArtists, nullptr, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_artists_for_genre(TunelarkClient *tunelark, const char *genre_id,
                                                                int start, int end) {
  g_assert(genre_id);
  return metadata_list(tunelark, kTopArtistsForGenre, genre_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_tracks(TunelarkClient *tunelark, int start, int end) {
  return metadata_list(tunelark, kTopTracks, nullptr, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_tracks_genre(TunelarkClient *tunelark, const char *genre_id, int start,
                                                           int end) {
  g_assert(genre_id);
  return metadata_list(tunelark, kTopTracksGenre, genre_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_tracks_artist(TunelarkClient *tunelark, const char *artist_id, int start,
                                                            int end) {
  g_assert(artist_id);
  return metadata_list(tunelark, kTopTracksArtist, artist_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_albums(TunelarkClient *tunelark, int start, int end) {
  return metadata_list(tunelark, kTopAlbums, nullptr, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_albums_genre(TunelarkClient *tunelark, const char *genre_id, int start,
                                                           int end) {
  g_assert(genre_id);
  return metadata_list(tunelark, kTopAlbumsGenre, genre_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_albums_artist(TunelarkClient *tunelark, const char *artist_id, int start,
                                                            int end) {
  g_assert(artist_id);
  return metadata_list(tunelark, kTopAlbumsArtist, artist_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_top_radio_stations(TunelarkClient *tunelark, int start, int end) {
  return metadata_list(tunelark, kTopRadioStations, nullptr, start, end);
}

TunelarkMetadataList *tunelark_direct_get_all_programmed_stations(TunelarkClient *tunelark) {
  return metadata_list(tunelark, kAllProgrammedStations);
}

TunelarkMetadataList *tunelark_direct_get_staff_picks(TunelarkClient *tunelark, int start, int end) {
  return metadata_list(tunelark, kStaffPicks, nullptr, start, end);
}

// The id is passed unchecked here and in the next two calls.
TunelarkMetadataList *tunelark_direct_get_staff_picks_for_genre(TunelarkClient *tunelark, const char *genre_id,
                                                                int start, int end) {
  return metadata_list(tunelark, kStaffPicksForGenre, genre_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_staff_picks_for_artist(TunelarkClient *tunelark, const char *artist_id,
                                                                 int start, int end) {
  return metadata_list(tunelark, kStaffPicksForArtist, artist_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_playlist_for_category(TunelarkClient *tunelark, const char *category_id,
                                                                int start, int end) {
  // The service receives category_id exactly as passed, in the position where other calls send a
  // genre or artist id.
  return metadata_list(tunelark, kPlaylistForCategory, category_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_tracks_for_genre_sampler(TunelarkClient *tunelark, const char *genre_id) {
  g_assert(genre_id);
  return metadata_list(tunelark, kGenreSampler, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_tracks_for_artist_sampler(TunelarkClient *tunelark, const char *artist_id) {
  g_assert(artist_id);
  return metadata_list(tunelark, kArtistSampler, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_influencing_artists_for_artist(TunelarkClient *tunelark,
                                                                         const char *artist_id) {
  g_assert(artist_id);
  // Each of the four affiliated artist functions makes its own list call; nothing from one answer
  // is kept for the next.
  return metadata_list(tunelark, kInfluencingArtists, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_contemporary_artists_for_artist(TunelarkClient *tunelark,
                                                                          const char *artist_id) {
  g_assert(artist_id);
  return metadata_list(tunelark, kContemporaryArtists, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_following_artists_for_artist(TunelarkClient *tunelark,
                                                                       const char *artist_id) {
  g_assert(artist_id);
  return metadata_list(tunelark, kFollowingArtists, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_related_projects_for_artist(TunelarkClient *tunelark, const char *artist_id) {
  g_assert(artist_id);
  return metadata_list(tunelark, kRelatedProjects, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_index_of_artists_for_genre(TunelarkClient *tunelark, const char *genre_id) {
  g_assert(genre_id);
  // No range is taken: the index is requested as a whole, and its start numbers refer to positions
  // rather than to artist ids.
  return metadata_list(tunelark, kIndexOfArtistsForGenre, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_artists_for_genre(TunelarkClient *tunelark, const char *genre_id, int start,
                                                            int end) {
  g_assert(genre_id);
  // Unlike tunelark_direct_get_key_artists_for_genre, this one takes a range and sends the fixed
  // priority.
  return metadata_list(tunelark, kArtistsForGenre, genre_id, start, end);
}

TunelarkMetadataList *tunelark_direct_get_key_artists_for_genre(TunelarkClient *tunelark, const char *genre_id) {
  g_assert(genre_id);
  return metadata_list(tunelark, kKeyArtistsForGenre, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_key_albums_for_genre(TunelarkClient *tunelark, const char *genre_id) {
  g_assert(genre_id);
  return metadata_list(tunelark, kKeyAlbumsForGenre, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_top_stations_for_genre(TunelarkClient *tunelark, const char *genre_id) {
  g_assert(genre_id);
  return metadata_list(tunelark, kTopStationsForGenre, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_programmed_stations_for_genre(TunelarkClient *tunelark,
                                                                        const char *genre_id) {
  g_assert(genre_id);
  return metadata_list(tunelark, kProgrammedStationsForGenre, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_new_releases_for_artist(TunelarkClient *tunelark, const char *artist_id) {
  g_assert(artist_id);
  // NULL here can also mean that the service counted no new releases, not just that the request
  // failed.
  return metadata_list(tunelark, kNewReleasesForArtist, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_all_dynamic_playlists(TunelarkClient *tunelark) {
  return metadata_list(tunelark, kDynamicPlaylists);
}

TunelarkMetadataList *tunelark_direct_get_featured_playlists(TunelarkClient *tunelark) {
  return metadata_list(tunelark, kFeaturedPlaylists);
}

TunelarkMetadataList *tunelark_direct_get_playlists_categories(TunelarkClient *tunelark) {
  // NULL also stands for an answer without a single category, through names_a_category.
  return metadata_list(tunelark, kPlaylistsCategories);
}

TunelarkMetadataList *tunelark_direct_get_exclusive_albums(TunelarkClient *tunelark, int start, int end) {
  return metadata_list(tunelark, kExclusiveAlbums, nullptr, start, end);
}

TunelarkMetadataList *tunelark_direct_get_new_releases(TunelarkClient *tunelark) {
  return metadata_list(tunelark, kNewReleases);
}

TunelarkMetadataList *tunelark_direct_get_new_releases_for_genre(TunelarkClient *tunelark, const char *genre_id) {
  g_assert(genre_id);
  // As for an artist, NULL may mean a count of zero, so callers should not report it as a
  // connection error.
  return metadata_list(tunelark, kNewReleasesForGenre, genre_id);
}

// The calls with a single result.

TunelarkRootGenreMetadata *tunelark_direct_get_root_genre(TunelarkClient *tunelark) {
  // The single-result functions do not pass through metadata_list, so each has to make this check
  // itself before touching the context.
  check_metadata(tunelark);
  TunelarkSoapCall call(*tunelark->metadata_soap);
  // Starts with a null result pointer, so an answer that omits the result can be told apart by the
  // null test below.
  TunelarkDirectMetadata__getRootGenreResponse response{};
  // Reuses the shape of the list row kFullRootGenre by calling it directly; send_request takes the
  // resulting tuple as the arguments.
  if (!send_request(call, soap_call_TunelarkDirectMetadata__getRootGenre, response, keys(client_values(tunelark)))) {
    return nullptr;
  }
  // The genre lives in the response of this call, so its fields go into a new record before the
  // function returns.
  const Genre *genre = response.getRootGenreReturn;
  return genre != nullptr ? tunelark_direct_root_genre_metadata_new(genre->genreId, genre->name, genre->subGenreCount)
                          : nullptr;
}

// Both outputs are optional and are written only on success. There is no return value, so a caller
// has to initialise its variables beforehand to notice a failure.
void tunelark_direct_get_artist_info(TunelarkClient *tunelark, const char *artist_id, char **bio, int *album_count) {
  check_metadata(tunelark);
  g_assert(artist_id);
  TunelarkSoapCall call(*tunelark->metadata_soap);
  TunelarkDirectMetadata__getArtistResponse response{};
  if (!send_request(call, soap_call_TunelarkDirectMetadata__getArtist, response,
                    id_key_first(values_for(tunelark, artist_id)))) {
    return;
  }
  const Artist *artist = response.getArtistReturn;
  // An artist without an albums array counts as no result, and then the biography is left
  // unwritten as well.
  if (artist == nullptr || artist->albums == nullptr)
    return;
  if (bio != nullptr)
    *bio = tunelark_text_copy_utf8(artist->bio);
  // Takes the array's length as it stands: an array of 3 with one nil item still gives 3. The list
  // built from the same array by kAlbumsForArtist may apply its own rules to nil items.
  if (album_count != nullptr)
    *album_count = artist->albums->__size;
}

const char *tunelark_direct_get_primary_genre_for_artist(TunelarkClient *tunelark, const char *artist_id) {
  // The text handed out stays valid on its thread until that thread asks again: the browse
  // worker and the main thread never share it.
  thread_local std::optional<std::string> genre_name;
  check_metadata(tunelark);
  g_assert(artist_id);
  // Clears the previous answer before the request is sent, so a text handed out earlier on this
  // thread becomes invalid even when the new call fails. Callers who need it longer must copy it
  // first.
  genre_name.reset();
  TunelarkSoapCall call(*tunelark->metadata_soap);
  TunelarkDirectMetadata__getPrimaryGenreForArtistResponse response{};
  if (!send_request(call, soap_call_TunelarkDirectMetadata__getPrimaryGenreForArtist, response,
                    id_keys(values_for(tunelark, artist_id)))) {
    return nullptr;
  }
  const Genre *genre = response.getPrimaryGenreForArtistReturn;
  // A genre without a name gives the same nullptr as a failed request.
  if (genre == nullptr || genre->name == nullptr)
    return nullptr;
  genre_name = tunelark_optional_utf8(genre->name);
  // The pointer leads into the thread's own string, so the caller must neither free it nor pass it
  // to code that keeps it past the next call.
  return genre_name->c_str();
}

// Sends the full getArtist request and keeps only the station embedded in the answer.
TunelarkStationMetadata *tunelark_direct_get_station_for_artist(TunelarkClient *tunelark, const char *artist_id) {
  check_metadata(tunelark);
  g_assert(artist_id);
  TunelarkSoapCall call(*tunelark->metadata_soap);
  TunelarkDirectMetadata__getArtistResponse response{};
  if (!send_request(call, soap_call_TunelarkDirectMetadata__getArtist, response,
                    id_key_first(values_for(tunelark, artist_id)))) {
    return nullptr;
  }
  const Artist *artist = response.getArtistReturn;
  // An artist need not have a station, so NULL is an ordinary outcome here and not necessarily a
  // failure.
  if (artist == nullptr || artist->artistStation == nullptr)
    return nullptr;
  // The mapping returns an untyped pointer for use in lists; the cast restores the type. It is
  // valid because station_record makes station records, the kind its table rows declare.
  return static_cast<TunelarkStationMetadata *>(station_record(artist->artistStation));
}

TunelarkMetadataList *tunelark_direct_get_album_info_and_tracks_for_album(TunelarkClient *tunelark,
                                                                          const char *album_id, char **label,
                                                                          int *year) {
  // Done by hand instead of through kTracksForAlbum, because a list call hands back the tracks
  // alone and the label and year would need a second request.
  check_metadata(tunelark);
  g_assert(album_id);
  TunelarkSoapCall call(*tunelark->metadata_soap);
  TunelarkDirectMetadata__getAlbumResponse response{};
  if (!send_request(call, soap_call_TunelarkDirectMetadata__getAlbum, response,
                    id_key_first(values_for(tunelark, album_id)))) {
    return nullptr;
  }
  const Album *album = response.getAlbumReturn;
  // Without a track array the function ends before writing the label or year, even if the album
  // itself arrived.
  if (album == nullptr || album->trackMetadatas == nullptr)
    return nullptr;
  if (label != nullptr)
    *label = tunelark_text_copy_utf8(album->label);
  // The release year is a pointer because the service may leave it out. In that case *year keeps
  // whatever the caller put there, so it should be set to a recognisable default first.
  if (year != nullptr && album->releaseYear != nullptr)
    *year = *album->releaseYear;
  // Uses the same kind and mapping as kTracksForAlbum, so the two ways to an album's tracks yield
  // the same sort of records. Keep them in step.
  return build_list(TUNELARK_METADATA_TRACK, *album->trackMetadatas, track_record);
}

// The url output is written only when an address came; on any other outcome it keeps its old
// value.
void tunelark_direct_get_image_for_artist(TunelarkClient *tunelark, const char *artist_id, int height, int width,
                                          char **url) {
  constexpr int kDefineAction = 1;
  check_metadata(tunelark);
  g_assert(artist_id);
  TunelarkSoapCall call(*tunelark->metadata_soap);
  TunelarkDirectMetadata__getImageForArtistResponse response{};
  // The arguments are listed directly, as no request shape has a height and width. For 200 by 300
  // the order is artist id, 200, 300, 1, developer key, cobrand id. Height comes first, and
  // swapping the two integers would compile.
  if (!send(call, soap_call_TunelarkDirectMetadata__getImageForArtist, response, artist_id, height, width,
            kDefineAction, tunelark->developerKey.c_str(), tunelark->cobrandId.c_str())) {
    return;
  }
  const auto *image = response.getImageForArtistReturn;
  // The url pointer is tested last but still before it is written, so a caller may pass NULL and
  // the request is made all the same.
  if (image != nullptr && image->url != nullptr && url != nullptr)
    *url = tunelark_text_copy_utf8(image->url);
}

TunelarkTrackMetadata *tunelark_direct_get_track(TunelarkClient *tunelark, const char *track_id) {
  // The single-track lookup always filters no rights.
  constexpr std::int64_t kNoRightsFilter = 0;
  g_assert(tunelark);
  // This lookup runs on a second metadata context, so check_metadata, which tests the first one,
  // would not cover it.
  g_assert(tunelark->metadata2_soap);
  g_assert(track_id);
  TunelarkSoapCall call(*tunelark->metadata2_soap);
  TunelarkDirectMetadata__getTrackResponse response{};
  // Calls the soap function directly instead of through send. The two nullptr arguments are the
  // endpoint and the action, for which gSOAP falls back to the defaults built into the generated
  // call.
  if (soap_call_TunelarkDirectMetadata__getTrack(call.get(), nullptr, nullptr, track_id, tunelark->developerKey.c_str(),
                                                 tunelark->cobrandId.c_str(), kNoRightsFilter, &response) != SOAP_OK) {
    // Has to happen before the return, while the context still holds the error of this call.
    tunelark_soap_error_code(call.get());
    return nullptr;
  }
  const auto *track = response.getTrackReturn;
  if (track == nullptr)
    return nullptr;
  // Album and primary artist are optional parts of a track. Each may be null, so every field read
  // from them below is guarded on its own.
  const LiteAlbumMetadata *album = track->albumMetadata;
  const LiteArtistMetadata *artist = track->primaryArtistMetadata;
  // Names and the artist id come from the track itself and survive when the nested records are
  // absent. Album id, cover address and the two shortcuts exist only in the nested records and
  // become nullptr without them.
  return tunelark_direct_track_metadata_new(
      track->trackId, track->name, track->playbackSeconds, track->trackIndex, track->displayAlbumName,
      track->displayArtistName, album != nullptr ? album->albumArt162x162Url : nullptr,
      album != nullptr ? album->shortcut : nullptr, album != nullptr ? album->albumId : nullptr,
      artist != nullptr ? artist->shortcut : nullptr, track->artistId);
}

void tunelark_direct_get_album_review(TunelarkClient *tunelark, const char *album_id, char **author, char **review) {
  check_metadata(tunelark);
  g_assert(album_id);
  TunelarkSoapCall call(*tunelark->metadata_soap);
  TunelarkDirectMetadata__getAlbumReviewResponse response{};
  // The developer key goes before the cobrand id here, and no rights filter is sent.
  if (!send(call, soap_call_TunelarkDirectMetadata__getAlbumReview, response, album_id, tunelark->developerKey.c_str(),
            tunelark->cobrandId.c_str())) {
    return;
  }
  const auto *reviews = response.getAlbumReviewReturn;
  // Both the array object and its item pointer are tested, because the loop below indexes the
  // items directly.
  if (reviews == nullptr || reviews->__ptr == nullptr)
    return;
  // The first review that came; nil items are skipped.
  for (int i = 0; i < reviews->__size; ++i) {
    // For the items nil, A, B the loop skips index 0, takes author and text from A at index 1 and
    // returns, so B is not read.
    const auto *first = reviews->__ptr[i];
    if (first == nullptr)
      continue;
    // Author and text are written independently. If the chosen review has an author but no text,
    // *review keeps its old value, and later reviews are not searched for one.
    if (first->author != nullptr && author != nullptr)
      *author = tunelark_text_copy_utf8(first->author);
    if (first->detail != nullptr && review != nullptr)
      *review = tunelark_text_copy_utf8(first->detail);
    // Leaves after the first non-nil review, which also ensures that each output is assigned at
    // most once and no earlier copy is lost.
    return;
  }
}
