// The metadata service binding: request and response records, the unit's indices and the typed
// call functions soap_call_TunelarkDirectMetadata__<op>, all made from the operation list.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "soap/common/call.h"
#include "soap/metadata/namespaces.h"
#include "soap/metadata/operations.h"
#include "soap/metadata/records.h"

// Request records: the parameters in wire order.
#define TL_STRING(name) char *name;
#define TL_INT(name) int name;
#define TL_LONG(name) std::int64_t name;
#define TL_IDS(name) ArrayOf_xsd__string *name;
#define TL_OP(name, result, params)       \
  struct TunelarkDirectMetadata__##name { \
    params                                \
  };
TUNELARK_METADATA_OPERATIONS(TL_OP)
#undef TL_OP
#undef TL_STRING
#undef TL_INT
#undef TL_LONG
#undef TL_IDS

// Response records: one pointer to the result, named after the result element.
#define TL_OP(name, result, params)                 \
  struct TunelarkDirectMetadata__##name##Response { \
    result *name##Return;                           \
  };
TUNELARK_METADATA_OPERATIONS(TL_OP)
#undef TL_OP

// The records of a second entry point are those of its first.
#define TL_ENTRY(name)                                                      \
  using TunelarkDirectMetadata__##name##_ = TunelarkDirectMetadata__##name; \
  using TunelarkDirectMetadata__##name##Response_ = TunelarkDirectMetadata__##name##Response;
TUNELARK_METADATA_SECOND_ENTRIES(TL_ENTRY)
#undef TL_ENTRY

