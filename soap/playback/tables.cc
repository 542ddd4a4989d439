// The playback unit's tables: records, arrays, operations, dispatch order and namespace rows.
#include <cstddef>
#include <iterator>

#include <stdsoap2.h>

#include "soap/common/common_types.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

namespace tunelark::soap::playback {
namespace {

// Builds one field row from a struct member: the member's name as a string, its kind and its byte
// offset. The name string is the member's own spelling, so renaming a struct member also changes
// the name in the table. TL_FIELD(Format, bitRate, OptInt) gives {"bitRate", Kind::OptInt,
// offsetof(Format, bitRate)}. A fourth argument adds a record or array index, and ##__VA_ARGS__
// drops the comma when there is none.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }

using Format = TunelarkDirectPlayback2__TrackPlaybackFormat;
using Info = TunelarkDirectPlayback2__TrackPlaybackInfo;
using Metering = TunelarkDirectPlayback2__LogMeteringResult;
using LiteInfo = TunelarkDirectPlayback3__LiteTrackPlaybackInfo;

// Spelling counts here: this record has bitRate and kbfVersion, while the request tables below
// have bitrate and kbfversion. The two numbers are OptInt here and plain Int in the requests.
constexpr Field format_fields[] = {
    TL_FIELD(Format, bitRate, OptInt),
    TL_FIELD(Format, format, String),
    TL_FIELD(Format, kbfVersion, OptInt),
};
// A Record field names its type by index into records[], not by pointer, so this table can stand
// before the rows it refers to.
constexpr Field info_fields[] = {
    TL_FIELD(Info, mediaUrl, String),
    TL_FIELD(Info, trackMetadata, Record, kLiteTrackMetadata),
    TL_FIELD(Info, trackPlaybackFormat, Record, kTrackPlaybackFormat),
};
constexpr Field metering_fields[] = {
    TL_FIELD(Metering, logged, Boolean),
};
// An Array field takes its index from arrays[], which is numbered separately from records[]; a
// record index here would compile just as well but pick another type.
constexpr Field lite_info_fields[] = {
    TL_FIELD(LiteInfo, availableFormats, Array, kTrackPlaybackFormatArray),
    TL_FIELD(LiteInfo, trackId, String),
};

// Row order is kept by hand, since the size check below compares only the count: six rows, so
// kLiteTrackPlaybackInfo must be 5. The shared track metadata row takes kMoney as a template
// argument because the position of the money record is this unit's own choice.
constexpr RecordType records[] = {
    money_record("TunelarkDirectPlayback2:Money"),
    lite_track_metadata_record<kMoney>("TunelarkDirectPlayback2:LiteTrackMetadata"),
    {"TunelarkDirectPlayback2:TrackPlaybackFormat", sizeof(Format), format_fields},
    {"TunelarkDirectPlayback2:TrackPlaybackInfo", sizeof(Info), info_fields},
    {"TunelarkDirectPlayback2:LogMeteringResult", sizeof(Metering), metering_fields},
    {"TunelarkDirectPlayback3:LiteTrackPlaybackInfo", sizeof(LiteInfo), lite_info_fields},
};

// Each row gives the item type's name and, for record items, the index of that record in
// records[]. String items need no index.
constexpr ArrayType arrays[] = {
    {"xsd:string", ItemKind::String},
    {"TunelarkDirectPlayback2:TrackPlaybackFormat", ItemKind::Record, kTrackPlaybackFormat},
    {"TunelarkDirectPlayback2:TrackPlaybackInfo", ItemKind::Record, kTrackPlaybackInfo},
    {"TunelarkDirectPlayback3:LiteTrackPlaybackInfo", ItemKind::Record, kLiteTrackPlaybackInfo},
};

using StartSession = TunelarkDirectPlayback__startPlaybackSession;
// Offsets are looked up by member name, so the order of these rows does not depend on the order of
// members in the struct.
constexpr Field start_session[] = {
    TL_FIELD(StartSession, logon, String),        TL_FIELD(StartSession, cobrandId, String),
    TL_FIELD(StartSession, password, String),     TL_FIELD(StartSession, clientType, String),
    TL_FIELD(StartSession, developerKey, String),
};
using GetInfos = TunelarkDirectPlayback__getTrackPlaybackInfos;
// Unlike get_info below, this request carries no kbfversion, format or bitrate.
constexpr Field get_infos[] = {
    TL_FIELD(GetInfos, trackId, String),      TL_FIELD(GetInfos, logon, String),
    TL_FIELD(GetInfos, cobrandId, String),    TL_FIELD(GetInfos, playbackSessionId, String),
    TL_FIELD(GetInfos, developerKey, String),
};
using GetEA = TunelarkDirectPlayback__getEA;
// The same parameters as get_info in the same order, with position and count added after
// cobrandId.
constexpr Field get_ea[] = {
    TL_FIELD(GetEA, trackId, String),      TL_FIELD(GetEA, logon, String),  TL_FIELD(GetEA, playbackSessionId, String),
    TL_FIELD(GetEA, cobrandId, String),    TL_FIELD(GetEA, position, Int),  TL_FIELD(GetEA, count, Int),
    TL_FIELD(GetEA, kbfversion, Int),      TL_FIELD(GetEA, format, String), TL_FIELD(GetEA, bitrate, Int),
    TL_FIELD(GetEA, developerKey, String),
};
using EndSession = TunelarkDirectPlayback__endPlaybackSession;
constexpr Field end_session[] = {
    TL_FIELD(EndSession, logon, String),
    TL_FIELD(EndSession, clientType, String),
    TL_FIELD(EndSession, playbackSessionId, String),
    TL_FIELD(EndSession, developerKey, String),
};
using LogMetering = TunelarkDirectPlayback__logMeteringInfo;
// The other logging request, log_station, has these nine fields plus stationId; a change to a
// shared parameter belongs in both tables.
constexpr Field log_metering[] = {
    TL_FIELD(LogMetering, logon, String),        TL_FIELD(LogMetering, cobrandId, String),
    TL_FIELD(LogMetering, trackId, String),      TL_FIELD(LogMetering, actionId, String),
    TL_FIELD(LogMetering, playtime, Int),        TL_FIELD(LogMetering, format, String),
    TL_FIELD(LogMetering, bitrate, Int),         TL_FIELD(LogMetering, clientType, String),
    TL_FIELD(LogMetering, developerKey, String),
};
using LogStation = TunelarkDirectPlayback__logMeteringInfoForStationTrackPlay;
constexpr Field log_station[] = {
    TL_FIELD(LogStation, logon, String),      TL_FIELD(LogStation, cobrandId, String),
    TL_FIELD(LogStation, stationId, String),  TL_FIELD(LogStation, trackId, String),
    TL_FIELD(LogStation, actionId, String),   TL_FIELD(LogStation, playtime, Int),
    TL_FIELD(LogStation, format, String),     TL_FIELD(LogStation, bitrate, Int),
    TL_FIELD(LogStation, clientType, String), TL_FIELD(LogStation, developerKey, String),
};
using GetInfo = TunelarkDirectPlayback__getTrackPlaybackInfo;
constexpr Field get_info[] = {
    TL_FIELD(GetInfo, trackId, String),
    TL_FIELD(GetInfo, logon, String),
    TL_FIELD(GetInfo, playbackSessionId, String),
    TL_FIELD(GetInfo, cobrandId, String),
    TL_FIELD(GetInfo, kbfversion, Int),
    TL_FIELD(GetInfo, format, String),
    TL_FIELD(GetInfo, bitrate, Int),
    TL_FIELD(GetInfo, developerKey, String),
};
using Version = TunelarkDirectPlayback__getVersionString;
constexpr Field get_version[] = {
    TL_FIELD(Version, developerKey, String),
};
using GetFormats = TunelarkDirectPlayback__getAvailableTrackPlaybackFormats;
// trackIds is the one array parameter in this unit's requests; it refers to row kStringArray,
// whose items are xsd:string.
constexpr Field get_formats[] = {
    TL_FIELD(GetFormats, trackIds, Array, kStringArray),
    TL_FIELD(GetFormats, developerKey, String),
};

#undef TL_FIELD

// The tables are indexed by the enums of playback.h; their rows stand in the same order.
static_assert(std::size(records) == kLiteTrackPlaybackInfo + 1);
// Four rows, so kLiteTrackPlaybackInfoArray must be 3. A new array needs both an enum value and a
// row at the same position.
static_assert(std::size(arrays) == kLiteTrackPlaybackInfoArray + 1);

// Each row joins the operation's name, its request fields, the size of the request struct and the
// result type, with a table index when the result is a record or an array. The session start and
// end and the two logging calls stay outside only_reads, as they do more than fetch data. The
// field table and the sizeof in a row must belong to the same struct, because the offsets are
// taken from it.
constexpr Operation operations[] = {
    {"startPlaybackSession", start_session, sizeof(StartSession), {Kind::String}},
    only_reads({"getTrackPlaybackInfos", get_infos, sizeof(GetInfos), {Kind::Array, kTrackPlaybackInfoArray}}),
    // The range fetcher asks a failed range again: a range goes out at most twice.
    asked_again_by_caller(only_reads({"getEA", get_ea, sizeof(GetEA), {Kind::Base64}})),
    {"endPlaybackSession", end_session, sizeof(EndSession), {Kind::Boolean}},
    {"logMeteringInfo", log_metering, sizeof(LogMetering), {Kind::Record, kLogMeteringResult}},
    {"logMeteringInfoForStationTrackPlay", log_station, sizeof(LogStation), {Kind::Record, kLogMeteringResult}},
    only_reads({"getTrackPlaybackInfo", get_info, sizeof(GetInfo), {Kind::Record, kTrackPlaybackInfo}}),
    only_reads({"getVersionString", get_version, sizeof(Version), {Kind::String}}),
    only_reads({"getAvailableTrackPlaybackFormats",
                get_formats,
                sizeof(GetFormats),
                {Kind::Array, kLiteTrackPlaybackInfoArray}}),
};

// The name chain: primitives, the messages, the records, the arrays (by arrayType).
static_assert(std::size(operations) == kGetAvailableTrackPlaybackFormats + 1);

// Entries refer to table rows by index, so their position here is free of the enum order and sets
// only the order of probing. Messages follow the operation table, request before response; records
// run from the last row back to the first. No size check covers this table: a new operation needs
// its two probes added by hand, and a new record or array needs one.
constexpr Probe dispatch[] = {
    probe_value(Kind::Byte),
    probe_value(Kind::Int),
    probe_value(Kind::Long),
    probe_value(Kind::UnsignedByte),
    probe_value(Kind::UnsignedInt),
    probe_value(Kind::Boolean),
    probe_value(Kind::Base64),
    probe_value(Kind::String),
    probe_request(kStartPlaybackSession),
    probe_response(kStartPlaybackSession),
    probe_request(kGetTrackPlaybackInfos),
    probe_response(kGetTrackPlaybackInfos),
    probe_request(kGetEA),
    probe_response(kGetEA),
    probe_request(kEndPlaybackSession),
    probe_response(kEndPlaybackSession),
    probe_request(kLogMeteringInfo),
    probe_response(kLogMeteringInfo),
    probe_request(kLogMeteringInfoForStationTrackPlay),
    probe_response(kLogMeteringInfoForStationTrackPlay),
    probe_request(kGetTrackPlaybackInfo),
    probe_response(kGetTrackPlaybackInfo),
    probe_request(kGetVersionString),
    probe_response(kGetVersionString),
    probe_request(kGetAvailableTrackPlaybackFormats),
    probe_response(kGetAvailableTrackPlaybackFormats),
    probe_record(kLiteTrackPlaybackInfo),
    probe_record(kLogMeteringResult),
    probe_record(kTrackPlaybackInfo),
    probe_record(kTrackPlaybackFormat),
    probe_record(kLiteTrackMetadata),
    probe_record(kMoney),
    probe_array(kStringArray),
    probe_array(kTrackPlaybackFormatArray),
    probe_array(kTrackPlaybackInfoArray),
    probe_array(kLiteTrackPlaybackInfoArray),
};

// The prefixes must match those in the type names above, such as TunelarkDirectPlayback2:Money.
// Digits are local to a unit: 2 marks the common types here, but 3 does in the search unit. Only
// the Fixed row carries its URI itself; the others name one through Uri.
constexpr NamespaceRow namespace_rows[] = {
    {"TunelarkDirectPlayback2", Uri::CommonTypes},
    {"TunelarkDirectPlayback3", Uri::PlaybackRecords},
    {"TunelarkDirectPlayback", Uri::Fixed, "urn:tunelarkdirectplayback"},
};

}  // namespace

// Gathers the tables under one name for the shared SOAP code. Designated initialisers must keep
// the member order of Unit. An empty boolean is not taken as false here, while the search unit
// sets this flag to true.
const Unit unit = {
    .service = "TunelarkDirectPlayback",
    .host = Host::Secure,
    .path = "/playback/services/TunelarkDirectPlayback",
    .records = records,
    .arrays = arrays,
    .operations = operations,
    .dispatch = dispatch,
    .empty_boolean_is_false = false,
    .namespaces = TunelarkDirectPlayback_namespaces,
};

}  // namespace tunelark::soap::playback

// The 3 is the number of rows in namespace_rows; adding a row there means raising it here.
struct Namespace TunelarkDirectPlayback_namespaces[tunelark::soap::namespace_table_size(3)];

// Nothing refers to this object by name. Its construction at start-up ties the table to its rows,
// so it must stay even though it looks idle.
static const tunelark::soap::NamespaceTableRegistration registration{TunelarkDirectPlayback_namespaces,
                                                                     tunelark::soap::playback::namespace_rows};
