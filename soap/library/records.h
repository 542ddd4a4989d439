// Records of the library service: its own records (ratings, modification results, the member's
// library and its changes, member properties, playlist-centre records, listening events, the
// library's genre list) and the library's names for the shared catalogue records.
// Prefixes: TunelarkDirectLibrary2 is the common-types namespace, TunelarkDirectLibrary3 the
// paged-list namespace, TunelarkDirectLibrary the service's urn namespace.
#pragma once

#include <ctime>
#include <type_traits>

#include "soap/common/catalogue_records.h"
#include "soap/common/records.h"

// The shared records under the library's prefixes.
using TunelarkDirectLibrary2__Money = Money;
using TunelarkDirectLibrary2__LiteTrackMetadata = LiteTrackMetadata;
using TunelarkDirectLibrary2__LiteAlbumMetadata = LiteAlbumMetadata;
using TunelarkDirectLibrary2__LiteArtistMetadata = LiteArtistMetadata;
using TunelarkDirectLibrary2__LiteGenreMetadata = LiteGenreMetadata;
using TunelarkDirectLibrary2__LitePlaylistMetadata = LitePlaylistMetadata;
using TunelarkDirectLibrary2__LiteStationMetadata = LiteStationMetadata;
using TunelarkDirectLibrary2__AlphaIndexPosition = AlphaIndexPosition;
using TunelarkDirectLibrary2__AlphaIndex = AlphaIndex;
using TunelarkDirectLibrary3__Sublist = Sublist;
using TunelarkDirectLibrary3__LiteAlbumMetadataList = LiteAlbumMetadataList;
using TunelarkDirectLibrary3__LiteArtistMetadataList = LiteArtistMetadataList;
using TunelarkDirectLibrary3__LitePlaylistMetadataList = LitePlaylistMetadataList;
using TunelarkDirectLibrary3__LiteStationMetadataList = LiteStationMetadataList;
using TunelarkDirectLibrary3__LiteTrackMetadataList = LiteTrackMetadataList;
using ArrayOf_TunelarkDirectLibrary2__LiteAlbumMetadata = ArrayOf<LiteAlbumMetadata>;
using ArrayOf_TunelarkDirectLibrary2__LiteArtistMetadata = ArrayOf<LiteArtistMetadata>;
using ArrayOf_TunelarkDirectLibrary2__LiteGenreMetadata = ArrayOf<LiteGenreMetadata>;
using ArrayOf_TunelarkDirectLibrary2__LitePlaylistMetadata = ArrayOf<LitePlaylistMetadata>;
using ArrayOf_TunelarkDirectLibrary2__LiteStationMetadata = ArrayOf<LiteStationMetadata>;
using ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata = ArrayOf<LiteTrackMetadata>;
using ArrayOf_TunelarkDirectLibrary2__AlphaIndexPosition = ArrayOf<AlphaIndexPosition>;
using TunelarkDirectLibraryArrayOf_xsd_anyType = ArrayOf_xsd__anyType;

// A rating as the service returns it.
struct TunelarkDirectLibrary2__Rating {
  char *id;
  char *logOn;
  time_t *time;
  char *type;
  int value;
};

// A new rating sent in bulk.
struct TunelarkDirectLibrary2__LiteRating {
  char *id;
  int value;
};

using ArrayOf_TunelarkDirectLibrary2__Rating = ArrayOf<TunelarkDirectLibrary2__Rating>;

using ArrayOf_TunelarkDirectLibrary2__LiteRating = ArrayOf<TunelarkDirectLibrary2__LiteRating>;

// Every rating of the member, by kind of item.
struct TunelarkDirectLibrary2__AllUserRatings {
  ArrayOf_TunelarkDirectLibrary2__Rating *allAlbumRatings;
  ArrayOf_TunelarkDirectLibrary2__Rating *allArtistRatings;
  ArrayOf_TunelarkDirectLibrary2__Rating *allTrackRatings;
};

// What a change of the library touched, without the items (reached only by the dispatchers).
struct TunelarkDirectLibrary2__LibraryModificationResult {
  ArrayOf_xsd__string *ids;
  time_t *libraryLastDateModified;
};

// The result of adding or removing albums.
struct TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult {
  ArrayOf_xsd__string *ids;
  time_t *libraryLastDateModified;
  ArrayOf_TunelarkDirectLibrary2__LiteAlbumMetadata *albumMetadata;
};

// The result of adding or removing tracks.
struct TunelarkDirectLibrary2__TracksChangedLibraryModificationResult {
  ArrayOf_xsd__string *ids;
  time_t *libraryLastDateModified;
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *trackMetadata;
};

