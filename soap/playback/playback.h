// The playback service binding: its records, request and response records, tables and the
// typed call functions soap_call_TunelarkDirectPlayback__<op>.
#pragma once

#include "soap/common/call.h"
#include "soap/common/records.h"

// Records of the common-types (prefix TunelarkDirectPlayback2) and playback-records
// (TunelarkDirectPlayback3) namespaces.
using TunelarkDirectPlayback2__LiteTrackMetadata = LiteTrackMetadata;
using TunelarkDirectPlayback2__Money = Money;

// Format of one stream of a track.
struct TunelarkDirectPlayback2__TrackPlaybackFormat {
  // A pointer, so that null can mean an absent bit rate, which a plain 0 could not express.
  int *bitRate;
  char *format;
  int *kbfVersion;
};

// One stream of a track: its address, the track and the stream's format.
struct TunelarkDirectPlayback2__TrackPlaybackInfo {
  char *mediaUrl;
  // Nested records are held by pointer and can be null, so test before following them.
  LiteTrackMetadata *trackMetadata;
  TunelarkDirectPlayback2__TrackPlaybackFormat *trackPlaybackFormat;
};

// Answer to a metering report.
struct TunelarkDirectPlayback2__LogMeteringResult {
  // Held in place, so there is no separate state for an answer that left it out.
  xsd__boolean logged;
};

// The pointer and count pair is gSOAP's form for a dynamic array. __ptr leads to __size pointers,
// so entry i is __ptr[i] for i from 0 to __size - 1, and with a size of 0 there is nothing to
// read.
struct ArrayOf_TunelarkDirectPlayback2__TrackPlaybackFormat {
  TunelarkDirectPlayback2__TrackPlaybackFormat **__ptr;
  int __size;
};

struct ArrayOf_TunelarkDirectPlayback2__TrackPlaybackInfo {
  TunelarkDirectPlayback2__TrackPlaybackInfo **__ptr;
  int __size;
};

// The formats in which one track is available.
struct TunelarkDirectPlayback3__LiteTrackPlaybackInfo {
  // Two levels to walk: the array record, then each format it points to.
  ArrayOf_TunelarkDirectPlayback2__TrackPlaybackFormat *availableFormats;
  char *trackId;
};

struct ArrayOf_TunelarkDirectPlayback3__LiteTrackPlaybackInfo {
  TunelarkDirectPlayback3__LiteTrackPlaybackInfo **__ptr;
  int __size;
};

// Request records: the parameters in wire order.
struct TunelarkDirectPlayback__startPlaybackSession {
  // Member order is wire order and differs between operations. As neighbouring parameters are all
  // char *, a positional initializer with two of them swapped still compiles.
  char *logon, *cobrandId, *password, *clientType, *developerKey;
};
struct TunelarkDirectPlayback__getTrackPlaybackInfos {
  // Here cobrandId comes before playbackSessionId; in getEA and getTrackPlaybackInfo it comes
  // after.
  char *trackId, *logon, *cobrandId, *playbackSessionId, *developerKey;
};
struct TunelarkDirectPlayback__getEA {
  char *trackId, *logon, *playbackSessionId, *cobrandId;
  // Numbers are held in place, so unlike the text parameters they have no null to mark them as
  // absent.
  int position, count, kbfversion;
  char *format;
  int bitrate;
  char *developerKey;
};
struct TunelarkDirectPlayback__endPlaybackSession {
  char *logon, *clientType, *playbackSessionId, *developerKey;
};
struct TunelarkDirectPlayback__logMeteringInfo {
  char *logon, *cobrandId, *trackId, *actionId;
  int playtime;
  char *format;
  int bitrate;
  char *clientType, *developerKey;
};
struct TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay {
  // The same as logMeteringInfo except for stationId, which goes between cobrandId and trackId.
  char *logon, *cobrandId, *stationId, *trackId, *actionId;
  int playtime;
  char *format;
  int bitrate;
  char *clientType, *developerKey;
};
struct TunelarkDirectPlayback__getTrackPlaybackInfo {
  // The parameters of getEA in the same order, without position and count.
  char *trackId, *logon, *playbackSessionId, *cobrandId;
  int kbfversion;
  char *format;
  int bitrate;
  char *developerKey;
};
struct TunelarkDirectPlayback__getVersionString {
  char *developerKey;
};
struct TunelarkDirectPlayback__getAvailableTrackPlaybackFormats {
  // The one request here that takes a list; the others name a single track at most.
  ArrayOf_xsd__string *trackIds;
  char *developerKey;
};

// Response records of the operations whose result is a record or an array.
struct TunelarkDirectPlayback__getTrackPlaybackInfosResponse {
  // The member is named after the operation with Return appended. The four operations that yield a
  // text, binary data or a boolean have no such record and give that type to their call function
  // directly.
  ArrayOf_TunelarkDirectPlayback2__TrackPlaybackInfo *getTrackPlaybackInfosReturn;
};
struct TunelarkDirectPlayback__logMeteringInfoResponse {
  TunelarkDirectPlayback2__LogMeteringResult *logMeteringInfoReturn;
};
struct TunelarkDirectPlayback__logMeteringInfoForStationTrackPlayResponse {
  TunelarkDirectPlayback2__LogMeteringResult *logMeteringInfoForStationTrackPlayReturn;
};
struct TunelarkDirectPlayback__getTrackPlaybackInfoResponse {
  TunelarkDirectPlayback2__TrackPlaybackInfo *getTrackPlaybackInfoReturn;
};
struct TunelarkDirectPlayback__getAvailableTrackPlaybackFormatsResponse {
  ArrayOf_TunelarkDirectPlayback3__LiteTrackPlaybackInfo *getAvailableTrackPlaybackFormatsReturn;
};

