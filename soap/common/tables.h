// The constant tables that describe one service unit to the SOAP engine: its records, arrays,
// operations, dispatch order and namespace rows. A unit is data; the engine's routines do the work.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct soap;
struct Namespace;

namespace tunelark::soap {

// How a value is held in memory and which codec reads and writes it.
enum class Kind : std::uint8_t {
  // Values held in place.
  String,        // char*: text, absent when null
  Int,           // int, always written
  Long,          // int64_t (LONG64), always written
  Byte,          // char
  Boolean,       // int holding 0 or 1 (xsd__boolean)
  DateTime,      // time_t, seconds since 1970 UTC
  UnsignedByte,  // unsigned char
  UnsignedInt,   // unsigned int
  Base64,        // xsd__base64Binary record
  QName,         // char*: prefix:local text
  Literal,       // char*: literal XML, written verbatim
  // Optional values: a pointer, absent when null.
  OptInt,
  OptLong,
  OptBoolean,
  OptDateTime,
  OptString,  // char**: pointer to a text pointer
  OptBase64,
  Record,   // pointer to a record of type `nested` (index into Unit::records)
  Array,    // pointer to an array record of type `nested` (index into Unit::arrays)
  ItemRun,  // in place: ItemRunLayout, a run of "item" children read into records of `nested`
};

// Number of kinds, for tables indexed by kind.
inline constexpr int kKindCount = static_cast<int>(Kind::ItemRun) + 1;

// One field of a record or one parameter of an operation.
struct Field {
  const char *name;  // element name (unqualified)
  Kind kind;
  std::uint16_t offset;      // offsetof in the record
  std::int16_t nested = -1;  // record index (Record, ItemRun) or array index (Array)
};

// Hand-written reader and writer of a record that the field loop cannot describe (the fault
// detail); the signatures are those of the record reader and writer.
struct CustomCodec {
  void *(*read)(struct ::soap *soap, const char *tag, void *value, const char *type);
  int (*write)(struct ::soap *soap, const char *tag, int id, const void *value, const char *type);
};

// A record type: its qualified XML name and its fields in wire order. A derived type lists its
// base's fields first.
struct RecordType {
  const char *qname;  // "TunelarkDirectPlayback2:TrackPlaybackInfo"
  std::size_t size;   // sizeof the record
  std::span<const Field> fields;
  const CustomCodec *custom = nullptr;  // null: read and written through the fields
};

// What the items of an array are.
enum class ItemKind : std::uint8_t {
  Record,   // pointers to records of ArrayType::item_record
  String,   // text pointers (xsd:string)
  Literal,  // literal XML texts; a plain element, no SOAP-ENC attributes (xsd:anyType)
};

// An array type. Its record is ArrayLayout: the item pointer first, then an int count.
struct ArrayType {
  const char *item_qname;  // "TunelarkDirectPlayback2:TrackPlaybackFormat", "xsd:string", "xsd:anyType"
  ItemKind item_kind;
  std::int16_t item_record = -1;
};

// How an operation's result comes back to the caller of its call function.
// Record and Array results fill the caller's response record (one pointer field at offset 0);
// the others (String, Boolean, DateTime, Base64, Int, Long) fill a value of that kind.
struct Result {
  Kind kind;                 // String, Boolean, DateTime, Base64, Int, Long, Record or Array
  std::int16_t nested = -1;  // record or array index for Record and Array
};

// One operation: request element "<service>:<name>", response "<service>:<name>Response",
// result child "<name>Return".
struct Operation {
  const char *name;
  std::span<const Field> params;  // request record fields, wire order
  std::size_t request_size;       // sizeof the request record
  Result result;
  std::uint8_t copies = 1;  // call functions sending this operation (2 for the "_" twins)
  // The operation only reads (the catalogue, a search, the member's library or ratings, track
  // information, an audio range): sending it again changes nothing at the service. Only such an
  // operation may be sent once more after its connection was lost before any byte of an answer
  // came (call()); any other is never sent twice.
  bool only_reads = false;
  // Its caller asks again itself when a call fails (an audio range: the player's range fetcher),
  // so the call procedure never sends it once more on a lost connection: each ask goes out once.
  bool asked_again_by_caller = false;
};

// `operation`, marked as one that only reads.
constexpr Operation only_reads(Operation operation) {
  operation.only_reads = true;
  return operation;
}

// `operation`, marked as one whose caller asks again itself.
constexpr Operation asked_again_by_caller(Operation operation) {
  operation.asked_again_by_caller = true;
  return operation;
}

// `operations`, every one marked as one that only reads.
template <std::size_t N>
constexpr std::array<Operation, N> only_reads(std::array<Operation, N> operations) {
  for (Operation &operation : operations)
    operation.only_reads = true;
  return operations;
}

// One test of the element dispatcher's name chain, tried in the unit's order.
struct Probe {
  enum class What : std::uint8_t { Value, Record, Array, Request, Response };
  What what;
  std::int16_t index;  // Kind for Value, else the table index
};

// Builders for dispatch-order rows.
constexpr Probe probe_value(Kind k) {
  return {Probe::What::Value, static_cast<std::int16_t>(k)};
}
constexpr Probe probe_record(int i) {
  return {Probe::What::Record, static_cast<std::int16_t>(i)};
}
constexpr Probe probe_array(int i) {
  return {Probe::What::Array, static_cast<std::int16_t>(i)};
}
constexpr Probe probe_request(int op) {
  return {Probe::What::Request, static_cast<std::int16_t>(op)};
}
constexpr Probe probe_response(int op) {
  return {Probe::What::Response, static_cast<std::int16_t>(op)};
}

// Which host of the settings an endpoint lives on.
enum class Host : std::uint8_t { Secure, Catalogue };

// Which setting gives a namespace row its URI (Fixed: the row's own text).
enum class Uri : std::uint8_t { Fixed, CommonTypes, PagedList, Cobrands, PlaybackRecords };

// One service row of a namespace table (the four standard rows come first by themselves).
struct NamespaceRow {
  const char *prefix;
  Uri uri;
  const char *fixed = nullptr;  // the URI when uri is Fixed
};

// A whole service unit.
struct Unit {
  const char *service;  // "TunelarkDirectPlayback": prefix of the request elements
  Host host;
  const char *path;  // "/playback/services/TunelarkDirectPlayback"
  std::span<const RecordType> records;
  std::span<const ArrayType> arrays;
  std::span<const Operation> operations;
  std::span<const Probe> dispatch;  // the name chain, in the order it is tried
  // An element <b></b> with no text reads as false (true) or fails with SOAP_TYPE (false).
  // A self-closed <b/> reads as false either way.
  bool empty_boolean_is_false;
  ::Namespace *namespaces;  // the unit's exported table, filled at start-up
};

// Record layout of every array type: the item pointer, then the count.
struct ArrayLayout {
  void *items;
  int count;
};

// Layout of an ItemRun field (the Apache Map): the count, then the pointer to records in place.
struct ItemRunLayout {
  int count;
  void *items;
};

// Type ids the runtime keeps with ids, hrefs and pointers. Values never appear on the wire;
// a reference binds only to a value registered under the same id.
inline constexpr int kRecordTypeBase = 1024;
inline constexpr int kArrayTypeBase = 4096;
inline constexpr int kRequestTypeBase = 8192;
inline constexpr int kResponseTypeBase = 12288;
inline constexpr int kTypeIdEnd = 16384;

constexpr int value_type_id(Kind k) {
  return 1 + static_cast<int>(k);
}
constexpr int record_type_id(int i) {
  return kRecordTypeBase + i;
}
constexpr int array_type_id(int i) {
  return kArrayTypeBase + i;
}
constexpr int request_type_id(int op) {
  return kRequestTypeBase + op;
}
constexpr int response_type_id(int op) {
  return kResponseTypeBase + op;
}

}  // namespace tunelark::soap