// The result of adding, creating or removing stations.
struct TunelarkDirectLibrary2__StationsChangedLibraryModificationResult {
  ArrayOf_xsd__string *ids;
  time_t *libraryLastDateModified;
  ArrayOf_TunelarkDirectLibrary2__LiteStationMetadata *stationMetadata;
};

// The result of a change to the library's or the member's playlists.
struct TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult {
  ArrayOf_xsd__string *ids;
  time_t *libraryLastDateModified;
  ArrayOf_TunelarkDirectLibrary2__LitePlaylistMetadata *playlistMetadata;
};

// The member's library in short (urn namespace; reached only by the dispatchers).
struct TunelarkDirectLibrary__LiteMemberLibrary {
  time_t *lastModified;
  char *memberId;
};

// The member's whole library.
struct TunelarkDirectLibrary2__MemberLibrary {
  time_t *lastModified;
  char *memberId;
  ArrayOf_TunelarkDirectLibrary2__LitePlaylistMetadata *playlists;
  ArrayOf_TunelarkDirectLibrary2__LiteStationMetadata *stations;
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *tracks;
};

// The member's library with what changed since a point in time; the first five fields are
// MemberLibrary's in another order.
struct TunelarkDirectLibrary2__MemberLibraryChanges {
  ArrayOf_TunelarkDirectLibrary2__LitePlaylistMetadata *playlists;
  ArrayOf_TunelarkDirectLibrary2__LiteStationMetadata *stations;
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *tracks;
  time_t *lastModified;
  char *memberId;
  ArrayOf_TunelarkDirectLibrary2__LitePlaylistMetadata *playlistAdditions;
  ArrayOf_TunelarkDirectLibrary2__LitePlaylistMetadata *playlistDeletions;
  time_t *sinceDate;
  ArrayOf_TunelarkDirectLibrary2__LiteStationMetadata *stationAdditions;
  ArrayOf_TunelarkDirectLibrary2__LiteStationMetadata *stationDeletions;
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *trackAdditions;
  ArrayOf_TunelarkDirectLibrary2__LiteTrackMetadata *trackDeletions;
};

// What the service keeps about the member.
struct TunelarkDirectLibrary2__MemberProperties {
  char *alias;
};

// One track of a playlist handed to the playlist centre.
struct TunelarkDirectLibrary2__PlaylistTrack {
  char *comment;
  char *trackId;
};

// The kinds of mix a playlist-centre playlist is filed under.
struct TunelarkDirectLibrary2__PlaylistCentralPlaylistCategory {
  xsd__boolean decadeMix;
  xsd__boolean genreMix;
  xsd__boolean labelSpotLight;
  xsd__boolean singleArtistMix;
  xsd__boolean themeOrHolidayMix;
};

using ArrayOf_TunelarkDirectLibrary2__PlaylistTrack = ArrayOf<TunelarkDirectLibrary2__PlaylistTrack>;

// A playlist described in full for the playlist centre.
struct TunelarkDirectLibrary2__PlaylistCentralPlaylist {
  char *description;
  char *name;
  TunelarkDirectLibrary2__PlaylistCentralPlaylistCategory *playlistCategory;
  ArrayOf_TunelarkDirectLibrary2__PlaylistTrack *playlistTracks;
};

// One play of a track by the member.
struct TunelarkDirectLibrary2__TrackPlayedEvent {
  time_t *timePlayed;
  LiteTrackMetadata *trackPlayed;
};

using ArrayOf_TunelarkDirectLibrary2__TrackPlayedEvent = ArrayOf<TunelarkDirectLibrary2__TrackPlayedEvent>;

// A page of the member's recent plays: the Sublist fields, then the events.
struct TunelarkDirectLibrary3__TrackPlayedEventList {
  TunelarkDirectLibraryArrayOf_xsd_anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf_TunelarkDirectLibrary2__TrackPlayedEvent *trackPlayedEvents;
};

// A page of the library's genres: the Sublist fields, then the genres.
struct TunelarkDirectLibrary3__LiteGenreMetadataList {
  TunelarkDirectLibraryArrayOf_xsd_anyType *data;
  int fullArraySize;
  int rangeSize;
  int rangeStart;
  ArrayOf_TunelarkDirectLibrary2__LiteGenreMetadata *genres;
};

static_assert(std::is_standard_layout_v<TunelarkDirectLibrary2__Rating> &&
              std::is_standard_layout_v<TunelarkDirectLibrary2__MemberLibraryChanges> &&
              std::is_standard_layout_v<TunelarkDirectLibrary2__PlaylistCentralPlaylist> &&
              tunelark::soap::starts_with_sublist<TunelarkDirectLibrary3__TrackPlayedEventList>() &&
              tunelark::soap::starts_with_sublist<TunelarkDirectLibrary3__LiteGenreMetadataList>());
