// The library unit's table indices and its Unit object: what the tables, the call functions and
// the tests share.
#pragma once

#include "soap/common/call.h"
#include "soap/library/namespaces.h"
#include "soap/library/requests.h"

namespace tunelark::soap::library {

// Record indices in the unit's record table, in the service's declaration order.
enum RecordId {
  // The values are positions, starting at kRating = 0, and index the record table directly: kMoney
  // is 3 and must select the fourth row. Inserting a name in the middle shifts all later values,
  // so the table needs its new row at the same place.
  kRating, kLitePlaylistMetadata, kLiteStationMetadata, kMoney, kLiteTrackMetadata, kLibraryModificationResult,
  kLiteAlbumMetadata, kLiteRating, kLiteArtistMetadata, kAlphaIndexPosition, kAlphaIndex, kLiteGenreMetadata,
  kTrackPlayedEvent, kMemberProperties, kAllUserRatings, kPlaylistCentralPlaylistCategory, kPlaylistTrack,
  // The four changed-result records run tracks, albums, playlists, stations, which is not the
  // order in which tables.cc defines their fields. The record table follows the order given here.
  kPlaylistCentralPlaylist, kMemberLibrary, kTracksChanged, kAlbumsChanged, kPlaylistsChanged, kStationsChanged,
  kMemberLibraryChanges, kSublist, kLiteAlbumMetadataList, kLiteArtistMetadataList, kLiteTrackMetadataList,
  kLiteGenreMetadataList, kLitePlaylistMetadataList, kLiteStationMetadataList, kTrackPlayedEventList,
  // Must stay last, because the length check in tables.cc takes this value plus one as the number
  // of records.
  kLiteMemberLibrary,
};

// Array indices in the unit's array table.
enum ArrayId {
  // This numbering is separate from RecordId: kRatingArray is 2 while its item record kRating is
  // 0. The array table links the two.
  kStringArray, kAlphaIndexPositionArray, kRatingArray, kPlaylistTrackArray, kLitePlaylistMetadataArray,
  kLiteStationMetadataArray, kLiteTrackMetadataArray, kLiteAlbumMetadataArray, kLiteRatingArray,
  // The closing entry, used by the array table's length check in the same way.
  kLiteArtistMetadataArray, kLiteGenreMetadataArray, kTrackPlayedEventArray, kAnyTypeArray,
};

// Operation indices in the unit's operation table, in the service's operation order.
enum OperationId {
  // These values are the Op argument of Call and start at kSetRating = 0, so reordering them makes
  // calls pick a different operation row.
  kSetRating, kGetRating, kGetMemberLibrary, kAddTracksToLibrary, kRemoveTracksFromLibrary, kAddAlbumsToLibrary,
  kRemoveAlbumsFromLibrary, kRemovePlaylistFromLibrary, kAddSubscriptionPlaylistToLibrary, kRenameMemberPlaylist,
  kAddStationToLibrary, kRemoveStationFromLibrary, kAddTrackToLibrary, kRemoveTrackFromLibrary,
  kAddAlbumToLibrary, kRemoveAlbumFromLibrary, kGetMemberLibraryChanges, kGetInstantPlaylist, kGetNextTrack,
  kSetRatings, kGetAlbumsForYou, kGetRatings, kGetVersionString, kGetInstantPlaylistBasedOnMemberLibrary,
  kGetArtistsInLibrary, kGetAllArtistsInLibrary, kGetIndexOfAllArtistsInLibrary, kGetAlbumsForArtistInLibrary,
  kGetAllAlbumsForArtistInLibrary, kGetIndexOfAllAlbumsForArtistInLibrary, kGetAlbumsInLibrary,
  kGetAllAlbumsInLibrary, kGetIndexOfAllAlbumsInLibrary, kGetTracksForAlbumInLibrary,
  kGetAllTracksForAlbumInLibrary, kGetGenresInLibrary, kGetAllGenresInLibrary, kGetIndexOfAllGenresInLibrary,
  kGetTracksForGenreInLibrary, kGetAllTracksForGenreInLibrary, kGetIndexOfAllTracksForGenreInLibrary,
  kGetTracksForGenreTreeInLibrary, kGetAllTracksForGenreTreeInLibrary, kGetIndexOfAllTracksForGenreTreeInLibrary,
  kGetAlbumsForGenreTreeInLibrary, kGetAllAlbumsForGenreTreeInLibrary, kGetIndexOfAllAlbumsForGenreTreeInLibrary,
  kGetArtistsForGenreInLibrary, kGetAllArtistsForGenreInLibrary, kGetIndexOfAllArtistsForGenreInLibrary,
  kGetArtistsForGenreTreeInLibrary, kGetAllArtistsForGenreTreeInLibrary,
  kGetIndexOfAllArtistsForGenreTreeInLibrary, kGetTracksForArtistInLibrary, kGetAllTracksForArtistInLibrary,
  kGetTracksGroupedByAlbumForArtistInLibrary, kGetAllTracksGroupedByAlbumForArtistInLibrary,
  kGetPlaylistsInLibrary, kGetAllPlaylistsInLibrary, kGetIndexOfAllPlaylistsInLibrary, kGetTracksInLibrary,
  kGetAllTracksInLibrary, kGetIndexOfAllTracksInLibrary, kAddTracksToMemberPlaylist, kAddTrackToMemberPlaylist,
  kCreateMemberPlaylistFromPlaylist, kCreateMemberPlaylistFromTracks, kCreateEmptyMemberPlaylist,
  // The stations put the "All" form before the plain one, unlike the artists, albums and tracks
  // above, so a position cannot be worked out from the naming pattern.
  kUpdateMemberPlaylist, kGetAllStationsInLibrary, kGetStationsInLibrary, kGetIndexOfAllStationsInLibrary,
  kCreateAndAddStationToLibrary, kGetLastDateLibraryUpdated, kGetMemberListeningHistory,
  kGetMemberRecentListeningHistory, kGetMemberProperties, kCreateMemberAlias, kGetRatingForTrack,
  kGetRatingForArtist, kGetRatingForAlbum, kSetRatingForTrack, kSetRatingForArtist, kSetRatingForAlbum,
  kClearRating, kClearTrackRating, kClearAlbumRating, kClearArtistRating, kGetAllRatingsForMember,
  kGetAllTrackRatingsForMember, kGetTrackRatingsForMember, kGetAllAlbumRatingsForMember,
  kGetAlbumRatingsForMember, kGetAllArtistRatingsForMember, kGetArtistRatingsForMember, kSetTrackRatings,
  // The last of 99 names, with value 98. This enum has no count entry of its own; the dispatch
  // chain is sized by kOperationCount instead.
  kSetAlbumRatings, kSetArtistRatings, kPublishToPlaylistCentral
};

// The extern matters: a const object at namespace scope would otherwise be private to each source
// file, and Call needs one shared object to name as a template argument.
extern const Unit unit;

// Fixes the unit so that callers supply just the operation and its types. Op is a plain int, so an
// index from another enum would compile as well; Call<kGetRating, Request, Result> selects
// operation 1.
template <int Op, class Request, class Result>
using Call = CallFunction<unit, Op, Request, Result>;

}  // namespace tunelark::soap::library
