// The search service binding: its records, request and response records, tables and the typed
// call functions soap_call_TunelarkDirectSearch__<op>. The second call function of an operation
// ("..._") sends the same request as the first; its records are aliases of the first's.
#pragma once

#include <cstdint>
#include <type_traits>

#include "soap/common/call.h"
#include "soap/common/catalogue_records.h"
#include "soap/common/records.h"

// Shared records under this unit's prefixes: in the search unit TunelarkDirectSearch3 is the
// common-types namespace and TunelarkDirectSearch2 the paged-list namespace.
using TunelarkDirectSearch3__Money = Money;
using TunelarkDirectSearch3__LiteTrackMetadata = LiteTrackMetadata;
using TunelarkDirectSearch3__LiteArtistMetadata = LiteArtistMetadata;
using TunelarkDirectSearch3__LiteAlbumMetadata = LiteAlbumMetadata;
using TunelarkDirectSearch2__Sublist = Sublist;
using TunelarkDirectSearch2__LiteTrackMetadataList = LiteTrackMetadataList;
using TunelarkDirectSearch2__LiteArtistMetadataList = LiteArtistMetadataList;
using TunelarkDirectSearch2__LiteAlbumMetadataList = LiteAlbumMetadataList;
using ArrayOf_TunelarkDirectSearch3__LiteTrackMetadata = ArrayOf<LiteTrackMetadata>;
using ArrayOf_TunelarkDirectSearch3__LiteArtistMetadata = ArrayOf<LiteArtistMetadata>;
using ArrayOf_TunelarkDirectSearch3__LiteAlbumMetadata = ArrayOf<LiteAlbumMetadata>;
using TunelarkDirectSearchArrayOf_xsd_anyType = ArrayOf_xsd__anyType;

// The hits of one keyword search across albums, artists and tracks; a list that did not come
// is null.
struct TunelarkDirectSearch3__MultipleSearchResults {
  LiteAlbumMetadataList *albums;
  LiteArtistMetadataList *artists;
  LiteTrackMetadataList *tracks;
};
static_assert(std::is_standard_layout_v<TunelarkDirectSearch3__MultipleSearchResults>);

// Request records: the parameters in wire order.
namespace tunelark::soap::search {

// Parameters of the paged searches by a list of names (albums, artists, tracks).
struct NamesRequest {
  ArrayOf_xsd__string *names;
  int start, count;
  char *cobrandId, *developerKey;
  std::int64_t filterRightsKey;
};

// Parameters of the searches by the start of a name.
struct PrefixRequest {
  char *prefix;
  int start, count;
  char *developerKey;
};

}  // namespace tunelark::soap::search

struct TunelarkDirectSearch__getVersionString {
  char *developerKey;
};
using TunelarkDirectSearch__searchAlbumsByName = tunelark::soap::search::NamesRequest;
using TunelarkDirectSearch__searchArtistsByName = tunelark::soap::search::NamesRequest;
using TunelarkDirectSearch__searchTracksByName = tunelark::soap::search::NamesRequest;
using TunelarkDirectSearch__fastFindArtists = tunelark::soap::search::PrefixRequest;
using TunelarkDirectSearch__fastFindAlbums = tunelark::soap::search::PrefixRequest;
using TunelarkDirectSearch__fastFindTracks = tunelark::soap::search::PrefixRequest;
struct TunelarkDirectSearch__searchComposersByName {
  ArrayOf_xsd__string *composerName;
  char *cobrandId, *developerKey;
  std::int64_t filterRightsKey;
};
struct TunelarkDirectSearch__searchTracksByKeywords {
  ArrayOf_xsd__string *keywords;
  int start, count;
  char *cobrandId, *developerKey;
  std::int64_t filterRightsKey;
};
struct TunelarkDirectSearch__searchMultipleByKeywords {
  ArrayOf_xsd__string *keywords;
  char *cobrandId, *developerKey;
  std::int64_t filterRightsKey;
};
struct TunelarkDirectSearch__lookupUserAlias {
  char *email, *developerKey;
};

