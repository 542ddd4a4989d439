// The search unit's tables: records, arrays, operations, dispatch order and namespace rows.
#include <cstddef>
#include <iterator>

#include <stdsoap2.h>

#include "soap/common/catalogue_types.h"
#include "soap/common/common_types.h"
#include "soap/common/settings.h"
#include "soap/search/search.h"

namespace tunelark::soap::search {
namespace {

// Same row builder as in the playback unit, defined again because each file drops it with #undef
// after its field tables. The record argument may be a short alias, since only the member name is
// turned into a string: TL_FIELD(SearchResults, albums, Record, kLiteAlbumMetadataList) yields the
// name "albums" and record index 8.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }

using SearchResults = TunelarkDirectSearch3__MultipleSearchResults;

// The three members are pointers to list records, at rows 8, 7 and 6 of records[].
constexpr Field multiple_fields[] = {
    TL_FIELD(SearchResults, albums, Record, kLiteAlbumMetadataList),
    TL_FIELD(SearchResults, artists, Record, kLiteArtistMetadataList),
    TL_FIELD(SearchResults, tracks, Record, kLiteTrackMetadataList),
};

// The helpers build the shared record shapes, and the template arguments tell them where this unit
// keeps the arrays and records they refer to. The paged lists take the xsd:anyType array as well
// as the array of their own items. Nine rows stand in RecordId order, from kMoney at 0 to
// kLiteAlbumMetadataList at 8; the check below catches a wrong count, not two swapped rows.
constexpr RecordType records[] = {
    money_record("TunelarkDirectSearch3:Money"),
    lite_track_metadata_record<kMoney>("TunelarkDirectSearch3:LiteTrackMetadata"),
    lite_artist_metadata_record("TunelarkDirectSearch3:LiteArtistMetadata"),
    lite_album_metadata_record<kStringArray>("TunelarkDirectSearch3:LiteAlbumMetadata"),
    {"TunelarkDirectSearch3:MultipleSearchResults", sizeof(SearchResults), multiple_fields},
    sublist_record<kAnyTypeArray>("TunelarkDirectSearch2:Sublist"),
    lite_track_metadata_list_record<kAnyTypeArray, kLiteTrackMetadataArray>(
        "TunelarkDirectSearch2:LiteTrackMetadataList"),
    lite_artist_metadata_list_record<kAnyTypeArray, kLiteArtistMetadataArray>(
        "TunelarkDirectSearch2:LiteArtistMetadataList"),
    lite_album_metadata_list_record<kAnyTypeArray, kLiteAlbumMetadataArray>(
        "TunelarkDirectSearch2:LiteAlbumMetadataList"),
};

// Array and record indices happen to agree for tracks, artists and albums (1, 2 and 3) but part
// after that: array 4 is xsd:anyType, while record 4 is MultipleSearchResults. Use the enum that
// belongs to the table.
constexpr ArrayType arrays[] = {
    {"xsd:string", ItemKind::String},
    {"TunelarkDirectSearch3:LiteTrackMetadata", ItemKind::Record, kLiteTrackMetadata},
    {"TunelarkDirectSearch3:LiteArtistMetadata", ItemKind::Record, kLiteArtistMetadata},
    {"TunelarkDirectSearch3:LiteAlbumMetadata", ItemKind::Record, kLiteAlbumMetadata},
    any_type_array,
};

// Serves the album, artist and track searches by name alike, as their request types are all
// aliases of NamesRequest. A change here alters all three. filterRightsKey is Long because the
// member is a std::int64_t.
constexpr Field names_search[] = {
    TL_FIELD(NamesRequest, names, Array, kStringArray),
    TL_FIELD(NamesRequest, start, Int),
    TL_FIELD(NamesRequest, count, Int),
    TL_FIELD(NamesRequest, cobrandId, String),
    TL_FIELD(NamesRequest, developerKey, String),
    TL_FIELD(NamesRequest, filterRightsKey, Long),
};
// Shared by the three fastFind operations. It has neither cobrandId nor filterRightsKey, unlike
// the searches by name.
constexpr Field fast_find[] = {
    TL_FIELD(PrefixRequest, prefix, String),
    TL_FIELD(PrefixRequest, start, Int),
    TL_FIELD(PrefixRequest, count, Int),
    TL_FIELD(PrefixRequest, developerKey, String),
};

using Version = TunelarkDirectSearch__getVersionString;
constexpr Field get_version[] = {
    TL_FIELD(Version, developerKey, String),
};
using Composers = TunelarkDirectSearch__searchComposersByName;
// composerName is an array of strings despite its singular name. There is no start or count, so
// the caller cannot ask for a page.
constexpr Field search_composers[] = {
    TL_FIELD(Composers, composerName, Array, kStringArray),
    TL_FIELD(Composers, cobrandId, String),
    TL_FIELD(Composers, developerKey, String),
    TL_FIELD(Composers, filterRightsKey, Long),
};
using Keywords = TunelarkDirectSearch__searchTracksByKeywords;
// Matches names_search except for the first member. That name goes into the table, so keywords
// cannot share the NamesRequest rows.
constexpr Field search_keywords[] = {
    TL_FIELD(Keywords, keywords, Array, kStringArray),
    TL_FIELD(Keywords, start, Int),
    TL_FIELD(Keywords, count, Int),
    TL_FIELD(Keywords, cobrandId, String),
    TL_FIELD(Keywords, developerKey, String),
    TL_FIELD(Keywords, filterRightsKey, Long),
};
using MultipleByKeywords = TunelarkDirectSearch__searchMultipleByKeywords;
// One request covers albums, artists and tracks, and it takes no start or count. The result is a
// MultipleSearchResults record with a list for each.
constexpr Field search_multiple[] = {
    TL_FIELD(MultipleByKeywords, keywords, Array, kStringArray),
    TL_FIELD(MultipleByKeywords, cobrandId, String),
    TL_FIELD(MultipleByKeywords, developerKey, String),
    TL_FIELD(MultipleByKeywords, filterRightsKey, Long),
};
using Alias = TunelarkDirectSearch__lookupUserAlias;
constexpr Field lookup_alias[] = {
    TL_FIELD(Alias, email, String),
    TL_FIELD(Alias, developerKey, String),
};

#undef TL_FIELD

// Result types used by several operations below; each index picks the paged-list record, not the
// array inside it.
constexpr Result album_list{Kind::Record, kLiteAlbumMetadataList};
// Also the result of searchComposersByName: composers come back as artist metadata.
constexpr Result artist_list{Kind::Record, kLiteArtistMetadataList};
constexpr Result track_list{Kind::Record, kLiteTrackMetadataList};

// Every operation of the search service only reads.
constexpr auto operations = only_reads(std::to_array<Operation>({
    {"getVersionString", get_version, sizeof(Version), {Kind::String}},
    {"searchAlbumsByName", names_search, sizeof(NamesRequest), album_list, 2},
    {"searchArtistsByName", names_search, sizeof(NamesRequest), artist_list, 2},
    {"fastFindArtists", fast_find, sizeof(PrefixRequest), artist_list, 2},
    {"fastFindAlbums", fast_find, sizeof(PrefixRequest), album_list, 2},
    {"fastFindTracks", fast_find, sizeof(PrefixRequest), track_list, 2},
    {"searchComposersByName", search_composers, sizeof(Composers), artist_list, 2},
    {"searchTracksByKeywords", search_keywords, sizeof(Keywords), track_list, 2},
    {"searchTracksByName", names_search, sizeof(NamesRequest), track_list, 2},
    {"searchMultipleByKeywords",
     search_multiple,
     sizeof(MultipleByKeywords),
     {Kind::Record, kMultipleSearchResults},
     2},
    {"lookupUserAlias", lookup_alias, sizeof(Alias), {Kind::String}},
}));

// The tables are indexed by the enums of search.h; their rows stand in the same order.
static_assert(std::size(records) == kLiteAlbumMetadataList + 1);
// Five rows, so kAnyTypeArray must be 4; it has to stay the last value of ArrayId for this check
// to hold.
static_assert(std::size(arrays) == kAnyTypeArray + 1);
// Eleven rows, so kLookupUserAlias must be 10. Adding an operation means a new enum value, a row
// at the same position, and a request and a response probe in the chain below, which has no check
// of its own.
static_assert(std::size(operations) == kLookupUserAlias + 1);

// The name chain, in the service's own order: a few primitives, the messages from the last
// declared operation to the first, then records and arrays interleaved as the service declares
// them, the string last. The record arrays come before the string array, so an array whose items
// are declared xsd:anyType reads as tracks.
constexpr Probe dispatch[] = {
    probe_value(Kind::Byte),
    probe_value(Kind::Int),
    probe_value(Kind::Long),
    probe_value(Kind::Boolean),
    probe_request(kLookupUserAlias),
    probe_response(kLookupUserAlias),
    probe_request(kSearchMultipleByKeywords),
    probe_response(kSearchMultipleByKeywords),
    probe_request(kSearchTracksByName),
    probe_response(kSearchTracksByName),
    probe_request(kSearchTracksByKeywords),
    probe_response(kSearchTracksByKeywords),
    probe_request(kSearchComposersByName),
    probe_response(kSearchComposersByName),
    probe_request(kFastFindTracks),
    probe_response(kFastFindTracks),
    probe_request(kFastFindAlbums),
    probe_response(kFastFindAlbums),
    probe_request(kFastFindArtists),
    probe_response(kFastFindArtists),
    probe_request(kSearchArtistsByName),
    probe_response(kSearchArtistsByName),
    probe_request(kSearchAlbumsByName),
    probe_response(kSearchAlbumsByName),
    probe_request(kGetVersionString),
    probe_response(kGetVersionString),
    probe_array(kLiteTrackMetadataArray),
    probe_array(kLiteArtistMetadataArray),
    probe_array(kLiteAlbumMetadataArray),
    probe_record(kLiteTrackMetadataList),
    probe_record(kLiteArtistMetadataList),
    probe_record(kLiteAlbumMetadataList),
    probe_record(kMultipleSearchResults),
    probe_record(kLiteTrackMetadata),
    probe_record(kMoney),
    probe_record(kLiteArtistMetadata),
    probe_array(kStringArray),
    probe_record(kLiteAlbumMetadata),
    probe_array(kAnyTypeArray),
    probe_record(kSublist),
    probe_value(Kind::String),
};

// In this unit the digit 3 marks the common types and 2 the paged lists.
constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectSearch3", Uri::CommonTypes},
    {"TunelarkDirectSearch2", Uri::PagedList},
    {"TunelarkDirectSearch", Uri::Fixed, "urn:tunelarkdirectsearch"},
};

}  // namespace

// The extern declaration in search.h gives this const object external linkage, which the call
// functions and the codec rely on when they take unit as a template argument. An empty boolean
// counts as false here, unlike in the playback unit.
const Unit unit = {
    .service = "TunelarkDirectSearch",
    .host = Host::Catalogue,
    .path = "/search/services/TunelarkDirectSearch",
    .records = records,
    .arrays = arrays,
    .operations = operations,
    .dispatch = dispatch,
    .empty_boolean_is_false = true,
    .namespaces = TunelarkDirectSearch_namespaces,
};

}  // namespace tunelark::soap::search

// The 3 must equal the number of rows in namespace_rows above.
struct Namespace TunelarkDirectSearch_namespaces[tunelark::soap::namespace_table_size(3)];

static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectSearch_namespaces,
                                                                     tunelark::soap::search::namespace_rows};
