// The library unit's operation table: the field rows of its request records and one row per
// operation, in the service's operation order.
#include "soap/library/operations.h"

#include <cstddef>
#include <span>

namespace tunelark::soap::library {
namespace {

// A request record's field rows with its size.
struct Shape {
  // The span only points at the rows and owns nothing, so the array behind it has to outlive the
  // shape. The field arrays below are namespace-scope constants, which last as long as the
  // program; a shape made over a local array would dangle.
  std::span<const Field> fields;
  // This is the size of the whole record, padding included. The offsets in the rows are measured
  // inside that same record, so size and rows are meaningful only as a pair.
  std::size_t size;
};

// Request appears nowhere in the parameters, so each call must spell it out, while N is deduced
// from the array. Taking the array by reference keeps its length: member_fields has four rows, so
// N is 4 and the span covers four. The compiler does not check that the rows were written for
// Request; shape<KeyRequest>(member_fields) would also build, pairing offsets from one record with
// the size of another.
template <class Request, std::size_t N>
constexpr Shape shape(const Field (&fields)[N]) {
  // The array converts to a span that takes its count from N, so adding or dropping a row needs no
  // change here or in the shape's own line.
  return {fields, sizeof(Request)};
}

// One operation row: request element <name>, response <name>Response.
constexpr Operation op(const char *name, Shape request, Result result, std::uint8_t copies = 1) {
  // The shape is flattened into the row, so operations that share a shape point at the same field
  // rows instead of holding copies. For example, op("getVersionString", key_request, text) gives
  // that name, a span of one row, sizeof(KeyRequest), a string result and a copies value of 1.
  // Many of the reading rows pass 2 and publishToPlaylistCentral passes 4; the parameter is eight
  // bits wide, so 255 is the largest value it can hold.
  return {name, request.fields, request.size, result, copies};
}

// One member name supplies both the row's text, through #name, and its offset, so the two cannot
// drift apart; renaming a member in the record also changes the string in the row. The trailing
// argument is a type descriptor, which the Array and Record rows give. When it is left out, ##
// drops the comma before it, and the row ends after the offset. offsetof needs a standard-layout
// record, so a member with virtual functions, for instance, would break that.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }

// The row expands to {"developerKey", Kind::String, offsetof(KeyRequest, developerKey)}. This is
// the one request with no logon, password or cobrandId.
constexpr Field key_fields[] = {
    TL_FIELD(KeyRequest, developerKey, String),
};
// Used by getVersionString alone, the one operation here that names no member.
constexpr Shape key_request = shape<KeyRequest>(key_fields);
// The rows run logon, cobrandId, password. The rating requests put password before cobrandId
// instead, so check the order when copying rows from one family to the other.
constexpr Field member_fields[] = {
    TL_FIELD(MemberRequest, logon, String),
    TL_FIELD(MemberRequest, cobrandId, String),
    TL_FIELD(MemberRequest, password, String),
    TL_FIELD(MemberRequest, developerKey, String),
};
// This shape serves the operations that need nothing beyond the member, from getMemberLibrary and
// the getAll...InLibrary lists to getMemberProperties. A row added to its array reaches all of
// them at once.
constexpr Shape member_request = shape<MemberRequest>(member_fields);
// The same four names as member_fields, but with password ahead of cobrandId. The span keeps array
// order, so the two lists are not interchangeable even though they hold the same names.
constexpr Field rater_fields[] = {
    TL_FIELD(RaterRequest, logon, String),
    TL_FIELD(RaterRequest, password, String),
    TL_FIELD(RaterRequest, cobrandId, String),
    TL_FIELD(RaterRequest, developerKey, String),
};
// Shared by the four getAll...RatingsForMember style reads, which differ only in name, result and
// copies.
constexpr Shape rater_request = shape<RaterRequest>(rater_fields);
// start and end are Int rows, so the record members behind them must be integers of the type that
// Kind::Int stands for; the macro takes the kind on trust and does not compare it with the
// member's type.
constexpr Field member_page_fields[] = {
    TL_FIELD(MemberPageRequest, logon, String),    TL_FIELD(MemberPageRequest, cobrandId, String),
    TL_FIELD(MemberPageRequest, password, String), TL_FIELD(MemberPageRequest, start, Int),
    TL_FIELD(MemberPageRequest, end, Int),         TL_FIELD(MemberPageRequest, developerKey, String),
};
// Backs the paged lists such as getArtistsInLibrary, whose getAll counterparts use member_request
// and so carry no start or end.
constexpr Shape member_page_request = shape<MemberPageRequest>(member_page_fields);
// The paged form of rater_fields: start and end go in just before developerKey, and the
// password-first order stays.
constexpr Field rater_page_fields[] = {
    TL_FIELD(RaterPageRequest, logon, String),     TL_FIELD(RaterPageRequest, password, String),
    TL_FIELD(RaterPageRequest, cobrandId, String), TL_FIELD(RaterPageRequest, start, Int),
    TL_FIELD(RaterPageRequest, end, Int),          TL_FIELD(RaterPageRequest, developerKey, String),
};
// Used by the paged track, album and artist rating reads.
constexpr Shape rater_page_request = shape<RaterPageRequest>(rater_page_fields);
// The item's id sits between password and developerKey, a pattern that the artist, genre, track,
// station and playlist requests below repeat.
constexpr Field album_fields[] = {
    TL_FIELD(AlbumRequest, logon, String),        TL_FIELD(AlbumRequest, cobrandId, String),
    TL_FIELD(AlbumRequest, password, String),     TL_FIELD(AlbumRequest, albumId, String),
    TL_FIELD(AlbumRequest, developerKey, String),
};
// Reads and changes can share a shape: this one serves addAlbumToLibrary and
// removeAlbumFromLibrary as well as getAllTracksForAlbumInLibrary. Whether an operation only reads
// is marked on its table row, not here.
constexpr Shape album_request = shape<AlbumRequest>(album_fields);
// It differs from album_fields in a single name, yet needs its own record, because the row's text
// is taken from the member's name.
constexpr Field artist_fields[] = {
    TL_FIELD(ArtistRequest, logon, String),        TL_FIELD(ArtistRequest, cobrandId, String),
    TL_FIELD(ArtistRequest, password, String),     TL_FIELD(ArtistRequest, artistId, String),
    TL_FIELD(ArtistRequest, developerKey, String),
};
// Serves the unpaged reads for one artist, including the index of albums and the tracks grouped by
// album.
constexpr Shape artist_request = shape<ArtistRequest>(artist_fields);
constexpr Field genre_fields[] = {
    TL_FIELD(GenreRequest, logon, String),        TL_FIELD(GenreRequest, cobrandId, String),
    TL_FIELD(GenreRequest, password, String),     TL_FIELD(GenreRequest, genreId, String),
    TL_FIELD(GenreRequest, developerKey, String),
};
// The Genre and GenreTree operations send the same fields, so the operation name alone tells the
// two apart.
constexpr Shape genre_request = shape<GenreRequest>(genre_fields);
constexpr Field track_fields[] = {
    TL_FIELD(TrackRequest, logon, String),        TL_FIELD(TrackRequest, cobrandId, String),
    TL_FIELD(TrackRequest, password, String),     TL_FIELD(TrackRequest, trackId, String),
    TL_FIELD(TrackRequest, developerKey, String),
};
// Takes one track; the plural addTracksToLibrary and removeTracksFromLibrary use
// track_ids_request, whose trackIds row is an array.
constexpr Shape track_request = shape<TrackRequest>(track_fields);
constexpr Field station_fields[] = {
    TL_FIELD(StationRequest, logon, String),        TL_FIELD(StationRequest, cobrandId, String),
    TL_FIELD(StationRequest, password, String),     TL_FIELD(StationRequest, stationId, String),
    TL_FIELD(StationRequest, developerKey, String),
};
// Shared by adding a station, removing it and getNextTrack, which is why getNextTrack takes a
// station id and no track id.
constexpr Shape station_request = shape<StationRequest>(station_fields);
constexpr Field playlist_fields[] = {
    TL_FIELD(PlaylistRequest, logon, String),        TL_FIELD(PlaylistRequest, cobrandId, String),
    TL_FIELD(PlaylistRequest, password, String),     TL_FIELD(PlaylistRequest, playlistId, String),
    TL_FIELD(PlaylistRequest, developerKey, String),
};
// Used by removePlaylistFromLibrary and addSubscriptionPlaylistToLibrary; renaming and copying
// need a name as well and have shapes of their own.
constexpr Shape playlist_request = shape<PlaylistRequest>(playlist_fields);
constexpr Field new_playlist_fields[] = {
    TL_FIELD(NewPlaylistRequest, logon, String),        TL_FIELD(NewPlaylistRequest, cobrandId, String),
    TL_FIELD(NewPlaylistRequest, password, String),     TL_FIELD(NewPlaylistRequest, newPlaylistName, String),
    TL_FIELD(NewPlaylistRequest, developerKey, String),
};
// Only createEmptyMemberPlaylist uses this, so it carries a name but neither tracks nor a source
// playlist.
constexpr Shape new_playlist_request = shape<NewPlaylistRequest>(new_playlist_fields);
constexpr Field alias_fields[] = {
    TL_FIELD(AliasRequest, logon, String),        TL_FIELD(AliasRequest, cobrandId, String),
    TL_FIELD(AliasRequest, password, String),     TL_FIELD(AliasRequest, alias, String),
    TL_FIELD(AliasRequest, developerKey, String),
};
// createMemberAlias answers with a plain boolean, not with a record of the member.
constexpr Shape alias_request = shape<AliasRequest>(alias_fields);
// Here the row is the bare id, while the track, album and artist variants below name it trackId,
// albumId and artistId. Each name needs a record of its own, since TL_FIELD takes the text from
// the member.
constexpr Field rating_fields[] = {
    TL_FIELD(RatingRequest, logon, String),        TL_FIELD(RatingRequest, password, String),
    TL_FIELD(RatingRequest, cobrandId, String),    TL_FIELD(RatingRequest, id, String),
    TL_FIELD(RatingRequest, developerKey, String),
};
// Both getRating and clearRating use it; the first returns a rating record and the second a
// boolean.
constexpr Shape rating_request = shape<RatingRequest>(rating_fields);
constexpr Field track_rating_fields[] = {
    TL_FIELD(TrackRatingRequest, logon, String),        TL_FIELD(TrackRatingRequest, password, String),
    TL_FIELD(TrackRatingRequest, cobrandId, String),    TL_FIELD(TrackRatingRequest, trackId, String),
    TL_FIELD(TrackRatingRequest, developerKey, String),
};
// The request has no rating value because it serves getRatingForTrack and clearTrackRating;
// setting one goes through set_track_rating_request.
constexpr Shape track_rating_request = shape<TrackRatingRequest>(track_rating_fields);
constexpr Field album_rating_fields[] = {
    TL_FIELD(AlbumRatingRequest, logon, String),        TL_FIELD(AlbumRatingRequest, password, String),
    TL_FIELD(AlbumRatingRequest, cobrandId, String),    TL_FIELD(AlbumRatingRequest, albumId, String),
    TL_FIELD(AlbumRatingRequest, developerKey, String),
};
// Not to be confused with album_request: the names are the same, but cobrandId and password are
// swapped and the offsets belong to another record.
constexpr Shape album_rating_request = shape<AlbumRatingRequest>(album_rating_fields);
constexpr Field artist_rating_fields[] = {
    TL_FIELD(ArtistRatingRequest, logon, String),        TL_FIELD(ArtistRatingRequest, password, String),
    TL_FIELD(ArtistRatingRequest, cobrandId, String),    TL_FIELD(ArtistRatingRequest, artistId, String),
    TL_FIELD(ArtistRatingRequest, developerKey, String),
};
// Serves getRatingForArtist and clearArtistRating, in step with the track and album shapes.
constexpr Shape artist_rating_request = shape<ArtistRatingRequest>(artist_rating_fields);
// rating is an Int row placed after the id and before developerKey. The three setters below keep
// that place and change only the id's name.
constexpr Field set_rating_fields[] = {
    TL_FIELD(SetRatingRequest, logon, String),     TL_FIELD(SetRatingRequest, password, String),
    TL_FIELD(SetRatingRequest, cobrandId, String), TL_FIELD(SetRatingRequest, id, String),
    TL_FIELD(SetRatingRequest, rating, Int),       TL_FIELD(SetRatingRequest, developerKey, String),
};
// setRating sends a single value; setRatings sends an array of them through lite_ratings_request.
constexpr Shape set_rating_request = shape<SetRatingRequest>(set_rating_fields);
constexpr Field set_track_rating_fields[] = {
    TL_FIELD(SetTrackRatingRequest, logon, String),     TL_FIELD(SetTrackRatingRequest, password, String),
    TL_FIELD(SetTrackRatingRequest, cobrandId, String), TL_FIELD(SetTrackRatingRequest, trackId, String),
    TL_FIELD(SetTrackRatingRequest, rating, Int),       TL_FIELD(SetTrackRatingRequest, developerKey, String),
};
// The reply to setRatingForTrack is a rating record, the same result that getRatingForTrack gives.
constexpr Shape set_track_rating_request = shape<SetTrackRatingRequest>(set_track_rating_fields);
constexpr Field set_album_rating_fields[] = {
    TL_FIELD(SetAlbumRatingRequest, logon, String),     TL_FIELD(SetAlbumRatingRequest, password, String),
    TL_FIELD(SetAlbumRatingRequest, cobrandId, String), TL_FIELD(SetAlbumRatingRequest, albumId, String),
    TL_FIELD(SetAlbumRatingRequest, rating, Int),       TL_FIELD(SetAlbumRatingRequest, developerKey, String),
};
// Its offsets hold only for SetAlbumRatingRequest, so this template argument has to change
// together with the record named in the rows.
constexpr Shape set_album_rating_request = shape<SetAlbumRatingRequest>(set_album_rating_fields);
constexpr Field set_artist_rating_fields[] = {
    TL_FIELD(SetArtistRatingRequest, logon, String),     TL_FIELD(SetArtistRatingRequest, password, String),
    TL_FIELD(SetArtistRatingRequest, cobrandId, String), TL_FIELD(SetArtistRatingRequest, artistId, String),
    TL_FIELD(SetArtistRatingRequest, rating, Int),       TL_FIELD(SetArtistRatingRequest, developerKey, String),
};
// Used by setRatingForArtist, the last of the single-value setters.
constexpr Shape set_artist_rating_request = shape<SetArtistRatingRequest>(set_artist_rating_fields);
// The id comes first and the page bounds after it, so this is album_fields with start and end put
// in before developerKey.
constexpr Field album_page_fields[] = {
    TL_FIELD(AlbumPageRequest, logon, String),        TL_FIELD(AlbumPageRequest, cobrandId, String),
    TL_FIELD(AlbumPageRequest, password, String),     TL_FIELD(AlbumPageRequest, albumId, String),
    TL_FIELD(AlbumPageRequest, start, Int),           TL_FIELD(AlbumPageRequest, end, Int),
    TL_FIELD(AlbumPageRequest, developerKey, String),
};
// getTracksForAlbumInLibrary uses this, and its unpaged partner getAllTracksForAlbumInLibrary uses
// album_request.
constexpr Shape album_page_request = shape<AlbumPageRequest>(album_page_fields);
constexpr Field artist_page_fields[] = {
    TL_FIELD(ArtistPageRequest, logon, String),        TL_FIELD(ArtistPageRequest, cobrandId, String),
    TL_FIELD(ArtistPageRequest, password, String),     TL_FIELD(ArtistPageRequest, artistId, String),
    TL_FIELD(ArtistPageRequest, start, Int),           TL_FIELD(ArtistPageRequest, end, Int),
    TL_FIELD(ArtistPageRequest, developerKey, String),
};
// One shape pages over albums, tracks and tracks grouped by album for an artist; the result
// constant on the operation row decides which list comes back.
constexpr Shape artist_page_request = shape<ArtistPageRequest>(artist_page_fields);
constexpr Field genre_page_fields[] = {
    TL_FIELD(GenrePageRequest, logon, String),        TL_FIELD(GenrePageRequest, cobrandId, String),
    TL_FIELD(GenrePageRequest, password, String),     TL_FIELD(GenrePageRequest, genreId, String),
    TL_FIELD(GenrePageRequest, start, Int),           TL_FIELD(GenrePageRequest, end, Int),
    TL_FIELD(GenrePageRequest, developerKey, String),
};
// Serves the paged genre reads for tracks, albums and artists, with the Tree variants among them.
constexpr Shape genre_page_request = shape<GenrePageRequest>(genre_page_fields);
// Two ids of the same kind stand side by side here. Since both are String rows, swapping them
// would still compile; only the names and offsets tell them apart.
constexpr Field playlist_track_fields[] = {
    TL_FIELD(PlaylistTrackRequest, logon, String),    TL_FIELD(PlaylistTrackRequest, cobrandId, String),
    TL_FIELD(PlaylistTrackRequest, password, String), TL_FIELD(PlaylistTrackRequest, playlistId, String),
    TL_FIELD(PlaylistTrackRequest, trackId, String),  TL_FIELD(PlaylistTrackRequest, developerKey, String),
};
// For one track added to a playlist. The version for several tracks is playlist_track_ids_request.
constexpr Shape playlist_track_request = shape<PlaylistTrackRequest>(playlist_track_fields);
// The name row is playlistName here, but newPlaylistName in the requests that make a playlist, so
// those rows cannot be reused for renaming.
constexpr Field rename_playlist_fields[] = {
    TL_FIELD(RenamePlaylistRequest, logon, String),        TL_FIELD(RenamePlaylistRequest, cobrandId, String),
    TL_FIELD(RenamePlaylistRequest, password, String),     TL_FIELD(RenamePlaylistRequest, playlistId, String),
    TL_FIELD(RenamePlaylistRequest, playlistName, String), TL_FIELD(RenamePlaylistRequest, developerKey, String),
};
constexpr Shape rename_playlist_request = shape<RenamePlaylistRequest>(rename_playlist_fields);
// playlistId is the source playlist and newPlaylistName the name for the one created from it.
constexpr Field copy_playlist_fields[] = {
    TL_FIELD(CopyPlaylistRequest, logon, String),           TL_FIELD(CopyPlaylistRequest, cobrandId, String),
    TL_FIELD(CopyPlaylistRequest, password, String),        TL_FIELD(CopyPlaylistRequest, playlistId, String),
    TL_FIELD(CopyPlaylistRequest, newPlaylistName, String), TL_FIELD(CopyPlaylistRequest, developerKey, String),
};
constexpr Shape copy_playlist_request = shape<CopyPlaylistRequest>(copy_playlist_fields);
// since is the one DateTime row among the requests. Like the String and Int rows it needs no type
// descriptor, so the macro's last argument is left out.
constexpr Field changes_fields[] = {
    TL_FIELD(ChangesRequest, logon, String),        TL_FIELD(ChangesRequest, cobrandId, String),
    TL_FIELD(ChangesRequest, password, String),     TL_FIELD(ChangesRequest, since, DateTime),
    TL_FIELD(ChangesRequest, developerKey, String),
};
constexpr Shape changes_request = shape<ChangesRequest>(changes_fields);
// Kind::Array says that the member is an array, and kStringArray describes its type, so the two
// have to agree with each other and with the member.
constexpr Field ratings_fields[] = {
    TL_FIELD(RatingsRequest, logon, String),        TL_FIELD(RatingsRequest, password, String),
    TL_FIELD(RatingsRequest, cobrandId, String),    TL_FIELD(RatingsRequest, ids, Array, kStringArray),
    TL_FIELD(RatingsRequest, developerKey, String),
};
constexpr Shape ratings_request = shape<RatingsRequest>(ratings_fields);
constexpr Field album_ids_fields[] = {
    TL_FIELD(AlbumIdsRequest, logon, String),        TL_FIELD(AlbumIdsRequest, cobrandId, String),
    TL_FIELD(AlbumIdsRequest, password, String),     TL_FIELD(AlbumIdsRequest, albumIds, Array, kStringArray),
    TL_FIELD(AlbumIdsRequest, developerKey, String),
};
// Used for both adding and removing several albums; the direction lies in the operation's name.
constexpr Shape album_ids_request = shape<AlbumIdsRequest>(album_ids_fields);
constexpr Field track_ids_fields[] = {
    TL_FIELD(TrackIdsRequest, logon, String),        TL_FIELD(TrackIdsRequest, cobrandId, String),
    TL_FIELD(TrackIdsRequest, password, String),     TL_FIELD(TrackIdsRequest, trackIds, Array, kStringArray),
    TL_FIELD(TrackIdsRequest, developerKey, String),
};
constexpr Shape track_ids_request = shape<TrackIdsRequest>(track_ids_fields);
// A playlist id followed by an array of track ids, in contrast to playlist_track_fields, where
// both are single strings.
constexpr Field playlist_track_ids_fields[] = {
    TL_FIELD(PlaylistTrackIdsRequest, logon, String),
    TL_FIELD(PlaylistTrackIdsRequest, cobrandId, String),
    TL_FIELD(PlaylistTrackIdsRequest, password, String),
    TL_FIELD(PlaylistTrackIdsRequest, playlistId, String),
    TL_FIELD(PlaylistTrackIdsRequest, trackIds, Array, kStringArray),
    TL_FIELD(PlaylistTrackIdsRequest, developerKey, String),
};
// Shared by addTracksToMemberPlaylist and updateMemberPlaylist, so a change made for one alters
// the other's request too.
constexpr Shape playlist_track_ids_request = shape<PlaylistTrackIdsRequest>(playlist_track_ids_fields);
// The name comes before the array here, while playlist_from_tracks_fields puts its array before
// the name.
constexpr Field new_station_fields[] = {
    TL_FIELD(NewStationRequest, logon, String),
    TL_FIELD(NewStationRequest, cobrandId, String),
    TL_FIELD(NewStationRequest, password, String),
    TL_FIELD(NewStationRequest, stationName, String),
    TL_FIELD(NewStationRequest, artistIds, Array, kStringArray),
    TL_FIELD(NewStationRequest, developerKey, String),
};
constexpr Shape new_station_request = shape<NewStationRequest>(new_station_fields);
// trackIds precedes newPlaylistName, the reverse of the name-then-ids order used for a new
// station.
constexpr Field playlist_from_tracks_fields[] = {
    TL_FIELD(PlaylistFromTracksRequest, logon, String),
    TL_FIELD(PlaylistFromTracksRequest, cobrandId, String),
    TL_FIELD(PlaylistFromTracksRequest, password, String),
    TL_FIELD(PlaylistFromTracksRequest, trackIds, Array, kStringArray),
    TL_FIELD(PlaylistFromTracksRequest, newPlaylistName, String),
    TL_FIELD(PlaylistFromTracksRequest, developerKey, String),
};
constexpr Shape playlist_from_tracks_request = shape<PlaylistFromTracksRequest>(playlist_from_tracks_fields);
// The descriptor is kLiteRatingArray, not kStringArray, since the elements are ratings and not
// bare ids.
constexpr Field lite_ratings_fields[] = {
    TL_FIELD(LiteRatingsRequest, logon, String),
    TL_FIELD(LiteRatingsRequest, password, String),
    TL_FIELD(LiteRatingsRequest, cobrandId, String),
    TL_FIELD(LiteRatingsRequest, liteRatings, Array, kLiteRatingArray),
    TL_FIELD(LiteRatingsRequest, developerKey, String),
};
constexpr Shape lite_ratings_request = shape<LiteRatingsRequest>(lite_ratings_fields);
// This and the next two lists share the element type and differ in the name of the array row,
// which again calls for a record per name.
constexpr Field track_lite_ratings_fields[] = {
    TL_FIELD(TrackLiteRatingsRequest, logon, String),
    TL_FIELD(TrackLiteRatingsRequest, password, String),
    TL_FIELD(TrackLiteRatingsRequest, cobrandId, String),
    TL_FIELD(TrackLiteRatingsRequest, trackLiteRatings, Array, kLiteRatingArray),
    TL_FIELD(TrackLiteRatingsRequest, developerKey, String),
};
constexpr Shape track_lite_ratings_request = shape<TrackLiteRatingsRequest>(track_lite_ratings_fields);
constexpr Field album_lite_ratings_fields[] = {
    TL_FIELD(AlbumLiteRatingsRequest, logon, String),
    TL_FIELD(AlbumLiteRatingsRequest, password, String),
    TL_FIELD(AlbumLiteRatingsRequest, cobrandId, String),
    TL_FIELD(AlbumLiteRatingsRequest, albumLiteRatings, Array, kLiteRatingArray),
    TL_FIELD(AlbumLiteRatingsRequest, developerKey, String),
};
constexpr Shape album_lite_ratings_request = shape<AlbumLiteRatingsRequest>(album_lite_ratings_fields);
constexpr Field artist_lite_ratings_fields[] = {
    TL_FIELD(ArtistLiteRatingsRequest, logon, String),
    TL_FIELD(ArtistLiteRatingsRequest, password, String),
    TL_FIELD(ArtistLiteRatingsRequest, cobrandId, String),
    TL_FIELD(ArtistLiteRatingsRequest, artistLiteRatings, Array, kLiteRatingArray),
    TL_FIELD(ArtistLiteRatingsRequest, developerKey, String),
};
constexpr Shape artist_lite_ratings_request = shape<ArtistLiteRatingsRequest>(artist_lite_ratings_fields);
// playlist is the one Record row in the requests: a nested record described by
// kPlaylistCentralPlaylist, where the other rows hold strings, integers, a date or arrays.
constexpr Field publish_fields[] = {
    TL_FIELD(PublishRequest, logon, String),
    TL_FIELD(PublishRequest, password, String),
    TL_FIELD(PublishRequest, cobrandId, String),
    TL_FIELD(PublishRequest, playlist, Record, kPlaylistCentralPlaylist),
    TL_FIELD(PublishRequest, developerKey, String),
};
// Its operation, publishToPlaylistCentral, is the last in the table and the one row that passes 4
// for copies.
constexpr Shape publish_request = shape<PublishRequest>(publish_fields);

#undef TL_FIELD

// What the responses carry.
constexpr Result rating{Kind::Record, kRating};
// The full library; getMemberLibraryChanges has a separate result, member_library_changes, so the
// two replies are described by different types.
constexpr Result member_library{Kind::Record, kMemberLibrary};
// Adding and removing share this result, as they do for albums, stations and playlists below; the
// descriptor does not say which of the two took place.
constexpr Result tracks_changed{Kind::Record, kTracksChanged};
constexpr Result albums_changed{Kind::Record, kAlbumsChanged};
constexpr Result stations_changed{Kind::Record, kStationsChanged};
// Also the result of creating, renaming and updating member playlists, so those operations do not
// answer with the playlist itself.
constexpr Result playlists_changed{Kind::Record, kPlaylistsChanged};
constexpr Result member_library_changes{Kind::Record, kMemberLibraryChanges};
constexpr Result member_properties{Kind::Record, kMemberProperties};
constexpr Result all_user_ratings{Kind::Record, kAllUserRatings};
// Used by getMemberRecentListeningHistory, whereas getMemberListeningHistory returns the plain
// track_list.
constexpr Result played_list{Kind::Record, kTrackPlayedEventList};
constexpr Result lite_track{Kind::Record, kLiteTrackMetadata};
// Describes a single playlist, for publishing; playlist_list below is the one for lists.
constexpr Result lite_playlist{Kind::Record, kLitePlaylistMetadata};
constexpr Result album_list{Kind::Record, kLiteAlbumMetadataList};
constexpr Result artist_list{Kind::Record, kLiteArtistMetadataList};
// A record that holds a list, so its kind is Record. Compare track_array, which is a bare array
// with another descriptor; exchanging them would describe a different reply.
constexpr Result track_list{Kind::Record, kLiteTrackMetadataList};
constexpr Result playlist_list{Kind::Record, kLitePlaylistMetadataList};
constexpr Result station_list{Kind::Record, kLiteStationMetadataList};
constexpr Result genre_list{Kind::Record, kLiteGenreMetadataList};
// Every getIndexOf operation returns this, whichever kind of item it indexes.
constexpr Result alpha_index{Kind::Record, kAlphaIndex};
// Used by the two instant playlist reads, which return the tracks as a bare array.
constexpr Result track_array{Kind::Array, kLiteTrackMetadataArray};
// Serves reading and setting several ratings alike, including the paged and unpaged rating lists
// for a member.
constexpr Result rating_array{Kind::Array, kRatingArray};
// A scalar result has no type descriptor, so only the kind is given; the same holds for the two
// constants below.
constexpr Result text{Kind::String};
// The result of createMemberAlias and the four clear operations.
constexpr Result boolean{Kind::Boolean};
// Used by getLastDateLibraryUpdated; its kind is the same one that the since row uses in a
// request.
constexpr Result date_time{Kind::DateTime};

}  // namespace

// Operations that only read are marked; adding, removing, renaming, rating, making playlists and
// stations, and asking for a station's next track (which moves the station on) are not.
const Operation operations[kOperationCount] = {
    op("setRating", set_rating_request, rating),
    only_reads(op("getRating", rating_request, rating)),
    only_reads(op("getMemberLibrary", member_request, member_library, 2)),
    op("addTracksToLibrary", track_ids_request, tracks_changed),
    op("removeTracksFromLibrary", track_ids_request, tracks_changed),
    op("addAlbumsToLibrary", album_ids_request, albums_changed),
    op("removeAlbumsFromLibrary", album_ids_request, albums_changed),
    op("removePlaylistFromLibrary", playlist_request, playlists_changed),
    op("addSubscriptionPlaylistToLibrary", playlist_request, playlists_changed),
    op("renameMemberPlaylist", rename_playlist_request, playlists_changed),
    op("addStationToLibrary", station_request, stations_changed),
    op("removeStationFromLibrary", station_request, stations_changed),
    op("addTrackToLibrary", track_request, tracks_changed),
    op("removeTrackFromLibrary", track_request, tracks_changed),
    op("addAlbumToLibrary", album_request, albums_changed),
    op("removeAlbumFromLibrary", album_request, albums_changed),
    only_reads(op("getMemberLibraryChanges", changes_request, member_library_changes, 2)),
    only_reads(op("getInstantPlaylist", member_request, track_array, 2)),
    op("getNextTrack", station_request, lite_track),
    op("setRatings", lite_ratings_request, rating_array),
    only_reads(op("getAlbumsForYou", member_request, album_list)),
    only_reads(op("getRatings", ratings_request, rating_array)),
    only_reads(op("getVersionString", key_request, text)),
    only_reads(op("getInstantPlaylistBasedOnMemberLibrary", member_request, track_array, 2)),
    only_reads(op("getArtistsInLibrary", member_page_request, artist_list, 2)),
    only_reads(op("getAllArtistsInLibrary", member_request, artist_list, 2)),
    only_reads(op("getIndexOfAllArtistsInLibrary", member_request, alpha_index, 2)),
    only_reads(op("getAlbumsForArtistInLibrary", artist_page_request, album_list, 2)),
    only_reads(op("getAllAlbumsForArtistInLibrary", artist_request, album_list, 2)),
    only_reads(op("getIndexOfAllAlbumsForArtistInLibrary", artist_request, alpha_index, 2)),
    only_reads(op("getAlbumsInLibrary", member_page_request, album_list, 2)),
    only_reads(op("getAllAlbumsInLibrary", member_request, album_list, 2)),
    only_reads(op("getIndexOfAllAlbumsInLibrary", member_request, alpha_index, 2)),
    only_reads(op("getTracksForAlbumInLibrary", album_page_request, track_list, 2)),
    only_reads(op("getAllTracksForAlbumInLibrary", album_request, track_list, 2)),
    only_reads(op("getGenresInLibrary", member_page_request, genre_list, 2)),
    only_reads(op("getAllGenresInLibrary", member_request, genre_list, 2)),
    only_reads(op("getIndexOfAllGenresInLibrary", member_request, alpha_index, 2)),
    only_reads(op("getTracksForGenreInLibrary", genre_page_request, track_list, 2)),
    only_reads(op("getAllTracksForGenreInLibrary", genre_request, track_list, 2)),
    only_reads(op("getIndexOfAllTracksForGenreInLibrary", genre_request, alpha_index, 2)),
    only_reads(op("getTracksForGenreTreeInLibrary", genre_page_request, track_list, 2)),
    only_reads(op("getAllTracksForGenreTreeInLibrary", genre_request, track_list, 2)),
    only_reads(op("getIndexOfAllTracksForGenreTreeInLibrary", genre_request, alpha_index, 2)),
    only_reads(op("getAlbumsForGenreTreeInLibrary", genre_page_request, album_list, 2)),
    only_reads(op("getAllAlbumsForGenreTreeInLibrary", genre_request, album_list, 2)),
    only_reads(op("getIndexOfAllAlbumsForGenreTreeInLibrary", genre_request, alpha_index, 2)),
    only_reads(op("getArtistsForGenreInLibrary", genre_page_request, artist_list, 2)),
    only_reads(op("getAllArtistsForGenreInLibrary", genre_request, artist_list, 2)),
    only_reads(op("getIndexOfAllArtistsForGenreInLibrary", genre_request, alpha_index, 2)),
    only_reads(op("getArtistsForGenreTreeInLibrary", genre_page_request, artist_list, 2)),
    only_reads(op("getAllArtistsForGenreTreeInLibrary", genre_request, artist_list, 2)),
    only_reads(op("getIndexOfAllArtistsForGenreTreeInLibrary", genre_request, alpha_index, 2)),
    only_reads(op("getTracksForArtistInLibrary", artist_page_request, track_list, 2)),
    only_reads(op("getAllTracksForArtistInLibrary", artist_request, track_list, 2)),
    only_reads(op("getTracksGroupedByAlbumForArtistInLibrary", artist_page_request, track_list, 2)),
    only_reads(op("getAllTracksGroupedByAlbumForArtistInLibrary", artist_request, track_list, 2)),
    only_reads(op("getPlaylistsInLibrary", member_page_request, playlist_list, 2)),
    only_reads(op("getAllPlaylistsInLibrary", member_request, playlist_list, 2)),
    only_reads(op("getIndexOfAllPlaylistsInLibrary", member_request, alpha_index, 2)),
    only_reads(op("getTracksInLibrary", member_page_request, track_list, 2)),
    only_reads(op("getAllTracksInLibrary", member_request, track_list, 2)),
    only_reads(op("getIndexOfAllTracksInLibrary", member_request, alpha_index, 2)),
    op("addTracksToMemberPlaylist", playlist_track_ids_request, playlists_changed),
    op("addTrackToMemberPlaylist", playlist_track_request, playlists_changed),
    op("createMemberPlaylistFromPlaylist", copy_playlist_request, playlists_changed),
    op("createMemberPlaylistFromTracks", playlist_from_tracks_request, playlists_changed),
    op("createEmptyMemberPlaylist", new_playlist_request, playlists_changed),
    op("updateMemberPlaylist", playlist_track_ids_request, playlists_changed),
    only_reads(op("getAllStationsInLibrary", member_request, station_list, 2)),
    only_reads(op("getStationsInLibrary", member_page_request, station_list, 2)),
    only_reads(op("getIndexOfAllStationsInLibrary", member_request, alpha_index)),
    op("createAndAddStationToLibrary", new_station_request, stations_changed),
    only_reads(op("getLastDateLibraryUpdated", member_request, date_time)),
    only_reads(op("getMemberListeningHistory", member_request, track_list)),
    only_reads(op("getMemberRecentListeningHistory", member_request, played_list, 2)),
    only_reads(op("getMemberProperties", member_request, member_properties)),
    op("createMemberAlias", alias_request, boolean),
    only_reads(op("getRatingForTrack", track_rating_request, rating)),
    only_reads(op("getRatingForArtist", artist_rating_request, rating)),
    only_reads(op("getRatingForAlbum", album_rating_request, rating)),
    op("setRatingForTrack", set_track_rating_request, rating),
    op("setRatingForArtist", set_artist_rating_request, rating),
    op("setRatingForAlbum", set_album_rating_request, rating),
    op("clearRating", rating_request, boolean),
    op("clearTrackRating", track_rating_request, boolean),
    op("clearAlbumRating", album_rating_request, boolean),
    op("clearArtistRating", artist_rating_request, boolean),
    only_reads(op("getAllRatingsForMember", rater_request, all_user_ratings)),
    only_reads(op("getAllTrackRatingsForMember", rater_request, rating_array, 2)),
    only_reads(op("getTrackRatingsForMember", rater_page_request, rating_array)),
    only_reads(op("getAllAlbumRatingsForMember", rater_request, rating_array, 2)),
    only_reads(op("getAlbumRatingsForMember", rater_page_request, rating_array)),
    only_reads(op("getAllArtistRatingsForMember", rater_request, rating_array, 2)),
    only_reads(op("getArtistRatingsForMember", rater_page_request, rating_array)),
    op("setTrackRatings", track_lite_ratings_request, rating_array),
    op("setAlbumRatings", album_lite_ratings_request, rating_array),
    op("setArtistRatings", artist_lite_ratings_request, rating_array),
    op("publishToPlaylistCentral", publish_request, lite_playlist, 4),
};

}  // namespace tunelark::soap::library
