// Request and response records of the library service. Operations whose parameters are the same
// share one request record; each operation has its own name for it, TunelarkDirectLibrary__<op>.
// The members stand in wire order. Rating operations (and publishToPlaylistCentral) send the
// password before the cobrand id; every other operation sends the cobrand id first.
#pragma once

#include "soap/library/records.h"

namespace tunelark::soap::library {

// The developer key alone.
struct KeyRequest {
  // The one request without credentials, used by getVersionString alone. In the other request
  // records the developer key comes last, after whatever parameters the operation adds.
  char *developerKey;
};
// The member's credentials and the developer key.
struct MemberRequest {
  // Twenty operations share this record, so a member added, renamed or moved here changes the
  // request of all of them. The four members have one type, so a brace initializer with two values
  // swapped still compiles; the values must follow the declared order.
  char *logon, *cobrandId, *password, *developerKey;
};
// A rating request of the member: password before cobrandId.
struct RaterRequest {
  // This holds the same four members as MemberRequest, with the middle two exchanged. The
  // positional values {logon, cobrandId, password, key} that suit MemberRequest would compile here
  // too, but would put the cobrand id in password and the password in cobrandId.
  char *logon, *password, *cobrandId, *developerKey;
};
// A page of a whole-library list.
struct MemberPageRequest {
  // Serves the paged forms of the artist, album, genre, playlist, track and station lists. The
  // matching getAll and getIndexOfAll operations take MemberRequest, which has no bounds.
  char *logon, *cobrandId, *password;
  // Both bounds are plain ints without default values. A local record declared without an
  // initializer holds indeterminate bounds and pointers, while one declared with {} starts with
  // both bounds 0 and the pointers null. Nothing in the record checks that start comes before end.
  int start, end;
  char *developerKey;
};
// A page of the member's ratings.
struct RaterPageRequest {
  // Used by the paged track, album and artist rating lists. It differs from MemberPageRequest only
  // in the order of password and cobrandId, so take care when moving code from one to the other.
  char *logon, *password, *cobrandId;
  int start, end;
  char *developerKey;
};
// One album of the library.
struct AlbumRequest {
  // Used to add or remove one album and to fetch all tracks of an album. These aliases name one
  // C++ type, so overloads or template specializations on the request type cannot tell adding from
  // removing; the operation has to be chosen by other means.
  char *logon, *cobrandId, *password, *albumId, *developerKey;
};
// One artist of the library.
struct ArtistRequest {
  // Serves the unpaged album and track lists of an artist, the album index and the tracks grouped
  // by album. The paged forms of the lists take ArtistPageRequest.
  char *logon, *cobrandId, *password, *artistId, *developerKey;
};
// One genre (or genre tree) of the library.
struct GenreRequest {
  // The record carries no flag that tells a single genre from a genre tree. The same genreId goes
  // into both kinds of request, and only the operation called makes the difference.
  char *logon, *cobrandId, *password, *genreId, *developerKey;
};
// One track.
struct TrackRequest {
  // addTrackToLibrary and removeTrackFromLibrary are both this type, so a record filled for one is
  // accepted by the compiler for the other. The batch forms take TrackIdsRequest instead.
  char *logon, *cobrandId, *password, *trackId, *developerKey;
};
// One station.
struct StationRequest {
  // Besides adding and removing a station, this is the request of getNextTrack, whose response is
  // a single track record. A change made for the library operations therefore reaches that call as
  // well.
  char *logon, *cobrandId, *password, *stationId, *developerKey;
};
// One playlist.
struct PlaylistRequest {
  // Used both to remove a playlist from the library and to add a subscription playlist to it, two
  // opposite effects behind one type.
  char *logon, *cobrandId, *password, *playlistId, *developerKey;
};
// A new empty member playlist.
struct NewPlaylistRequest {
  // There is no playlist id among the parameters, since the playlist does not exist yet. The name
  // takes the fourth place, where PlaylistRequest has playlistId.
  char *logon, *cobrandId, *password, *newPlaylistName, *developerKey;
};
// The member's new alias.
struct AliasRequest {
  // Used by createMemberAlias, which has no response record below; its result reaches the caller
  // as a primitive value.
  char *logon, *cobrandId, *password, *alias, *developerKey;
};
// The rating of one item of any kind.
struct RatingRequest {
  // Shared by getRating, which returns a Rating record, and clearRating, whose result is
  // primitive. The three records that follow have the same types in the same order and differ only
  // in the name of the fourth member, which is what keeps them from being one record.
  char *logon, *password, *cobrandId, *id, *developerKey;
};
// The rating of one track.
struct TrackRatingRequest {
  // Used by getRatingForTrack and clearTrackRating. It is a distinct type from RatingRequest, so
  // the two cannot be assigned to each other even though their layouts match.
  char *logon, *password, *cobrandId, *trackId, *developerKey;
};
// The rating of one album.
struct AlbumRatingRequest {
  char *logon, *password, *cobrandId, *albumId, *developerKey;
};
// The rating of one artist.
struct ArtistRatingRequest {
  char *logon, *password, *cobrandId, *artistId, *developerKey;
};
// A new rating of one item of any kind.
struct SetRatingRequest {
  // The item id comes before the new value. With the values in order, a call for item "42" with
  // rating 5 is {logon, password, cobrandId, "42", 5, developerKey}.
  char *logon, *password, *cobrandId, *id;
  // Held by value, so the record cannot express "no rating": a zero-initialized record carries 0
  // like any other number. Taking a rating away is a separate operation, clearRating, whose
  // request has no value. No range is enforced here.
  int rating;
  char *developerKey;
};
// A new rating of one track.
struct SetTrackRatingRequest {
  char *logon, *password, *cobrandId, *trackId;
  // The track form keeps the value in the same place as SetRatingRequest, between the id and the
  // developer key. Its counterpart for removal is clearTrackRating with TrackRatingRequest.
  int rating;
  char *developerKey;
};
// A new rating of one album.
struct SetAlbumRatingRequest {
  char *logon, *password, *cobrandId, *albumId;
  // As a plain int between two char pointers, the value gives the compiler some help: an
  // initializer that leaves it out puts the developer key pointer here and does not compile.
  int rating;
  char *developerKey;
};
// A new rating of one artist.
struct SetArtistRatingRequest {
  char *logon, *password, *cobrandId, *artistId;
  // The three typed setters differ from SetRatingRequest only in the name of the id member, so a
  // change to the value's type or place has to be made in all four records.
  int rating;
  char *developerKey;
};
// A page of the tracks of one album.
struct AlbumPageRequest {
  // The id stands before the bounds here and in the two page records that follow.
  // MemberPageRequest has no id, so its bounds come one place earlier.
  char *logon, *cobrandId, *password, *albumId;
  int start, end;
  char *developerKey;
};
// A page of the items of one artist.
struct ArtistPageRequest {
  // Three operations use this: the albums of an artist, the artist's tracks, and those tracks
  // grouped by album. The first returns an album list and the other two a track list, so the
  // request type does not tell which response type belongs to it.
  char *logon, *cobrandId, *password, *artistId;
  int start, end;
  char *developerKey;
};
// A page of the items of one genre (or genre tree).
struct GenrePageRequest {
  // Covers tracks and artists, each for a genre and for a genre tree, and albums for a genre tree.
  // As in GenreRequest, the choice between genre and tree lies in the operation and not in the
  // data.
  char *logon, *cobrandId, *password, *genreId;
  int start, end;
  char *developerKey;
};
// One track for a member playlist.
struct PlaylistTrackRequest {
  // The playlist comes first, then the track. Both ids are char pointers, so swapping them is not
  // caught at compile time.
  char *logon, *cobrandId, *password, *playlistId, *trackId, *developerKey;
};
// A new name for a member playlist.
struct RenamePlaylistRequest {
  // playlistId picks the playlist and playlistName is the name it is to have. CopyPlaylistRequest
  // has the same shape, but there the id names the source and the name belongs to the new
  // playlist.
  char *logon, *cobrandId, *password, *playlistId, *playlistName, *developerKey;
};
// A member playlist made from another playlist.
struct CopyPlaylistRequest {
  // Two playlists are involved: the source, given by id, and the new one, given only by name.
  char *logon, *cobrandId, *password, *playlistId, *newPlaylistName, *developerKey;
};
// The library changes since a point in time.
struct ChangesRequest {
  char *logon, *cobrandId, *password;
  // Held by value, so a request carries some point in time even if the caller sets none; a
  // zero-initialized record has 0. Where time_t counts seconds, as on POSIX systems, time(nullptr)
  // - 86400 asks for the changes of the last day.
  time_t since;
  char *developerKey;
};
// The ratings of several items.
struct RatingsRequest {
  char *logon, *password, *cobrandId;
  // A raw pointer to one array record, not to the first of several strings. The request has no
  // destructor and does not free it, and copying the request copies only the pointer, so the array
  // must stay alive as long as any copy is in use.
  ArrayOf_xsd__string *ids;
  char *developerKey;
};
// Several albums.
struct AlbumIdsRequest {
  char *logon, *cobrandId, *password;
  // Used for adding and for removing several albums. The single-album forms take AlbumRequest,
  // where a plain albumId stands in this place.
  ArrayOf_xsd__string *albumIds;
  char *developerKey;
};
// Several tracks.
struct TrackIdsRequest {
  char *logon, *cobrandId, *password;
  // The array type is the one used for album, artist and general item ids. The compiler therefore
  // cannot notice album ids handed to a track operation; only the member name tells the kind.
  ArrayOf_xsd__string *trackIds;
  char *developerKey;
};
// Several tracks for a member playlist.
struct PlaylistTrackIdsRequest {
  // addTracksToMemberPlaylist and updateMemberPlaylist share this record, and nothing in it says
  // which of the two is meant. Filling it is the same for both; the operation called decides what
  // happens to the playlist.
  char *logon, *cobrandId, *password, *playlistId;
  ArrayOf_xsd__string *trackIds;
  char *developerKey;
};
// A new station made from artists.
struct NewStationRequest {
  // Here the name comes before the array. PlaylistFromTracksRequest has them the other way round,
  // with the name after the track ids, so the two creating operations cannot be filled by the same
  // pattern.
  char *logon, *cobrandId, *password, *stationName;
  ArrayOf_xsd__string *artistIds;
  char *developerKey;
};
// A new member playlist made from tracks.
struct PlaylistFromTracksRequest {
  char *logon, *cobrandId, *password;
  // The array follows the credentials directly, and the name of the new playlist comes after it,
  // next to the developer key. Both neighbours at the end are char pointers and can be swapped
  // unnoticed.
  ArrayOf_xsd__string *trackIds;
  char *newPlaylistName, *developerKey;
};
// New ratings of items of any kind.
struct LiteRatingsRequest {
  char *logon, *password, *cobrandId;
  // The four batch rating records point to the same array type. What differs is the member name,
  // so an array built for albums also fits the track record as far as the compiler can tell.
  ArrayOf_TunelarkDirectLibrary2__LiteRating *liteRatings;
  char *developerKey;
};
// New ratings of tracks.
struct TrackLiteRatingsRequest {
  char *logon, *password, *cobrandId;
  // Like the id arrays, this is a borrowed pointer: the request neither allocates nor frees the
  // ratings, and the caller keeps them valid while the request is in use.
  ArrayOf_TunelarkDirectLibrary2__LiteRating *trackLiteRatings;
  char *developerKey;
};
// New ratings of albums.
struct AlbumLiteRatingsRequest {
  char *logon, *password, *cobrandId;
  ArrayOf_TunelarkDirectLibrary2__LiteRating *albumLiteRatings;
  char *developerKey;
};
// New ratings of artists.
struct ArtistLiteRatingsRequest {
  char *logon, *password, *cobrandId;
  ArrayOf_TunelarkDirectLibrary2__LiteRating *artistLiteRatings;
  char *developerKey;
};
// A playlist for the playlist centre.
struct PublishRequest {
  char *logon, *password, *cobrandId;
  // A pointer to a whole playlist record, in contrast to the other playlist requests, which
  // identify a playlist by id or name. The record it points to must outlive the request.
  TunelarkDirectLibrary2__PlaylistCentralPlaylist *playlist;
  char *developerKey;
};

}  // namespace tunelark::soap::library

