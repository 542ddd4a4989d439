// Library calls: the list calls as one table over the shared list procedure, the ratings, the
// changes and the next station track.
#include "client/library.h"

#include <glib.h>

#include <tuple>

#include "client/metadata_list_call.h"
#include "client/optional_text.h"
#include "soap/library/library.h"

namespace {

using tunelark::client::album_by_name;
using tunelark::client::artist_record;
using tunelark::client::CallResponseOf;
using tunelark::client::client_values;
using tunelark::client::counts_items;
using tunelark::client::fetch_list;
using tunelark::client::genre_by_name;
using tunelark::client::ListCall;
using tunelark::client::playlist_record;
using tunelark::client::RequestValues;
using tunelark::client::result_of;
using tunelark::client::send;
using tunelark::client::station_record;
using tunelark::client::track_record;
using tunelark::client::WholeResult;
using R = const RequestValues &;

// Request shapes of the member's lists, in wire order.
constexpr auto member = [](R r) { return std::tuple(r.logon, r.cobrandId, r.password, r.developerKey); };
// The id goes between the password and the developer key. The soap calls take their arguments by
// position, so the order here decides which request field each value fills.
constexpr auto member_id = [](R r) { return std::tuple(r.logon, r.cobrandId, r.password, r.id, r.developerKey); };
// A range of 1 to 20 is sent as logon, cobrand id, password, 1, 20, developer key. Neither bound
// is checked or adjusted on the way.
constexpr auto member_range = [](R r) {
  return std::tuple(r.logon, r.cobrandId, r.password, r.start, r.end, r.developerKey);
};

// The list calls: call, request, item array, mapping, kind and extra condition.
constexpr ListCall kAllTracks{soap_call_TunelarkDirectLibrary__getAllTracksInLibrary, member,
                              &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
// The array pointer has to name a member of the list type this call returns, and the mapping has
// to accept that array's items. The kind is a separate constant, so it must be kept in step with
// the mapping by hand.
constexpr ListCall kAllArtists{soap_call_TunelarkDirectLibrary__getAllArtistsInLibrary, member,
                               &LiteArtistMetadataList::artists, artist_record, TUNELARK_METADATA_ARTIST};
constexpr ListCall kAllAlbums{soap_call_TunelarkDirectLibrary__getAllAlbumsInLibrary, member,
                              &LiteAlbumMetadataList::albums, album_by_name, TUNELARK_METADATA_ALBUM};
// The genre list type carries its own service prefix, unlike the list types of the neighbouring
// rows, so the member pointer has to spell it out.
constexpr ListCall kAllGenres{soap_call_TunelarkDirectLibrary__getAllGenresInLibrary, member,
                              &TunelarkDirectLibrary3__LiteGenreMetadataList::genres, genre_by_name,
                              TUNELARK_METADATA_GENRE};
// Rows shaped by member_id read the id, so the function that runs them must pass one; library_list
// would otherwise leave it at nullptr.
constexpr ListCall kTracksForAlbum{soap_call_TunelarkDirectLibrary__getAllTracksForAlbumInLibrary, member_id,
                                   &LiteTrackMetadataList::tracks, track_record, TUNELARK_METADATA_TRACK};
constexpr ListCall kAlbumsForArtist{soap_call_TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary, member_id,
                                    &LiteAlbumMetadataList::albums, album_by_name, TUNELARK_METADATA_ALBUM};
constexpr ListCall kArtistsForGenre{soap_call_TunelarkDirectLibrary__getAllArtistsForGenreInLibrary, member_id,
                                    &LiteArtistMetadataList::artists, artist_record, TUNELARK_METADATA_ARTIST};
// station_record is a template over the item type. The table stores the mapping itself, with no
// argument to deduce from, so the type is named here.
constexpr ListCall kAllStations{soap_call_TunelarkDirectLibrary__getAllStationsInLibrary, member,
                                &LiteStationMetadataList::stations, station_record<LiteStationMetadata>,
                                TUNELARK_METADATA_STATION};
// The one library row whose request reads start and end; the other rows ignore what library_list
// stores there.
constexpr ListCall kPlaylists{soap_call_TunelarkDirectLibrary__getPlaylistsInLibrary, member_range,
                              &LitePlaylistMetadataList::playlists, playlist_record, TUNELARK_METADATA_PLAYLIST};
// counts_items is the extra condition that turns a history the service counts as empty into NULL
// instead of a list.
constexpr ListCall kListeningHistory{soap_call_TunelarkDirectLibrary__getMemberListeningHistory,
                                     member,
                                     &LiteTrackMetadataList::tracks,
                                     track_record,
                                     TUNELARK_METADATA_TRACK,
                                     counts_items<LiteTrackMetadataList>};
constexpr ListCall kAlbumsForYou{soap_call_TunelarkDirectLibrary__getAlbumsForYou, member,
                                 &LiteAlbumMetadataList::albums, album_by_name, TUNELARK_METADATA_ALBUM};
// This call has no wrapper object with an array member: its result is itself the track array,
// which WholeResult{} says in place of a member pointer.
constexpr ListCall kInstantPlaylist{soap_call_TunelarkDirectLibrary__getInstantPlaylist, member, WholeResult{},
                                    track_record, TUNELARK_METADATA_TRACK};

// Checks the preconditions shared by the library calls.
void check_library(const TunelarkClient *tunelark) {
  // g_assert aborts the program, so a missing client or context is a caller's error and not a
  // failed call. GLib drops these checks when G_DISABLE_ASSERT is defined.
  g_assert(tunelark);
  g_assert(tunelark->library_soap);
}

// Runs a list call of the table on the library context for the member signed in now.
template <class Row>
TunelarkMetadataList *library_list(TunelarkClient *tunelark, const Row &row, const char *id = nullptr, int start = 0,
                                   int end = 0) {
  check_library(tunelark);
  // The record stays in this local until fetch_list returns, because the logon and password placed
  // in the request values are taken from its fields. Reading it on each call lets a later sign-in
  // take effect with the next request.
  TunelarkMember member = tunelark_member(tunelark);
  RequestValues values = client_values(tunelark);
  // Id, start and end are stored for every row; the row's request shape decides which of them are
  // sent. A plain member row therefore works with the defaults nullptr, 0 and 0.
  values.id = id;
  values.start = start;
  values.end = end;
  values.logon = text_or_null(member.logon);
  values.password = text_or_null(member.password);
  return fetch_list(*tunelark->library_soap, row, values);
}

// Sends a single-result request of the member on the library context and hands its result to
// `use`; `failed` when the call fails. Most requests send logon, cobrand id, password, then
// `args` and the developer key; the rating requests (`password_first`) send the password
// before the cobrand id.
template <bool password_first, class T, class Call, class Use, class... Args>
T member_call(TunelarkClient *tunelark, const Call &function, T failed, Use use, Args... args) {
  check_library(tunelark);
  // Held by value until the end of the function, since logon and password below are bare pointers
  // obtained from it.
  TunelarkMember member = tunelark_member(tunelark);
  const char *logon = text_or_null(member.logon);
  const char *password = text_or_null(member.password);
  const char *cobrand = tunelark->cobrandId.c_str();
  const char *key = tunelark->developerKey.c_str();
  TunelarkSoapCall call(*tunelark->library_soap);
  // The response type follows from the soap function passed in, so a caller never names it. The
  // empty braces start its result pointer as null.
  CallResponseOf<Call> response{};
  // Both branches are compiled for each instantiation. Password and cobrand id are both plain text
  // pointers, so a wrong password_first still compiles and merely sends the two values in each
  // other's place.
  bool sent = password_first ? send(call, function, response, logon, password, cobrand, args..., key)
                             : send(call, function, response, logon, cobrand, password, args..., key);
  // The callback runs while the call object is still alive. What it returns must not point into
  // the response, whose data belongs to the soap context; hence the callbacks here return a
  // number, a flag or a copied string.
  return sent ? use(result_of(response)) : failed;
}

// A rating call: the service's value, or -1.
template <class Call, class... Args>
int rating_call(TunelarkClient *tunelark, const Call &function, Args... args) {
  // The parameter is const auto * because each rating call may have its own result type; it needs
  // only a value member. A failed call and an absent result both give -1.
  return member_call<true>(
      tunelark, function, -1, [](const auto *rating) { return rating != nullptr ? rating->value : -1; }, args...);
}

// A change call: true when the service answered with its change record.
template <class Call, class... Args>
bool change_call(TunelarkClient *tunelark, const Call &function, Args... args) {
  // Only the presence of the record counts. Its contents are not looked at, so a caller cannot
  // learn more than yes or no.
  return member_call<false>(
      tunelark, function, false, [](const auto *change) { return change != nullptr; }, args...);
}

}  // namespace

TunelarkMetadataList *tunelark_direct_get_all_tracks_in_library(TunelarkClient *tunelark) {
  return library_list(tunelark, kAllTracks);
}

TunelarkMetadataList *tunelark_direct_get_all_artists_in_library(TunelarkClient *tunelark) {
  return library_list(tunelark, kAllArtists);
}

TunelarkMetadataList *tunelark_direct_get_all_albums_in_library(TunelarkClient *tunelark) {
  return library_list(tunelark, kAllAlbums);
}

TunelarkMetadataList *tunelark_direct_get_all_genres_in_library(TunelarkClient *tunelark) {
  return library_list(tunelark, kAllGenres);
}

TunelarkMetadataList *tunelark_direct_get_all_tracks_for_album_in_library(TunelarkClient *tunelark,
                                                                          const char *album_id) {
  g_assert(album_id);
  return library_list(tunelark, kTracksForAlbum, album_id);
}

TunelarkMetadataList *tunelark_direct_get_all_albums_for_artist_in_library(TunelarkClient *tunelark,
                                                                           const char *artist_id) {
  g_assert(artist_id);
  return library_list(tunelark, kAlbumsForArtist, artist_id);
}

TunelarkMetadataList *tunelark_direct_get_all_artists_for_genre_in_library(TunelarkClient *tunelark,
                                                                           const char *genre_id) {
  g_assert(genre_id);
  return library_list(tunelark, kArtistsForGenre, genre_id);
}

TunelarkMetadataList *tunelark_direct_get_all_stations_in_library(TunelarkClient *tunelark) {
  return library_list(tunelark, kAllStations);
}

// The range is handed on as given, and nullptr fills the id slot that the playlist request does
// not send.
TunelarkMetadataList *tunelark_direct_get_all_playlists_in_library(TunelarkClient *tunelark, int start, int end) {
  return library_list(tunelark, kPlaylists, nullptr, start, end);
}

TunelarkMetadataList *tunelark_direct_get_user_listening_history(TunelarkClient *tunelark) {
  return library_list(tunelark, kListeningHistory);
}

TunelarkMetadataList *tunelark_direct_get_albums_for_you(TunelarkClient *tunelark) {
  return library_list(tunelark, kAlbumsForYou);
}

TunelarkMetadataList *tunelark_direct_get_instant_playlist(TunelarkClient *tunelark) {
  return library_list(tunelark, kInstantPlaylist);
}

char *tunelark_direct_station_get_next_track(TunelarkClient *tunelark, const char *station_id) {
  g_assert(station_id);
  // The cast gives the failure value the type char *, from which member_call deduces its return
  // type; a bare nullptr would deduce a type that cannot hold the copied id. g_strdup returns NULL
  // for a NULL id, so a track without an id looks like no track. The caller releases the copy with
  // g_free.
  return member_call<false>(
      tunelark, soap_call_TunelarkDirectLibrary__getNextTrack, static_cast<char *>(nullptr),
      [](const LiteTrackMetadata *track) { return track != nullptr ? g_strdup(track->trackId) : nullptr; }, station_id);
}

int tunelark_direct_get_rating(TunelarkClient *tunelark, const char *id) {
  g_assert(id);
  // Sent as logon, password, cobrand id, id, developer key: rating_call fixes the password-first
  // order.
  return rating_call(tunelark, soap_call_TunelarkDirectLibrary__getRating, id);
}

int tunelark_direct_get_rating_for_track(TunelarkClient *tunelark, const char *track_id) {
  g_assert(track_id);
  return rating_call(tunelark, soap_call_TunelarkDirectLibrary__getRatingForTrack, track_id);
}

int tunelark_direct_set_rating_for_track(TunelarkClient *tunelark, const char *track_id, int rating) {
  g_assert(track_id);
  // A rating of 4 goes out as logon, password, cobrand id, track id, 4, developer key. The number
  // is not range-checked here, and the value returned is read from the answer, not echoed from the
  // argument.
  return rating_call(tunelark, soap_call_TunelarkDirectLibrary__setRatingForTrack, track_id, rating);
}

bool tunelark_direct_add_track_to_library(TunelarkClient *tunelark, const char *track_id) {
  g_assert(track_id);
  // False covers both a failed request and an answer without a change record, so it does not prove
  // that the library is unchanged.
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__addTrackToLibrary, track_id);
}

