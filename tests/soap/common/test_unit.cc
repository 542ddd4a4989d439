// Tables of the engine tests' unit.
#include "tests/soap/common/test_unit.h"

#include <cstddef>

#include <stdsoap2.h>

#include "soap/common/settings.h"

namespace tunelark::soap::test_unit {
namespace {

// Turns a record member into a table row: the member's spelling becomes the element name and
// offsetof its place. Trailing arguments carry the id of a nested record or array type;
// ##__VA_ARGS__ drops the comma when there is none, so TL_FIELD(Inner, text, String) gives
// {"text", Kind::String, offsetof(Inner, text)}.
#define TL_FIELD(record, name, kind, ...) \
  { #name, Kind::kind, offsetof(record, name), ##__VA_ARGS__ }
constexpr Field inner_fields[] = {TL_FIELD(Inner, text, String), TL_FIELD(Inner, value, OptInt)};
constexpr Field entry_fields[] = {TL_FIELD(Entry, key, Literal), TL_FIELD(Entry, value, Literal)};
// Written without the macro because the element name, item, is not the member's name: the offset
// is that of the count, __size.
constexpr Field map_fields[] = {{"item", Kind::ItemRun, offsetof(Map, __size), kEntry}};
constexpr Field sample_fields[] = {
    TL_FIELD(Sample, text, String),
    TL_FIELD(Sample, number, Int),
    TL_FIELD(Sample, big, Long),
    TL_FIELD(Sample, flag, Boolean),
    TL_FIELD(Sample, when, DateTime),
    TL_FIELD(Sample, opt_number, OptInt),
    TL_FIELD(Sample, opt_big, OptLong),
    TL_FIELD(Sample, opt_flag, OptBoolean),
    TL_FIELD(Sample, opt_when, OptDateTime),
    TL_FIELD(Sample, inner, Record, kInner),
    TL_FIELD(Sample, inners, Array, kInnerArray),
    TL_FIELD(Sample, strings, Array, kStringArray),
    TL_FIELD(Sample, data, Array, kAnyArray),
    TL_FIELD(Sample, map, Record, kMap),
};
constexpr Field derived_fields[] = {
    TL_FIELD(DerivedInner, text, String),
    TL_FIELD(DerivedInner, value, OptInt),
    TL_FIELD(DerivedInner, extra, String),
};
constexpr Field probe_fields[] = {
    TL_FIELD(probe, text, String),
    TL_FIELD(probe, number, Int),
    TL_FIELD(probe, strings, Array, kStringArray),
};
#undef TL_FIELD
// The map's row gives just the offset of its count, so the entries pointer must sit where
// ItemRunLayout has its items; a different padding or member order stops the build here.
static_assert(offsetof(Map, __ptr) == offsetof(ItemRunLayout, items));

// Rows stand in the order of RecordId (kSample is 3, the fourth row), so a new record needs its
// row and its enumerator at the same place.
constexpr RecordType records[] = {
    {"t:Inner", sizeof(Inner), inner_fields},
    {"t:Entry", sizeof(Entry), entry_fields},
    {"t:Map", sizeof(Map), map_fields},
    {"t:Sample", sizeof(Sample), sample_fields},
    {"t:DerivedInner", sizeof(DerivedInner), derived_fields},
};
// Rows stand in the order of ArrayId.
constexpr ArrayType arrays[] = {
    {"t:Inner", ItemKind::Record, kInner},
    {"xsd:string", ItemKind::String},
    {"xsd:anyType", ItemKind::Literal},
};
constexpr Operation operations[] = {
    {"probe", probe_fields, sizeof(probe), {Kind::Record, kSample}},
};
constexpr Probe dispatch[] = {
    probe_value(Kind::Byte),    probe_value(Kind::Int),    probe_value(Kind::Long),  probe_value(Kind::DateTime),
    probe_value(Kind::Boolean), probe_request(kProbe),     probe_response(kProbe),   probe_record(kDerivedInner),
    probe_record(kSample),      probe_record(kMap),        probe_record(kEntry),     probe_record(kInner),
    probe_array(kAnyArray),     probe_array(kStringArray), probe_array(kInnerArray), probe_value(Kind::String),
};
constexpr NamespaceRow namespace_rows[] = {{"t", Uri::Fixed, "urn:test"}};

}  // namespace

// The 1 is the number of rows in namespace_rows; the two must change together.
struct Namespace test_namespaces[namespace_table_size(1)];
static const NamespaceTableRegistration registration{test_namespaces, namespace_rows};

// The header's extern declaration gives this const object external linkage, which call_probe
// relies on when it takes the unit as a template argument.
const Unit unit = {
    .service = "t",
    .host = Host::Catalogue,
    .path = "/test",
    .records = records,
    .arrays = arrays,
    .operations = operations,
    .dispatch = dispatch,
    .empty_boolean_is_false = true,
    .namespaces = test_namespaces,
};

}  // namespace tunelark::soap::test_unit
