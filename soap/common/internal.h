// Helpers shared by the engine's source files; not part of the engine's interface.
#pragma once

#include <cstddef>

#include <stdsoap2.h>

#include "soap/common/codec.h"

namespace tunelark::soap {

// The envelope unit: the fault records and the base types of a fault detail.
extern const Unit envelope_unit;
// Record indices of the envelope unit.
enum EnvelopeRecord { kEnvHeader, kEnvFault, kEnvCode, kEnvReason, kEnvDetail };

// The unit a routine works with: a null unit stands for the envelope unit.
inline const Unit &unit_or_envelope(const Unit *unit) {
  return unit ? *unit : envelope_unit;
}

// For an optional kind, the kind of the value it points to; other kinds unchanged.
Kind pointee(Kind kind);

// Whether a kind is a number, boolean or date held in place (written always, required in strict mode).
bool is_number(Kind kind);

// Whether a kind is held by pointer (optional values, records, arrays).
bool held_by_pointer(Kind kind);

// Records of the envelope unit have type ids of their own, above every service unit's, so that an
// href in a Fault can never bind a service's record where a Fault, Code, Reason or Detail belongs.
inline constexpr int kEnvelopeRecordTypeBase = kTypeIdEnd;

// The runtime type id of `unit`'s record at index `record`.
int record_type_id(const Unit &unit, int record);

// The runtime type id of the values of kind (of their pointee for optional kinds) in `unit`.
int type_id(const Unit &unit, Kind kind, int nested);

// The XML type the readers expect and the multi-reference writer writes: "xsd:int", a record's
// QName, an array's item QName.
const char *expected_type(const Unit &unit, Kind kind, int nested);

// Whether multi-reference marking and writing are active: SOAP 1.1 with an encoding style, in
// neither the tree nor the graph mode.
bool multiref_active(const struct soap *soap);

// The id under which a marked pointer value is written once after the message, or 0 when it is
// referenced once (or marking is off).
int shared_id(struct soap *soap, const void *ptr, int type);

// Writes the multi-referenced values reachable from a message's fields, each once, in the order
// in which marking first met them.
int put_independent(struct soap *soap, const Unit &unit, std::span<const Field> fields, const void *message);

// The id of the element just opened, in a copy: the runtime's id table routines write into the
// context's id buffer on some paths, so they must not be handed that buffer itself.
const char *element_id(struct soap *soap);

// The character content of the element just opened, up to its end tag (left to be read): text,
// CDATA sections, references resolved whole; comments skipped. Null with the context's error set
// for a malformed reference, an element inside the text, or a text longer than soap->maxlength.
// The runtime's own reader cuts references longer than seven characters.
char *read_text_content(struct soap *soap);

// Reads a run of "item" children into records of `record` held in place (the Apache Map).
void *read_item_run(struct soap *soap, const Unit &unit, int record, void *value);

// Reads through the dispatcher; true when an element was read (a nil string included).
bool dispatch_element(struct soap *soap, const Unit *unit, int *type, void **value);

// The element names of operation op: "<service>:<op>" and "<service>:<op>Response".
struct MessageNames {
  char request[256];
  char response[256];
  char result[256];  // "<op>Return"
};
void message_names(const Unit &unit, int op, MessageNames &names);

// The response record's single field: the result child, by kind, at offset 0.
Field result_field(const Unit &unit, int op, const MessageNames &names);

// Deepest nesting of typed values (records in records) the readers follow; recursive types
// (the fault subcode) cannot exhaust the stack.
inline constexpr unsigned kMaxTypedDepth = 200;

}  // namespace tunelark::soap