// Response records of the operations whose result is a record: the result, null when none came.
struct TunelarkDirectSearch__searchAlbumsByNameResponse {
  LiteAlbumMetadataList *searchAlbumsByNameReturn;
};
struct TunelarkDirectSearch__searchArtistsByNameResponse {
  LiteArtistMetadataList *searchArtistsByNameReturn;
};
struct TunelarkDirectSearch__fastFindArtistsResponse {
  LiteArtistMetadataList *fastFindArtistsReturn;
};
struct TunelarkDirectSearch__fastFindAlbumsResponse {
  LiteAlbumMetadataList *fastFindAlbumsReturn;
};
struct TunelarkDirectSearch__fastFindTracksResponse {
  LiteTrackMetadataList *fastFindTracksReturn;
};
struct TunelarkDirectSearch__searchComposersByNameResponse {
  LiteArtistMetadataList *searchComposersByNameReturn;
};
struct TunelarkDirectSearch__searchTracksByKeywordsResponse {
  LiteTrackMetadataList *searchTracksByKeywordsReturn;
};
struct TunelarkDirectSearch__searchTracksByNameResponse {
  LiteTrackMetadataList *searchTracksByNameReturn;
};
struct TunelarkDirectSearch__searchMultipleByKeywordsResponse {
  TunelarkDirectSearch3__MultipleSearchResults *searchMultipleByKeywordsReturn;
};

// The second call function's records.
using TunelarkDirectSearch__searchAlbumsByName_ = TunelarkDirectSearch__searchAlbumsByName;
using TunelarkDirectSearch__searchArtistsByName_ = TunelarkDirectSearch__searchArtistsByName;
using TunelarkDirectSearch__fastFindArtists_ = TunelarkDirectSearch__fastFindArtists;
using TunelarkDirectSearch__fastFindAlbums_ = TunelarkDirectSearch__fastFindAlbums;
using TunelarkDirectSearch__fastFindTracks_ = TunelarkDirectSearch__fastFindTracks;
using TunelarkDirectSearch__searchComposersByName_ = TunelarkDirectSearch__searchComposersByName;
using TunelarkDirectSearch__searchTracksByKeywords_ = TunelarkDirectSearch__searchTracksByKeywords;
using TunelarkDirectSearch__searchTracksByName_ = TunelarkDirectSearch__searchTracksByName;
using TunelarkDirectSearch__searchMultipleByKeywords_ = TunelarkDirectSearch__searchMultipleByKeywords;
using TunelarkDirectSearch__searchAlbumsByNameResponse_ = TunelarkDirectSearch__searchAlbumsByNameResponse;
using TunelarkDirectSearch__searchArtistsByNameResponse_ = TunelarkDirectSearch__searchArtistsByNameResponse;
using TunelarkDirectSearch__fastFindArtistsResponse_ = TunelarkDirectSearch__fastFindArtistsResponse;
using TunelarkDirectSearch__fastFindAlbumsResponse_ = TunelarkDirectSearch__fastFindAlbumsResponse;
using TunelarkDirectSearch__fastFindTracksResponse_ = TunelarkDirectSearch__fastFindTracksResponse;
using TunelarkDirectSearch__searchComposersByNameResponse_ = TunelarkDirectSearch__searchComposersByNameResponse;
using TunelarkDirectSearch__searchTracksByKeywordsResponse_ = TunelarkDirectSearch__searchTracksByKeywordsResponse;
using TunelarkDirectSearch__searchTracksByNameResponse_ = TunelarkDirectSearch__searchTracksByNameResponse;
using TunelarkDirectSearch__searchMultipleByKeywordsResponse_ = TunelarkDirectSearch__searchMultipleByKeywordsResponse;

// The unit's namespace table, filled from the settings at start-up.
extern struct Namespace TunelarkDirectSearch_namespaces[];