// The request record of each operation, in the service's operation order.
using TunelarkDirectLibrary__setRating = tunelark::soap::library::SetRatingRequest;
using TunelarkDirectLibrary__getRating = tunelark::soap::library::RatingRequest;
using TunelarkDirectLibrary__getMemberLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__addTracksToLibrary = tunelark::soap::library::TrackIdsRequest;
using TunelarkDirectLibrary__removeTracksFromLibrary = tunelark::soap::library::TrackIdsRequest;
using TunelarkDirectLibrary__addAlbumsToLibrary = tunelark::soap::library::AlbumIdsRequest;
using TunelarkDirectLibrary__removeAlbumsFromLibrary = tunelark::soap::library::AlbumIdsRequest;
using TunelarkDirectLibrary__removePlaylistFromLibrary = tunelark::soap::library::PlaylistRequest;
using TunelarkDirectLibrary__addSubscriptionPlaylistToLibrary = tunelark::soap::library::PlaylistRequest;
using TunelarkDirectLibrary__renameMemberPlaylist = tunelark::soap::library::RenamePlaylistRequest;
using TunelarkDirectLibrary__addStationToLibrary = tunelark::soap::library::StationRequest;
using TunelarkDirectLibrary__removeStationFromLibrary = tunelark::soap::library::StationRequest;
using TunelarkDirectLibrary__addTrackToLibrary = tunelark::soap::library::TrackRequest;
using TunelarkDirectLibrary__removeTrackFromLibrary = tunelark::soap::library::TrackRequest;
using TunelarkDirectLibrary__addAlbumToLibrary = tunelark::soap::library::AlbumRequest;
using TunelarkDirectLibrary__removeAlbumFromLibrary = tunelark::soap::library::AlbumRequest;
using TunelarkDirectLibrary__getMemberLibraryChanges = tunelark::soap::library::ChangesRequest;
using TunelarkDirectLibrary__getInstantPlaylist = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getNextTrack = tunelark::soap::library::StationRequest;
using TunelarkDirectLibrary__setRatings = tunelark::soap::library::LiteRatingsRequest;
using TunelarkDirectLibrary__getAlbumsForYou = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getRatings = tunelark::soap::library::RatingsRequest;
using TunelarkDirectLibrary__getVersionString = tunelark::soap::library::KeyRequest;
using TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getArtistsInLibrary = tunelark::soap::library::MemberPageRequest;
using TunelarkDirectLibrary__getAllArtistsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getIndexOfAllArtistsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getAlbumsForArtistInLibrary = tunelark::soap::library::ArtistPageRequest;
using TunelarkDirectLibrary__getAllAlbumsForArtistInLibrary = tunelark::soap::library::ArtistRequest;
using TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibrary = tunelark::soap::library::ArtistRequest;
using TunelarkDirectLibrary__getAlbumsInLibrary = tunelark::soap::library::MemberPageRequest;
using TunelarkDirectLibrary__getAllAlbumsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getIndexOfAllAlbumsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getTracksForAlbumInLibrary = tunelark::soap::library::AlbumPageRequest;
using TunelarkDirectLibrary__getAllTracksForAlbumInLibrary = tunelark::soap::library::AlbumRequest;
using TunelarkDirectLibrary__getGenresInLibrary = tunelark::soap::library::MemberPageRequest;
using TunelarkDirectLibrary__getAllGenresInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getIndexOfAllGenresInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getTracksForGenreInLibrary = tunelark::soap::library::GenrePageRequest;
using TunelarkDirectLibrary__getAllTracksForGenreInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getTracksForGenreTreeInLibrary = tunelark::soap::library::GenrePageRequest;
using TunelarkDirectLibrary__getAllTracksForGenreTreeInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getAlbumsForGenreTreeInLibrary = tunelark::soap::library::GenrePageRequest;
using TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getArtistsForGenreInLibrary = tunelark::soap::library::GenrePageRequest;
using TunelarkDirectLibrary__getAllArtistsForGenreInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getArtistsForGenreTreeInLibrary = tunelark::soap::library::GenrePageRequest;
using TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibrary = tunelark::soap::library::GenreRequest;
using TunelarkDirectLibrary__getTracksForArtistInLibrary = tunelark::soap::library::ArtistPageRequest;
using TunelarkDirectLibrary__getAllTracksForArtistInLibrary = tunelark::soap::library::ArtistRequest;
using TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibrary = tunelark::soap::library::ArtistPageRequest;
using TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibrary = tunelark::soap::library::ArtistRequest;
using TunelarkDirectLibrary__getPlaylistsInLibrary = tunelark::soap::library::MemberPageRequest;
using TunelarkDirectLibrary__getAllPlaylistsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getTracksInLibrary = tunelark::soap::library::MemberPageRequest;
using TunelarkDirectLibrary__getAllTracksInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getIndexOfAllTracksInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__addTracksToMemberPlaylist = tunelark::soap::library::PlaylistTrackIdsRequest;
using TunelarkDirectLibrary__addTrackToMemberPlaylist = tunelark::soap::library::PlaylistTrackRequest;
using TunelarkDirectLibrary__createMemberPlaylistFromPlaylist = tunelark::soap::library::CopyPlaylistRequest;
using TunelarkDirectLibrary__createMemberPlaylistFromTracks = tunelark::soap::library::PlaylistFromTracksRequest;
using TunelarkDirectLibrary__createEmptyMemberPlaylist = tunelark::soap::library::NewPlaylistRequest;
using TunelarkDirectLibrary__updateMemberPlaylist = tunelark::soap::library::PlaylistTrackIdsRequest;
using TunelarkDirectLibrary__getAllStationsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getStationsInLibrary = tunelark::soap::library::MemberPageRequest;
using TunelarkDirectLibrary__getIndexOfAllStationsInLibrary = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__createAndAddStationToLibrary = tunelark::soap::library::NewStationRequest;
using TunelarkDirectLibrary__getLastDateLibraryUpdated = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getMemberListeningHistory = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getMemberRecentListeningHistory = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__getMemberProperties = tunelark::soap::library::MemberRequest;
using TunelarkDirectLibrary__createMemberAlias = tunelark::soap::library::AliasRequest;
using TunelarkDirectLibrary__getRatingForTrack = tunelark::soap::library::TrackRatingRequest;
using TunelarkDirectLibrary__getRatingForArtist = tunelark::soap::library::ArtistRatingRequest;
using TunelarkDirectLibrary__getRatingForAlbum = tunelark::soap::library::AlbumRatingRequest;
using TunelarkDirectLibrary__setRatingForTrack = tunelark::soap::library::SetTrackRatingRequest;
using TunelarkDirectLibrary__setRatingForArtist = tunelark::soap::library::SetArtistRatingRequest;
using TunelarkDirectLibrary__setRatingForAlbum = tunelark::soap::library::SetAlbumRatingRequest;
using TunelarkDirectLibrary__clearRating = tunelark::soap::library::RatingRequest;
using TunelarkDirectLibrary__clearTrackRating = tunelark::soap::library::TrackRatingRequest;
using TunelarkDirectLibrary__clearAlbumRating = tunelark::soap::library::AlbumRatingRequest;
using TunelarkDirectLibrary__clearArtistRating = tunelark::soap::library::ArtistRatingRequest;
using TunelarkDirectLibrary__getAllRatingsForMember = tunelark::soap::library::RaterRequest;
using TunelarkDirectLibrary__getAllTrackRatingsForMember = tunelark::soap::library::RaterRequest;
using TunelarkDirectLibrary__getTrackRatingsForMember = tunelark::soap::library::RaterPageRequest;
using TunelarkDirectLibrary__getAllAlbumRatingsForMember = tunelark::soap::library::RaterRequest;
using TunelarkDirectLibrary__getAlbumRatingsForMember = tunelark::soap::library::RaterPageRequest;
using TunelarkDirectLibrary__getAllArtistRatingsForMember = tunelark::soap::library::RaterRequest;
using TunelarkDirectLibrary__getArtistRatingsForMember = tunelark::soap::library::RaterPageRequest;
using TunelarkDirectLibrary__setTrackRatings = tunelark::soap::library::TrackLiteRatingsRequest;
using TunelarkDirectLibrary__setAlbumRatings = tunelark::soap::library::AlbumLiteRatingsRequest;
using TunelarkDirectLibrary__setArtistRatings = tunelark::soap::library::ArtistLiteRatingsRequest;
using TunelarkDirectLibrary__publishToPlaylistCentral = tunelark::soap::library::PublishRequest;