// The unit's namespace table, filled from the settings at start-up.
extern struct Namespace TunelarkDirectPlayback_namespaces[];

namespace tunelark::soap::playback {

// Record indices in the unit's record table.
enum RecordId {
  // These numbers hold for this unit only. Money is 0 here but the second row of the metadata
  // table, so an index must not be carried from one unit to another.
  kMoney,
  kLiteTrackMetadata,
  kTrackPlaybackFormat,
  kTrackPlaybackInfo,
  kLogMeteringResult,
  kLiteTrackPlaybackInfo
};
// Array indices in the unit's array table.
enum ArrayId { kStringArray, kTrackPlaybackFormatArray, kTrackPlaybackInfoArray, kLiteTrackPlaybackInfoArray };
// Operation indices in the unit's operation table.
enum OperationId {
  // The numbers run from 0 in table order, and each call function below carries its own as a
  // template argument, so an operation inserted in the middle needs its table row at the same
  // place.
  kStartPlaybackSession,
  kGetTrackPlaybackInfos,
  kGetEA,
  kEndPlaybackSession,
  kLogMeteringInfo,
  kLogMeteringInfoForStationTrackPlay,
  kGetTrackPlaybackInfo,
  kGetVersionString,
  kGetAvailableTrackPlaybackFormats
};

// The extern gives the constant one identity across sources, which it needs to serve as a template
// argument below.
extern const Unit unit;

// Fixes the unit, leaving the operation number and the types. These three must agree with the
// operation's table row, since the compiler cannot relate the number to the types.
template <int Op, class Request, class Result>
using Call = CallFunction<unit, Op, Request, Result>;

}  // namespace tunelark::soap::playback

// The call functions, one per operation.
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kStartPlaybackSession,
                                                TunelarkDirectPlayback__startPlaybackSession, char *>
    soap_call_TunelarkDirectPlayback__startPlaybackSession{};
// An object, not a function: everything it needs is in its type, hence the empty braces. As an
// inline variable it is a single object however many sources include the header.
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kGetTrackPlaybackInfos,
                                                TunelarkDirectPlayback__getTrackPlaybackInfos,
                                                TunelarkDirectPlayback__getTrackPlaybackInfosResponse>
    soap_call_TunelarkDirectPlayback__getTrackPlaybackInfos{};
// The result is the binary record itself, with no response record around it.
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kGetEA, TunelarkDirectPlayback__getEA,
                                                xsd__base64Binary>
    soap_call_TunelarkDirectPlayback__getEA{};
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kEndPlaybackSession,
                                                TunelarkDirectPlayback__endPlaybackSession, xsd__boolean>
    soap_call_TunelarkDirectPlayback__endPlaybackSession{};
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kLogMeteringInfo,
                                                TunelarkDirectPlayback__logMeteringInfo,
                                                TunelarkDirectPlayback__logMeteringInfoResponse>
    soap_call_TunelarkDirectPlayback__logMeteringInfo{};
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kLogMeteringInfoForStationTrackPlay,
                                                TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay,
                                                TunelarkDirectPlayback__logMeteringInfoForStationTrackPlayResponse>
    soap_call_TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay{};
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kGetTrackPlaybackInfo,
                                                TunelarkDirectPlayback__getTrackPlaybackInfo,
                                                TunelarkDirectPlayback__getTrackPlaybackInfoResponse>
    soap_call_TunelarkDirectPlayback__getTrackPlaybackInfo{};
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kGetVersionString,
                                                TunelarkDirectPlayback__getVersionString, char *>
    soap_call_TunelarkDirectPlayback__getVersionString{};
inline constexpr tunelark::soap::playback::Call<tunelark::soap::playback::kGetAvailableTrackPlaybackFormats,
                                                TunelarkDirectPlayback__getAvailableTrackPlaybackFormats,
                                                TunelarkDirectPlayback__getAvailableTrackPlaybackFormatsResponse>
    soap_call_TunelarkDirectPlayback__getAvailableTrackPlaybackFormats{};

// The unit's dispatchers.
inline constexpr auto soap_getelement_playback = &tunelark::soap::UnitCodec<tunelark::soap::playback::unit>::getelement;
// The codec is instantiated on this unit, so the pointer is tied to the playback tables; the
// suffix keeps its name apart from the dispatchers of other units.
inline constexpr auto soap_ignore_element_playback =
    &tunelark::soap::UnitCodec<tunelark::soap::playback::unit>::ignore_element;
inline constexpr auto soap_getindependent_playback =
    &tunelark::soap::UnitCodec<tunelark::soap::playback::unit>::getindependent;