namespace tunelark::soap::metadata {

// Record indices in the unit's record table, in the unit's declaration order (which, reversed,
// is the order the element dispatcher tries them by name).
enum RecordId : int {
  kLiteAlbumMetadata,
  kMoney,
  kLiteArtistMetadata,
  kLiteStationMetadata,
  kLiteGenreMetadata,
  kLiteTrackMetadata,
  kLitePlaylistMetadata,
  kAlbumReviewMetadata,
  kImageMetadata,
  kImageSetMetadata,
  kGalleryMetadata,
  kStationImageMetadata,
  kAlphaIndexPosition,
  kAlphaIndex,
  kAffiliatedArtists,
  kContentImageMetadata,
  kSublist,
  kMapItem,
  kMap,
  kAlbumMetadata,
  kArtistMetadata,
  kPlaylistMetadata,
  kStationMetadata,
  kTrackMetadata,
  kGenreMetadata,
  kLiteAlbumMetadataList,
  kStationMetadataList,
  kLiteTrackMetadataList,
  kLiteArtistMetadataList,
  kLiteStationMetadataList,
  kLitePlaylistMetadataList,
  kInternetStationMetadata,
  kArtistStationMetadata,
  kProgrammedStationMetadata,
  kRecordCount
};

// Array indices in the unit's array table, in declaration order.
enum ArrayId : int {
  kStringArray,
  kImageSetArray,
  kImageArray,
  kAlphaIndexPositionArray,
  kLiteArtistArray,
  kAnyTypeArray,
  kLiteAlbumArray,
  kLiteGenreArray,
  kLiteTrackArray,
  kAlbumArray,
  kArtistArray,
  kPlaylistArray,
  kStationArray,
  kTrackArray,
  kAlbumReviewArray,
  kLiteStationArray,
  kLitePlaylistArray,
  kContentImageArray,
  kArrayCount
};

// Operation indices in the unit's operation table: op::getTrack and so on.
namespace op {
#define TL_OP(name, result, params) name,
enum Id : int { TUNELARK_METADATA_OPERATIONS(TL_OP) kCount };
#undef TL_OP
}  // namespace op

// The C++ record of each record and array index, in the order of RecordId and ArrayId.
using RecordTypes =
    std::tuple<LiteAlbumMetadata, Money, LiteArtistMetadata, LiteStationMetadata, LiteGenreMetadata, LiteTrackMetadata,
               LitePlaylistMetadata, TunelarkDirectMetadata2__AlbumReviewMetadata,
               TunelarkDirectMetadata2__ImageMetadata, TunelarkDirectMetadata2__ImageSetMetadata,
               TunelarkDirectMetadata2__GalleryMetadata, TunelarkDirectMetadata2__StationImageMetadata,
               AlphaIndexPosition, AlphaIndex, TunelarkDirectMetadata2__AffiliatedArtists,
               TunelarkDirectMetadata2__ContentImageMetadata, Sublist, TunelarkDirectMetadata4__mapItem,
               TunelarkDirectMetadata4__Map, TunelarkDirectMetadata2__AlbumMetadata,
               TunelarkDirectMetadata2__ArtistMetadata, TunelarkDirectMetadata2__PlaylistMetadata,
               TunelarkDirectMetadata2__StationMetadata, TunelarkDirectMetadata2__TrackMetadata,
               TunelarkDirectMetadata2__GenreMetadata, LiteAlbumMetadataList,
               TunelarkDirectMetadata3__StationMetadataList, LiteTrackMetadataList, LiteArtistMetadataList,
               LiteStationMetadataList, LitePlaylistMetadataList, TunelarkDirectMetadata2__InternetStationMetadata,
               TunelarkDirectMetadata2__ArtistStationMetadata, TunelarkDirectMetadata2__ProgrammedStationMetadata>;
using ArrayTypes = std::tuple<
    ArrayOf_xsd__string, ArrayOf_TunelarkDirectMetadata2__ImageSetMetadata,
    ArrayOf_TunelarkDirectMetadata2__ImageMetadata, ArrayOf_TunelarkDirectMetadata2__AlphaIndexPosition,
    ArrayOf_TunelarkDirectMetadata2__LiteArtistMetadata, ArrayOf_xsd__anyType,
    ArrayOf_TunelarkDirectMetadata2__LiteAlbumMetadata, ArrayOf_TunelarkDirectMetadata2__LiteGenreMetadata,
    ArrayOf_TunelarkDirectMetadata2__LiteTrackMetadata, ArrayOf_TunelarkDirectMetadata2__AlbumMetadata,
    ArrayOf_TunelarkDirectMetadata2__ArtistMetadata, ArrayOf_TunelarkDirectMetadata2__PlaylistMetadata,
    ArrayOf_TunelarkDirectMetadata2__StationMetadata, ArrayOf_TunelarkDirectMetadata2__TrackMetadata,
    ArrayOf_TunelarkDirectMetadata2__AlbumReviewMetadata, ArrayOf_TunelarkDirectMetadata2__LiteStationMetadata,
    ArrayOf_TunelarkDirectMetadata2__LitePlaylistMetadata, ArrayOf_TunelarkDirectMetadata2__ContentImageMetadata>;
static_assert(std::tuple_size_v<RecordTypes> == kRecordCount && std::tuple_size_v<ArrayTypes> == kArrayCount);

extern const Unit unit;

template <int Op, class Request, class Result>
using Call = CallFunction<unit, Op, Request, Result>;

// What a call function fills: the response record, or the text itself for a text result.
template <class Result, class Response>
using CallResult = std::conditional_t<std::is_same_v<Result, char *>, char *, Response>;

}  // namespace tunelark::soap::metadata

// The call functions, one per entry point.
#define TL_OP(name, result, params)                                                           \
  inline constexpr tunelark::soap::metadata::Call<                                            \
      tunelark::soap::metadata::op::name, TunelarkDirectMetadata__##name,                     \
      tunelark::soap::metadata::CallResult<result, TunelarkDirectMetadata__##name##Response>> \
      soap_call_TunelarkDirectMetadata__##name{};
TUNELARK_METADATA_OPERATIONS(TL_OP)
#undef TL_OP
#define TL_ENTRY(name) \
  inline constexpr decltype(soap_call_TunelarkDirectMetadata__##name) soap_call_TunelarkDirectMetadata__##name##_{};
TUNELARK_METADATA_SECOND_ENTRIES(TL_ENTRY)
#undef TL_ENTRY

// The unit's dispatchers.
inline constexpr auto soap_getelement_metadata = &tunelark::soap::UnitCodec<tunelark::soap::metadata::unit>::getelement;
inline constexpr auto soap_ignore_element_metadata =
    &tunelark::soap::UnitCodec<tunelark::soap::metadata::unit>::ignore_element;
inline constexpr auto soap_getindependent_metadata =
    &tunelark::soap::UnitCodec<tunelark::soap::metadata::unit>::getindependent;