// Response records of the operations whose result is a record, a list or an array: the one
// member points to the result, null when the response carried none. A primitive result
// (boolean, dateTime, text) comes back in the caller's own variable instead.
struct TunelarkDirectLibrary__setRatingResponse {
  // The pointer has no default value, so a response declared without an initializer does not start
  // out null. Declare it with {} if null is to be tested before the call has filled it.
  TunelarkDirectLibrary2__Rating *setRatingReturn;
};
// The response records are separate structs, not aliases like the requests, because the member
// name repeats the operation name with Return added. Code that reads a result must therefore name
// the operation's own member, even where the result types agree.
struct TunelarkDirectLibrary__getRatingResponse {
  TunelarkDirectLibrary2__Rating *getRatingReturn;
};
struct TunelarkDirectLibrary__getMemberLibraryResponse {
  TunelarkDirectLibrary2__MemberLibrary *getMemberLibraryReturn;
};
// The single and batch forms of adding and removing tracks return the same result type, so code
// that handles the change can be shared once the pointer has been read.
struct TunelarkDirectLibrary__addTracksToLibraryResponse {
  TunelarkDirectLibrary2__TracksChangedLibraryModificationResult *addTracksToLibraryReturn;
};
struct TunelarkDirectLibrary__removeTracksFromLibraryResponse {
  TunelarkDirectLibrary2__TracksChangedLibraryModificationResult *removeTracksFromLibraryReturn;
};
struct TunelarkDirectLibrary__addAlbumsToLibraryResponse {
  TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult *addAlbumsToLibraryReturn;
};
struct TunelarkDirectLibrary__removeAlbumsFromLibraryResponse {
  TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult *removeAlbumsFromLibraryReturn;
};
// Operations that change playlists return one common result type, whether they add, remove,
// rename, create or fill a playlist.
struct TunelarkDirectLibrary__removePlaylistFromLibraryResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *removePlaylistFromLibraryReturn;
};
struct TunelarkDirectLibrary__addSubscriptionPlaylistToLibraryResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *addSubscriptionPlaylistToLibraryReturn;
};
struct TunelarkDirectLibrary__renameMemberPlaylistResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *renameMemberPlaylistReturn;
};
struct TunelarkDirectLibrary__addStationToLibraryResponse {
  TunelarkDirectLibrary2__StationsChangedLibraryModificationResult *addStationToLibraryReturn;
};
struct TunelarkDirectLibrary__removeStationFromLibraryResponse {
  TunelarkDirectLibrary2__StationsChangedLibraryModificationResult *removeStationFromLibraryReturn;
};
struct TunelarkDirectLibrary__addTrackToLibraryResponse {
  TunelarkDirectLibrary2__TracksChangedLibraryModificationResult *addTrackToLibraryReturn;
};
struct TunelarkDirectLibrary__removeTrackFromLibraryResponse {
  TunelarkDirectLibrary2__TracksChangedLibraryModificationResult *removeTrackFromLibraryReturn;
};
struct TunelarkDirectLibrary__addAlbumToLibraryResponse {
  TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult *addAlbumToLibraryReturn;
};
struct TunelarkDirectLibrary__removeAlbumFromLibraryResponse {
  TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult *removeAlbumFromLibraryReturn;
};
struct TunelarkDirectLibrary__getMemberLibraryChangesResponse {
  TunelarkDirectLibrary2__MemberLibraryChanges *getMemberLibraryChangesReturn;
};
// Both instant playlist operations return a plain array record, while the track list operations
// return a LiteTrackMetadataList. The two are unrelated types as far as these declarations show,
// so a handler for one does not take the other.
struct TunelarkDirectLibrary__getInstantPlaylistResponse {
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *getInstantPlaylistReturn;
};
// The result is one track record, not a list, so a null pointer is the only sign in this struct
// that no track came back.
struct TunelarkDirectLibrary__getNextTrackResponse {
  TunelarkDirectLibrary2__LiteTrackMetadata *getNextTrackReturn;
};
// The batch form returns an array of Rating, where setRating returns a single one. The same split
// runs through the track, album and artist setters.
struct TunelarkDirectLibrary__setRatingsResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *setRatingsReturn;
};
struct TunelarkDirectLibrary__getAlbumsForYouResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAlbumsForYouReturn;
};
struct TunelarkDirectLibrary__getRatingsResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getRatingsReturn;
};
struct TunelarkDirectLibrary__getInstantPlaylistBasedOnMemberLibraryResponse {
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *getInstantPlaylistBasedOnMemberLibraryReturn;
};
struct TunelarkDirectLibrary__getArtistsInLibraryResponse {
  TunelarkDirectLibrary3__LiteArtistMetadataList *getArtistsInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllArtistsInLibraryResponse {
  TunelarkDirectLibrary3__LiteArtistMetadataList *getAllArtistsInLibraryReturn;
};
// The index operations return an AlphaIndex, whatever kind of item they index. The kind is known
// only from the operation that was called.
struct TunelarkDirectLibrary__getIndexOfAllArtistsInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllArtistsInLibraryReturn;
};
// Paged and unpaged forms return the same list type, here LiteAlbumMetadataList. The response type
// alone does not tell a page from the whole list, so the caller has to remember which it asked
// for.
struct TunelarkDirectLibrary__getAlbumsForArtistInLibraryResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAlbumsForArtistInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllAlbumsForArtistInLibraryResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAllAlbumsForArtistInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllAlbumsForArtistInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllAlbumsForArtistInLibraryReturn;
};
struct TunelarkDirectLibrary__getAlbumsInLibraryResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAlbumsInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllAlbumsInLibraryResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAllAlbumsInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllAlbumsInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllAlbumsInLibraryReturn;
};
struct TunelarkDirectLibrary__getTracksForAlbumInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getTracksForAlbumInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllTracksForAlbumInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getAllTracksForAlbumInLibraryReturn;
};
struct TunelarkDirectLibrary__getGenresInLibraryResponse {
  TunelarkDirectLibrary3__LiteGenreMetadataList *getGenresInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllGenresInLibraryResponse {
  TunelarkDirectLibrary3__LiteGenreMetadataList *getAllGenresInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllGenresInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllGenresInLibraryReturn;
};
struct TunelarkDirectLibrary__getTracksForGenreInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getTracksForGenreInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllTracksForGenreInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getAllTracksForGenreInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllTracksForGenreInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllTracksForGenreInLibraryReturn;
};
struct TunelarkDirectLibrary__getTracksForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getTracksForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllTracksForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getAllTracksForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllTracksForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllTracksForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getAlbumsForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAlbumsForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllAlbumsForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary3__LiteAlbumMetadataList *getAllAlbumsForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllAlbumsForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllAlbumsForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getArtistsForGenreInLibraryResponse {
  TunelarkDirectLibrary3__LiteArtistMetadataList *getArtistsForGenreInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllArtistsForGenreInLibraryResponse {
  TunelarkDirectLibrary3__LiteArtistMetadataList *getAllArtistsForGenreInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllArtistsForGenreInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllArtistsForGenreInLibraryReturn;
};
struct TunelarkDirectLibrary__getArtistsForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary3__LiteArtistMetadataList *getArtistsForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllArtistsForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary3__LiteArtistMetadataList *getAllArtistsForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllArtistsForGenreTreeInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllArtistsForGenreTreeInLibraryReturn;
};
struct TunelarkDirectLibrary__getTracksForArtistInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getTracksForArtistInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllTracksForArtistInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getAllTracksForArtistInLibraryReturn;
};
// Grouping by album does not show in the type: the result is the same LiteTrackMetadataList as for
// the ungrouped tracks of an artist.
struct TunelarkDirectLibrary__getTracksGroupedByAlbumForArtistInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getTracksGroupedByAlbumForArtistInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllTracksGroupedByAlbumForArtistInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getAllTracksGroupedByAlbumForArtistInLibraryReturn;
};
struct TunelarkDirectLibrary__getPlaylistsInLibraryResponse {
  TunelarkDirectLibrary3__LitePlaylistMetadataList *getPlaylistsInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllPlaylistsInLibraryResponse {
  TunelarkDirectLibrary3__LitePlaylistMetadataList *getAllPlaylistsInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllPlaylistsInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllPlaylistsInLibraryReturn;
};
struct TunelarkDirectLibrary__getTracksInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getTracksInLibraryReturn;
};
struct TunelarkDirectLibrary__getAllTracksInLibraryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getAllTracksInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllTracksInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllTracksInLibraryReturn;
};
struct TunelarkDirectLibrary__addTracksToMemberPlaylistResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *addTracksToMemberPlaylistReturn;
};
struct TunelarkDirectLibrary__addTrackToMemberPlaylistResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *addTrackToMemberPlaylistReturn;
};
// The three creating operations also return the playlist change record, not a playlist record of
// their own.
struct TunelarkDirectLibrary__createMemberPlaylistFromPlaylistResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *createMemberPlaylistFromPlaylistReturn;
};
struct TunelarkDirectLibrary__createMemberPlaylistFromTracksResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *createMemberPlaylistFromTracksReturn;
};
struct TunelarkDirectLibrary__createEmptyMemberPlaylistResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *createEmptyMemberPlaylistReturn;
};
struct TunelarkDirectLibrary__updateMemberPlaylistResponse {
  TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult *updateMemberPlaylistReturn;
};
struct TunelarkDirectLibrary__getAllStationsInLibraryResponse {
  TunelarkDirectLibrary3__LiteStationMetadataList *getAllStationsInLibraryReturn;
};
struct TunelarkDirectLibrary__getStationsInLibraryResponse {
  TunelarkDirectLibrary3__LiteStationMetadataList *getStationsInLibraryReturn;
};
struct TunelarkDirectLibrary__getIndexOfAllStationsInLibraryResponse {
  TunelarkDirectLibrary2__AlphaIndex *getIndexOfAllStationsInLibraryReturn;
};
struct TunelarkDirectLibrary__createAndAddStationToLibraryResponse {
  TunelarkDirectLibrary2__StationsChangedLibraryModificationResult *createAndAddStationToLibraryReturn;
};
// Despite the similar names, the two history operations return different types: this one a track
// list, the recent one a list of TrackPlayedEvent entries. They take the same request type, so
// only the response side shows the difference.
struct TunelarkDirectLibrary__getMemberListeningHistoryResponse {
  TunelarkDirectLibrary3__LiteTrackMetadataList *getMemberListeningHistoryReturn;
};
struct TunelarkDirectLibrary__getMemberRecentListeningHistoryResponse {
  TunelarkDirectLibrary3__TrackPlayedEventList *getMemberRecentListeningHistoryReturn;
};
struct TunelarkDirectLibrary__getMemberPropertiesResponse {
  TunelarkDirectLibrary2__MemberProperties *getMemberPropertiesReturn;
};
struct TunelarkDirectLibrary__getRatingForTrackResponse {
  TunelarkDirectLibrary2__Rating *getRatingForTrackReturn;
};
struct TunelarkDirectLibrary__getRatingForArtistResponse {
  TunelarkDirectLibrary2__Rating *getRatingForArtistReturn;
};
struct TunelarkDirectLibrary__getRatingForAlbumResponse {
  TunelarkDirectLibrary2__Rating *getRatingForAlbumReturn;
};
struct TunelarkDirectLibrary__setRatingForTrackResponse {
  TunelarkDirectLibrary2__Rating *setRatingForTrackReturn;
};
struct TunelarkDirectLibrary__setRatingForArtistResponse {
  TunelarkDirectLibrary2__Rating *setRatingForArtistReturn;
};
struct TunelarkDirectLibrary__setRatingForAlbumResponse {
  TunelarkDirectLibrary2__Rating *setRatingForAlbumReturn;
};
// This is the one rating list that is not an array of Rating: it returns an AllUserRatings record.
// The track, album and artist lists below return the array, both paged and unpaged.
struct TunelarkDirectLibrary__getAllRatingsForMemberResponse {
  TunelarkDirectLibrary2__AllUserRatings *getAllRatingsForMemberReturn;
};
struct TunelarkDirectLibrary__getAllTrackRatingsForMemberResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getAllTrackRatingsForMemberReturn;
};
struct TunelarkDirectLibrary__getTrackRatingsForMemberResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getTrackRatingsForMemberReturn;
};
struct TunelarkDirectLibrary__getAllAlbumRatingsForMemberResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getAllAlbumRatingsForMemberReturn;
};
struct TunelarkDirectLibrary__getAlbumRatingsForMemberResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getAlbumRatingsForMemberReturn;
};
struct TunelarkDirectLibrary__getAllArtistRatingsForMemberResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getAllArtistRatingsForMemberReturn;
};
struct TunelarkDirectLibrary__getArtistRatingsForMemberResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *getArtistRatingsForMemberReturn;
};
// Takes the track ratings sent as LiteRating entries and returns Rating entries, a different type,
// so the request array cannot be reused to receive the answer.
struct TunelarkDirectLibrary__setTrackRatingsResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *setTrackRatingsReturn;
};
struct TunelarkDirectLibrary__setAlbumRatingsResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *setAlbumRatingsReturn;
};
struct TunelarkDirectLibrary__setArtistRatingsResponse {
  ArrayOf_TunelarkDirectLibrary2__Rating *setArtistRatingsReturn;
};
// Publishing returns the metadata of one playlist and not a
// PlaylistsChangedLibraryModificationResult, so it cannot go through the code that handles the
// member playlist changes.
struct TunelarkDirectLibrary__publishToPlaylistCentralResponse {
  TunelarkDirectLibrary2__LitePlaylistMetadata *publishToPlaylistCentralReturn;
};
