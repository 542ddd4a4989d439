// The library unit's tables: records, arrays, dispatch order, namespace rows and the Unit object.
// The operation table is in operations.cc.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include <stdsoap2.h>

#include "soap/common/catalogue_types.h"
#include "soap/common/common_types.h"
#include "soap/common/settings.h"
#include "soap/library/operations.h"

namespace tunelark::soap::library {
namespace {

// Static descriptor tables for the library service, gathered into one Unit object that gives
// generic code what it needs about the service. Field rows record a member's name, kind and
// offset; record and array rows refer to one another by index, so table order must match the
// RecordId and ArrayId enums. The dispatch chain is assembled at compile time from value, message,
// record and array probes. The namespace table is handed to the shared settings code at start-up.
// TL_FIELD turns the member name itself into the element name, so renaming a struct member changes
// the name in the table.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }

using Rating = TunelarkDirectLibrary2__Rating;
// Scalar kinds take no fourth argument, and the ## before __VA_ARGS__ then drops the comma in
// front of it. The macro does not compare the kind with the member's declared type, so the two
// must be matched by hand: value is an Int row because the member has to be an int.
constexpr Field rating_fields[] = {
    TL_FIELD(Rating, id, String),   TL_FIELD(Rating, logOn, String), TL_FIELD(Rating, time, OptDateTime),
    TL_FIELD(Rating, type, String), TL_FIELD(Rating, value, Int),
};
using LiteRating = TunelarkDirectLibrary2__LiteRating;
// The offsets come from LiteRating itself. Rows from rating_fields cannot be reused here even
// though id and value appear in both, because the two structs are laid out separately.
constexpr Field lite_rating_fields[] = {
    TL_FIELD(LiteRating, id, String),
    TL_FIELD(LiteRating, value, Int),
};
using AllRatings = TunelarkDirectLibrary2__AllUserRatings;
// The three members share one array row, kRatingArray, so their items are full Rating records and
// not LiteRating ones. The element name alone tells albums, artists and tracks apart.
constexpr Field all_ratings_fields[] = {
    TL_FIELD(AllRatings, allAlbumRatings, Array, kRatingArray),
    TL_FIELD(AllRatings, allArtistRatings, Array, kRatingArray),
    TL_FIELD(AllRatings, allTrackRatings, Array, kRatingArray),
};

// The four typed modification results lead with the fields of the untyped one.
using Modification = TunelarkDirectLibrary2__LibraryModificationResult;
// These rows serve five records: the untyped result directly, and the four typed results as the
// leading part of their joined tables. The offsets are measured in Modification, so they hold in
// the other four only while those structs place the same members at the same offsets. A field
// added here reaches all five, and needs its own comparison in leads_with_modification.
constexpr Field modification_fields[] = {
    TL_FIELD(Modification, ids, Array, kStringArray),
    TL_FIELD(Modification, libraryLastDateModified, OptDateTime),
};
// Evaluated at compile time by the static_assert below, once for each typed result. It compares
// positions and not member types, so a member that keeps its offset but changes its type still
// passes.
template <class Changed>
constexpr bool leads_with_modification() {
  // Both shared members must line up. If ids were at offset 0 in Modification but a typed result
  // put its metadata pointer first, ids would move to 8 with 64-bit pointers and the result would
  // be false.
  return offsetof(Changed, ids) == offsetof(Modification, ids) &&
         offsetof(Changed, libraryLastDateModified) == offsetof(Modification, libraryLastDateModified);
}
using AlbumsChanged = TunelarkDirectLibrary2__AlbumsChangedLibraryModificationResult;
using TracksChanged = TunelarkDirectLibrary2__TracksChangedLibraryModificationResult;
using StationsChanged = TunelarkDirectLibrary2__StationsChangedLibraryModificationResult;
using PlaylistsChanged = TunelarkDirectLibrary2__PlaylistsChangedLibraryModificationResult;
// Stops the build when a typed result no longer starts like the untyped one. Without it, the
// joined tables would still compile, but their first two rows would address the wrong members of
// that struct.
static_assert(leads_with_modification<AlbumsChanged>() && leads_with_modification<TracksChanged>() &&
              leads_with_modification<StationsChanged>() && leads_with_modification<PlaylistsChanged>());
// A one-element array rather than a plain Field, because join_fields is given two arrays. The
// offset is taken from AlbumsChanged, so this row does not depend on the layout check above.
constexpr Field albums_changed_own[] = {TL_FIELD(AlbumsChanged, albumMetadata, Array, kLiteAlbumMetadataArray)};
// The member is trackMetadata but the array row is the lite one, so the items are described by the
// kLiteTrackMetadata record.
constexpr Field tracks_changed_own[] = {TL_FIELD(TracksChanged, trackMetadata, Array, kLiteTrackMetadataArray)};
constexpr Field stations_changed_own[] = {TL_FIELD(StationsChanged, stationMetadata, Array, kLiteStationMetadataArray)};
constexpr Field playlists_changed_own[] = {
    TL_FIELD(PlaylistsChanged, playlistMetadata, Array, kLitePlaylistMetadataArray)};
// The shared rows are passed first and the record's own row second: two rows and one row make
// three. The tables are declared auto so that their type follows from the lengths of the two
// inputs.
constexpr auto albums_changed_fields = join_fields(modification_fields, albums_changed_own);
constexpr auto tracks_changed_fields = join_fields(modification_fields, tracks_changed_own);
constexpr auto stations_changed_fields = join_fields(modification_fields, stations_changed_own);
constexpr auto playlists_changed_fields = join_fields(modification_fields, playlists_changed_own);

using LiteLibrary = TunelarkDirectLibrary__LiteMemberLibrary;
// This struct belongs to the TunelarkDirectLibrary prefix, without the 2 carried by its
// neighbours. Its row in the record table uses that prefix too and stands last there.
constexpr Field lite_library_fields[] = {
    TL_FIELD(LiteLibrary, lastModified, OptDateTime),
    TL_FIELD(LiteLibrary, memberId, String),
};
using Library = TunelarkDirectLibrary2__MemberLibrary;
// The first two rows repeat the names in lite_library_fields but are written out with offsets from
// MemberLibrary. No layout agreement between the two structs is therefore needed, unlike the
// modification results, which share rows.
constexpr Field library_fields[] = {
    TL_FIELD(Library, lastModified, OptDateTime),
    TL_FIELD(Library, memberId, String),
    TL_FIELD(Library, playlists, Array, kLitePlaylistMetadataArray),
    TL_FIELD(Library, stations, Array, kLiteStationMetadataArray),
    TL_FIELD(Library, tracks, Array, kLiteTrackMetadataArray),
};
using Changes = TunelarkDirectLibrary2__MemberLibraryChanges;
// Twelve rows: nine arrays, a member id and two optional dates. The nine arrays draw on three
// array rows, each used three times: for playlists, stations and tracks there is the plain list,
// the additions and the deletions. The three plain lists come before lastModified and memberId
// here, the reverse of library_fields, so the two tables cannot share a common leading part.
constexpr Field changes_fields[] = {
    TL_FIELD(Changes, playlists, Array, kLitePlaylistMetadataArray),
    TL_FIELD(Changes, stations, Array, kLiteStationMetadataArray),
    TL_FIELD(Changes, tracks, Array, kLiteTrackMetadataArray),
    TL_FIELD(Changes, lastModified, OptDateTime),
    TL_FIELD(Changes, memberId, String),
    TL_FIELD(Changes, playlistAdditions, Array, kLitePlaylistMetadataArray),
    TL_FIELD(Changes, playlistDeletions, Array, kLitePlaylistMetadataArray),
    TL_FIELD(Changes, sinceDate, OptDateTime),
    TL_FIELD(Changes, stationAdditions, Array, kLiteStationMetadataArray),
    TL_FIELD(Changes, stationDeletions, Array, kLiteStationMetadataArray),
    TL_FIELD(Changes, trackAdditions, Array, kLiteTrackMetadataArray),
    TL_FIELD(Changes, trackDeletions, Array, kLiteTrackMetadataArray),
};
using Properties = TunelarkDirectLibrary2__MemberProperties;
// A single field still needs an array, since a record row takes a field list along with the type
// name and the struct size.
constexpr Field properties_fields[] = {
    TL_FIELD(Properties, alias, String),
};

using PlaylistTrack = TunelarkDirectLibrary2__PlaylistTrack;
// The track is given by its id as text, not as a nested track record, so this record refers to no
// other row of the tables.
constexpr Field playlist_track_fields[] = {
    TL_FIELD(PlaylistTrack, comment, String),
    TL_FIELD(PlaylistTrack, trackId, String),
};
using Category = TunelarkDirectLibrary2__PlaylistCentralPlaylistCategory;
// Five independent flags, not one choice: nothing in the table stops several of them from being
// set together.
constexpr Field category_fields[] = {
    TL_FIELD(Category, decadeMix, Boolean),         TL_FIELD(Category, genreMix, Boolean),
    TL_FIELD(Category, labelSpotLight, Boolean),    TL_FIELD(Category, singleArtistMix, Boolean),
    TL_FIELD(Category, themeOrHolidayMix, Boolean),
};
using Central = TunelarkDirectLibrary2__PlaylistCentralPlaylist;
// The meaning of the fourth argument depends on the kind. For a Record row it is a RecordId, here
// kPlaylistCentralPlaylistCategory, which is 15; for an Array row it is an ArrayId, here
// kPlaylistTrackArray, which is 3. Both are plain integers in separate numberings, so an index of
// the wrong enum would select an unrelated row.
constexpr Field central_fields[] = {
    TL_FIELD(Central, description, String),
    TL_FIELD(Central, name, String),
    TL_FIELD(Central, playlistCategory, Record, kPlaylistCentralPlaylistCategory),
    TL_FIELD(Central, playlistTracks, Array, kPlaylistTrackArray),
};

using Played = TunelarkDirectLibrary2__TrackPlayedEvent;
// The nested track is held through record index kLiteTrackMetadata, so its fields are those of the
// row that lite_track_metadata_record makes in the table below. A change to that helper also
// changes what a played event contains.
constexpr Field played_fields[] = {
    TL_FIELD(Played, timePlayed, OptDateTime),
    TL_FIELD(Played, trackPlayed, Record, kLiteTrackMetadata),
};
using PlayedList = TunelarkDirectLibrary3__TrackPlayedEventList;
// The index of the any-type array is passed as a template argument because it differs between
// units: it is 12 here and 5 in the metadata unit. The row given in the call is the one specific
// to this list, the member that holds its page of events.
constexpr auto played_list_fields =
    paged_list_fields<kAnyTypeArray>(TL_FIELD(PlayedList, trackPlayedEvents, Array, kTrackPlayedEventArray));
using GenreList = TunelarkDirectLibrary3__LiteGenreMetadataList;
// This list and the played-event list are built here, while the album, artist, track, playlist and
// station lists take their whole record row from helpers in the table below. It has to stay above
// the #undef, since it still uses TL_FIELD.
constexpr auto genre_list_fields =
    paged_list_fields<kAnyTypeArray>(TL_FIELD(GenreList, genres, Array, kLiteGenreMetadataArray));

#undef TL_FIELD

// Indexed by RecordId, in the service's declaration order.
constexpr RecordType records[] = {
    {"TunelarkDirectLibrary2:Rating", sizeof(Rating), rating_fields},
    lite_playlist_metadata_record("TunelarkDirectLibrary2:LitePlaylistMetadata"),
    lite_station_metadata_record("TunelarkDirectLibrary2:LiteStationMetadata"),
    money_record("TunelarkDirectLibrary2:Money"),
    lite_track_metadata_record<kMoney>("TunelarkDirectLibrary2:LiteTrackMetadata"),
    {"TunelarkDirectLibrary2:LibraryModificationResult", sizeof(Modification), modification_fields},
    lite_album_metadata_record<kStringArray>("TunelarkDirectLibrary2:LiteAlbumMetadata"),
    {"TunelarkDirectLibrary2:LiteRating", sizeof(LiteRating), lite_rating_fields},
    lite_artist_metadata_record("TunelarkDirectLibrary2:LiteArtistMetadata"),
    alpha_index_position_record("TunelarkDirectLibrary2:AlphaIndexPosition"),
    alpha_index_record<kAlphaIndexPositionArray>("TunelarkDirectLibrary2:AlphaIndex"),
    lite_genre_metadata_record("TunelarkDirectLibrary2:LiteGenreMetadata"),
    {"TunelarkDirectLibrary2:TrackPlayedEvent", sizeof(Played), played_fields},
    {"TunelarkDirectLibrary2:MemberProperties", sizeof(Properties), properties_fields},
    {"TunelarkDirectLibrary2:AllUserRatings", sizeof(AllRatings), all_ratings_fields},
    {"TunelarkDirectLibrary2:PlaylistCentralPlaylistCategory", sizeof(Category), category_fields},
    {"TunelarkDirectLibrary2:PlaylistTrack", sizeof(PlaylistTrack), playlist_track_fields},
    {"TunelarkDirectLibrary2:PlaylistCentralPlaylist", sizeof(Central), central_fields},
    {"TunelarkDirectLibrary2:MemberLibrary", sizeof(Library), library_fields},
    {"TunelarkDirectLibrary2:TracksChangedLibraryModificationResult", sizeof(TracksChanged), tracks_changed_fields},
    {"TunelarkDirectLibrary2:AlbumsChangedLibraryModificationResult", sizeof(AlbumsChanged), albums_changed_fields},
    {"TunelarkDirectLibrary2:PlaylistsChangedLibraryModificationResult", sizeof(PlaylistsChanged),
     playlists_changed_fields},
    {"TunelarkDirectLibrary2:StationsChangedLibraryModificationResult", sizeof(StationsChanged),
     stations_changed_fields},
    {"TunelarkDirectLibrary2:MemberLibraryChanges", sizeof(Changes), changes_fields},
    sublist_record<kAnyTypeArray>("TunelarkDirectLibrary3:Sublist"),
    lite_album_metadata_list_record<kAnyTypeArray, kLiteAlbumMetadataArray>(
        "TunelarkDirectLibrary3:LiteAlbumMetadataList"),
    lite_artist_metadata_list_record<kAnyTypeArray, kLiteArtistMetadataArray>(
        "TunelarkDirectLibrary3:LiteArtistMetadataList"),
    lite_track_metadata_list_record<kAnyTypeArray, kLiteTrackMetadataArray>(
        "TunelarkDirectLibrary3:LiteTrackMetadataList"),
    {"TunelarkDirectLibrary3:LiteGenreMetadataList", sizeof(GenreList), genre_list_fields},
    lite_playlist_metadata_list_record<kAnyTypeArray, kLitePlaylistMetadataArray>(
        "TunelarkDirectLibrary3:LitePlaylistMetadataList"),
    lite_station_metadata_list_record<kAnyTypeArray, kLiteStationMetadataArray>(
        "TunelarkDirectLibrary3:LiteStationMetadataList"),
    {"TunelarkDirectLibrary3:TrackPlayedEventList", sizeof(PlayedList), played_list_fields},
    {"TunelarkDirectLibrary:LiteMemberLibrary", sizeof(LiteLibrary), lite_library_fields},
};
// The last enumerator is 32, so the table must have 33 rows. This catches a row that was forgotten
// or added twice, but two swapped rows keep the same length, so the order has to be checked
// against RecordId by eye. A record added after kLiteMemberLibrary must replace it in this line.
static_assert(std::size(records) == kLiteMemberLibrary + 1);

// Indexed by ArrayId.
constexpr ArrayType arrays[] = {
    {"xsd:string", ItemKind::String},
    {"TunelarkDirectLibrary2:AlphaIndexPosition", ItemKind::Record, kAlphaIndexPosition},
    {"TunelarkDirectLibrary2:Rating", ItemKind::Record, kRating},
    {"TunelarkDirectLibrary2:PlaylistTrack", ItemKind::Record, kPlaylistTrack},
    {"TunelarkDirectLibrary2:LitePlaylistMetadata", ItemKind::Record, kLitePlaylistMetadata},
    {"TunelarkDirectLibrary2:LiteStationMetadata", ItemKind::Record, kLiteStationMetadata},
    {"TunelarkDirectLibrary2:LiteTrackMetadata", ItemKind::Record, kLiteTrackMetadata},
    {"TunelarkDirectLibrary2:LiteAlbumMetadata", ItemKind::Record, kLiteAlbumMetadata},
    {"TunelarkDirectLibrary2:LiteRating", ItemKind::Record, kLiteRating},
    {"TunelarkDirectLibrary2:LiteArtistMetadata", ItemKind::Record, kLiteArtistMetadata},
    {"TunelarkDirectLibrary2:LiteGenreMetadata", ItemKind::Record, kLiteGenreMetadata},
    {"TunelarkDirectLibrary2:TrackPlayedEvent", ItemKind::Record, kTrackPlayedEvent},
    any_type_array,
};
// kAnyTypeArray is the last index, 12, which requires 13 rows. As with the records, the length is
// checked and the order is not.
static_assert(std::size(arrays) == kAnyTypeArray + 1);

// The name chain: primitives, the messages, then the records and arrays from the last declared
// to the first (array probes test the arrayType's item type), text last. An array of any item
// type ("xsd:anyType" in its arrayType) is taken by the first array probe.
constexpr Probe value_probes_before[] = {
    probe_value(Kind::Byte),     probe_value(Kind::Int),     probe_value(Kind::Long),
    probe_value(Kind::DateTime), probe_value(Kind::Boolean),
};
// There are 47 probes: all 33 records, all 13 arrays and the final text probe. No assertion
// compares this list with the enums, so a new record or array must be given its probe here by
// hand. Position matters as well as presence: kTrackPlayedEventArray is the first array probe and
// so takes an array of any item type, which means that moving another array above it changes how
// such an array is read.
constexpr Probe value_probes_after[] = {
    probe_record(kMemberLibraryChanges),
    probe_record(kTrackPlayedEventList),
    probe_record(kLiteStationMetadataList),
    probe_record(kLitePlaylistMetadataList),
    probe_record(kLiteGenreMetadataList),
    probe_record(kLiteTrackMetadataList),
    probe_record(kLiteArtistMetadataList),
    probe_record(kLiteAlbumMetadataList),
    probe_array(kTrackPlayedEventArray),
    probe_array(kLiteGenreMetadataArray),
    probe_array(kLiteArtistMetadataArray),
    probe_array(kLiteRatingArray),
    probe_record(kStationsChanged),
    probe_record(kPlaylistsChanged),
    probe_array(kLiteAlbumMetadataArray),
    probe_record(kAlbumsChanged),
    probe_record(kTracksChanged),
    probe_array(kLiteTrackMetadataArray),
    probe_array(kLiteStationMetadataArray),
    probe_array(kLitePlaylistMetadataArray),
    probe_record(kMemberLibrary),
    probe_array(kAnyTypeArray),
    probe_record(kSublist),
    probe_record(kLiteMemberLibrary),
    probe_array(kPlaylistTrackArray),
    probe_record(kPlaylistCentralPlaylist),
    probe_record(kPlaylistTrack),
    probe_record(kPlaylistCentralPlaylistCategory),
    probe_array(kRatingArray),
    probe_record(kAllUserRatings),
    probe_record(kMemberProperties),
    probe_record(kTrackPlayedEvent),
    probe_record(kLiteGenreMetadata),
    probe_array(kAlphaIndexPositionArray),
    probe_record(kAlphaIndex),
    probe_record(kAlphaIndexPosition),
    probe_record(kLiteArtistMetadata),
    probe_record(kLiteRating),
    probe_record(kLiteAlbumMetadata),
    probe_array(kStringArray),
    probe_record(kLibraryModificationResult),
    probe_record(kLiteTrackMetadata),
    probe_record(kMoney),
    probe_record(kLiteStationMetadata),
    probe_record(kLitePlaylistMetadata),
    probe_record(kRating),
    probe_value(Kind::String),
};
// The whole chain; the messages' tests run from the last operation to the first, each
// operation's request before its response.
constexpr auto dispatch_rows = [] {
  // The size is exact: 5 leading probes, two per operation and 47 trailing ones. With two
  // operations it would be 5 + 4 + 47 = 56. The empty braces are needed because a constant
  // expression may not read uninitialised elements.
  std::array<Probe, std::size(value_probes_before) + 2 * kOperationCount + std::size(value_probes_after)> all{};
  // std::copy returns the position after the last element written, and the later steps carry on
  // from it, so no index has to be worked out by hand.
  auto out = std::copy(std::begin(value_probes_before), std::end(value_probes_before), all.begin());
  // The counter must be signed, because the loop ends when op reaches -1. With two operations the
  // order written is request 1, response 1, request 0, response 0.
  for (int op = kOperationCount - 1; op >= 0; --op) {
    *out++ = probe_request(op);
    *out++ = probe_response(op);
  }
  // Starts where the message probes ended and fills the rest of the array. Were the size above too
  // small for the three parts, the write past the end would fail the build, since this runs at
  // compile time.
  std::copy(std::begin(value_probes_after), std::end(value_probes_after), out);
  return all;
}();

// The prefixes are the ones used in the type names of the record and array tables, so a prefix
// changed here must change there too. Two rows name a kind of URI and carry no text, while the
// Fixed row supplies its own. The number of rows must agree with the size given to the table
// below.
constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectLibrary3", Uri::PagedList},
    {"TunelarkDirectLibrary2", Uri::CommonTypes},
    {"TunelarkDirectLibrary", Uri::Fixed, "urn:tunelarkdirectlibrary"},
};

}  // namespace