bool tunelark_direct_remove_track_from_library(TunelarkClient *tunelark, const char *track_id) {
  g_assert(track_id);
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__removeTrackFromLibrary, track_id);
}

bool tunelark_direct_add_album_to_library(TunelarkClient *tunelark, const char *album_id) {
  g_assert(album_id);
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__addAlbumToLibrary, album_id);
}

bool tunelark_direct_remove_album_from_library(TunelarkClient *tunelark, const char *album_id) {
  g_assert(album_id);
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__removeAlbumFromLibrary, album_id);
}

bool tunelark_direct_add_station_to_library(TunelarkClient *tunelark, const char *station_id) {
  g_assert(station_id);
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__addStationToLibrary, station_id);
}

bool tunelark_direct_remove_station_from_library(TunelarkClient *tunelark, const char *station_id) {
  g_assert(station_id);
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__removeStationFromLibrary, station_id);
}

bool tunelark_direct_remove_playlist_from_library(TunelarkClient *tunelark, const char *playlist_id) {
  g_assert(playlist_id);
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__removePlaylistFromLibrary, playlist_id);
}

bool tunelark_direct_add_playlist_to_library(TunelarkClient *tunelark, const char *playlist_id, const char *title) {
  g_assert(playlist_id);
  g_assert(title);
  // Id and title are both text and travel in this order, so swapping them would compile. The
  // answer is reduced to a flag: the new playlist's id is not handed back, and a caller who needs
  // it has to fetch the playlists again.
  return change_call(tunelark, soap_call_TunelarkDirectLibrary__createMemberPlaylistFromPlaylist, playlist_id, title);
}