namespace tunelark::soap::search {

// Record indices in the unit's record table.
enum RecordId {
  kMoney,
  kLiteTrackMetadata,
  kLiteArtistMetadata,
  kLiteAlbumMetadata,
  kMultipleSearchResults,
  kSublist,
  kLiteTrackMetadataList,
  kLiteArtistMetadataList,
  kLiteAlbumMetadataList
};
// Array indices in the unit's array table.
enum ArrayId {
  kStringArray,
  kLiteTrackMetadataArray,
  kLiteArtistMetadataArray,
  kLiteAlbumMetadataArray,
  kAnyTypeArray
};
// Operation indices in the unit's operation table, in the service's declaration order.
enum OperationId {
  kGetVersionString,
  kSearchAlbumsByName,
  kSearchArtistsByName,
  kFastFindArtists,
  kFastFindAlbums,
  kFastFindTracks,
  kSearchComposersByName,
  kSearchTracksByKeywords,
  kSearchTracksByName,
  kSearchMultipleByKeywords,
  kLookupUserAlias
};

extern const Unit unit;

template <int Op, class Request, class Result>
using Call = CallFunction<unit, Op, Request, Result>;

// One call-function type per operation; an operation with two call functions uses it twice.
using GetVersionStringCall = Call<kGetVersionString, TunelarkDirectSearch__getVersionString, char *>;
using SearchAlbumsByNameCall = Call<kSearchAlbumsByName, TunelarkDirectSearch__searchAlbumsByName,
                                    TunelarkDirectSearch__searchAlbumsByNameResponse>;
using SearchArtistsByNameCall = Call<kSearchArtistsByName, TunelarkDirectSearch__searchArtistsByName,
                                     TunelarkDirectSearch__searchArtistsByNameResponse>;
using FastFindArtistsCall =
    Call<kFastFindArtists, TunelarkDirectSearch__fastFindArtists, TunelarkDirectSearch__fastFindArtistsResponse>;
using FastFindAlbumsCall =
    Call<kFastFindAlbums, TunelarkDirectSearch__fastFindAlbums, TunelarkDirectSearch__fastFindAlbumsResponse>;
using FastFindTracksCall =
    Call<kFastFindTracks, TunelarkDirectSearch__fastFindTracks, TunelarkDirectSearch__fastFindTracksResponse>;
using SearchComposersByNameCall = Call<kSearchComposersByName, TunelarkDirectSearch__searchComposersByName,
                                       TunelarkDirectSearch__searchComposersByNameResponse>;
using SearchTracksByKeywordsCall = Call<kSearchTracksByKeywords, TunelarkDirectSearch__searchTracksByKeywords,
                                        TunelarkDirectSearch__searchTracksByKeywordsResponse>;
using SearchTracksByNameCall = Call<kSearchTracksByName, TunelarkDirectSearch__searchTracksByName,
                                    TunelarkDirectSearch__searchTracksByNameResponse>;
using SearchMultipleByKeywordsCall = Call<kSearchMultipleByKeywords, TunelarkDirectSearch__searchMultipleByKeywords,
                                          TunelarkDirectSearch__searchMultipleByKeywordsResponse>;
using LookupUserAliasCall = Call<kLookupUserAlias, TunelarkDirectSearch__lookupUserAlias, char *>;

// The unit-level functions: dispatchers and the server side's request reader and response writer.
using Codec = UnitCodec<unit>;

}  // namespace tunelark::soap::search

// The call functions: twenty, two for every operation but getVersionString and lookupUserAlias.
inline constexpr tunelark::soap::search::GetVersionStringCall soap_call_TunelarkDirectSearch__getVersionString{};
inline constexpr tunelark::soap::search::SearchAlbumsByNameCall soap_call_TunelarkDirectSearch__searchAlbumsByName{},
    soap_call_TunelarkDirectSearch__searchAlbumsByName_{};
inline constexpr tunelark::soap::search::SearchArtistsByNameCall soap_call_TunelarkDirectSearch__searchArtistsByName{},
    soap_call_TunelarkDirectSearch__searchArtistsByName_{};
inline constexpr tunelark::soap::search::FastFindArtistsCall soap_call_TunelarkDirectSearch__fastFindArtists{},
    soap_call_TunelarkDirectSearch__fastFindArtists_{};
inline constexpr tunelark::soap::search::FastFindAlbumsCall soap_call_TunelarkDirectSearch__fastFindAlbums{},
    soap_call_TunelarkDirectSearch__fastFindAlbums_{};
inline constexpr tunelark::soap::search::FastFindTracksCall soap_call_TunelarkDirectSearch__fastFindTracks{},
    soap_call_TunelarkDirectSearch__fastFindTracks_{};
inline constexpr tunelark::soap::search::SearchComposersByNameCall
    soap_call_TunelarkDirectSearch__searchComposersByName{},
    soap_call_TunelarkDirectSearch__searchComposersByName_{};
inline constexpr tunelark::soap::search::SearchTracksByKeywordsCall
    soap_call_TunelarkDirectSearch__searchTracksByKeywords{},
    soap_call_TunelarkDirectSearch__searchTracksByKeywords_{};
inline constexpr tunelark::soap::search::SearchTracksByNameCall soap_call_TunelarkDirectSearch__searchTracksByName{},
    soap_call_TunelarkDirectSearch__searchTracksByName_{};
inline constexpr tunelark::soap::search::SearchMultipleByKeywordsCall
    soap_call_TunelarkDirectSearch__searchMultipleByKeywords{},
    soap_call_TunelarkDirectSearch__searchMultipleByKeywords_{};
inline constexpr tunelark::soap::search::LookupUserAliasCall soap_call_TunelarkDirectSearch__lookupUserAlias{};

// The unit's dispatchers.
inline constexpr auto soap_getelement_search = &tunelark::soap::search::Codec::getelement;
inline constexpr auto soap_ignore_element_search = &tunelark::soap::search::Codec::ignore_element;
inline constexpr auto soap_getindependent_search = &tunelark::soap::search::Codec::getindependent;