// The tables above have internal linkage, so other source files reach them through this object. It
// has external linkage itself because of the extern declaration in unit.h; a namespace-scope const
// would otherwise be local to this file. The designated initialisers must follow the order in
// which Unit declares its members. The namespaces member refers to a table defined further down,
// whose contents come from the registration and not from this initialiser.
const Unit unit = {
    .service = "TunelarkDirectLibrary",
    .host = Host::Catalogue,
    .path = "/library/services/TunelarkDirectLibrary",
    .records = records,
    .arrays = arrays,
    .operations = operations,
    .dispatch = dispatch_rows,
    .empty_boolean_is_false = true,
    .namespaces = TunelarkDirectLibrary_namespaces,
};

}  // namespace tunelark::soap::library

// Defined at global scope and left zero-initialised until the registration below is given it. The
// 3 is the number of rows in namespace_rows and is written by hand, so adding a row means changing
// it here too.
struct Namespace TunelarkDirectLibrary_namespaces[tunelark::soap::namespace_table_size(3)];

// This object exists for the effect of its constructor, which receives the table and its rows
// during start-up. It follows the table in the same file, but static objects in other source files
// may be constructed earlier, so their constructors cannot count on a registered table.
static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectLibrary_namespaces,
                                                                     tunelark::soap::library::namespace_rows};
