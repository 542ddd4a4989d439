// The generic routines of the SOAP engine: one writer, reader and marker per rule, driven by a
// unit's tables. Every routine takes the context first and returns the runtime's error code
// (writers, skipper) or the value read / null with the error left in the context (readers).
// A null unit means the envelope unit: the four base types of a fault detail only.
#pragma once

#include "soap/common/tables.h"

namespace tunelark::soap {

// Writing -------------------------------------------------------------------------------------

// Writes one value held at `value` (the field's storage) as element `tag`. `type` becomes the
// xsi:type when not empty; `id` > 0 writes an id attribute. A null optional value, string,
// record or array writes nothing; a value marked as multi-referenced is written as an href.
int write_value(struct soap *soap, const Unit *unit, Kind kind, int nested, const char *tag, int id, const void *value,
                const char *type);

// Writes a record in place: the element, then its fields in wire order without xsi:type.
int write_record(struct soap *soap, const Unit &unit, int record, const char *tag, int id, const void *value,
                 const char *type);

// Writes an array record as a SOAP-encoded array (xsi:type "SOAP-ENC:Array", arrayType item[n]);
// null items are left out and the next item carries SOAP-ENC:position.
int write_array(struct soap *soap, const Unit &unit, int array, const char *tag, int id, const void *value,
                const char *type);

// The put of a request: the request element (no xsi:type), then the multi-referenced values.
int put_request(struct soap *soap, const Unit &unit, int op, const void *request);

// The put of a response (server side): the response element with its one "<op>Return" child,
// then the multi-referenced values. `response` is the response record, or the primitive value.
int put_response(struct soap *soap, const Unit &unit, int op, const void *response);

// Marking for multi-reference detection ---------------------------------------------------------

// Marks a request's parameters in wire order: strings, string arrays and records by pointer
// (records and arrays field by field); numbers are never shared.
void mark_request(struct soap *soap, const Unit &unit, int op, const void *request);
void mark_response(struct soap *soap, const Unit &unit, int op, const void *response);

// Marks one value (the field's storage at `value`).
void mark_value(struct soap *soap, const Unit *unit, Kind kind, int nested, const void *value);

// Reading -------------------------------------------------------------------------------------

// Reads one value of `kind` into `value` (the field's storage), which must not be null.
// `type` is the expected xsi:type (records, numbers) or item type (arrays). Returns `value`
// or null with the error set.
void *read_value(struct soap *soap, const Unit *unit, Kind kind, int nested, const char *tag, void *value,
                 const char *type);

// Reads a record in place (allocated in the context when `value` is null). Children are matched
// to fields by local name in any order, each at most once; others go to the skipper.
void *read_record(struct soap *soap, const Unit &unit, int record, const char *tag, void *value, const char *type);

// Reads an array record (allocated when null): declared size, positions and bounds, or growing.
void *read_array(struct soap *soap, const Unit &unit, int array, const char *tag, void *value, const char *type);

// How a server reads a request's parameters: by position (each takes the next child, whatever its
// name), or by element name (in any order; an absent one stays empty), as rpc/encoded allows.
enum class ParameterMatch { by_position, by_name };

// Server side: reads a request element into its request record.
void *read_request(struct soap *soap, const Unit &unit, int op, const char *tag, void *value, const char *type,
                   ParameterMatch match = ParameterMatch::by_position);

// Reads a response element: its first child, whatever its name, is the result; later children
// are skipped. `value` is the response record (Record and Array results) or the primitive value.
void *read_response(struct soap *soap, const Unit &unit, int op, const char *tag, void *value, const char *type);

// The element dispatcher: reads the next element by the type registered for its id or href,
// else by its xsi:type (or name) through the unit's name chain, else as xsd:QName by name.
// Stores the type id found in *type (0 for none). Sets SOAP_TAG_MISMATCH when nothing matches.
void *get_element(struct soap *soap, const Unit *unit, int *type);

// The skipper: skips the next element with all its content (an element with an id that the
// dispatcher knows is read instead). SOAP_NO_TAG when the enclosing element ends here.
int skip_element(struct soap *soap, const Unit *unit);

// The trailing-element reader: reads the Body's multi-referenced elements until the Body ends.
int get_independent(struct soap *soap, const Unit *unit);

// The call procedure ------------------------------------------------------------------------

// Sends operation `op` with `request` (its request record) and reads the response into
// `result` (the caller's response record, or a primitive value). Returns 0 or the error code.
int call(struct soap *soap, const Unit &unit, int op, const char *endpoint, const char *action, const void *request,
         void *result);

// Closes the context's connection by force, its TLS state with it, through the context's fclose;
// the next call opens a new one. A kept connection that may still hold part of an answer, or
// that went another way (a proxy change), must go this way: closing only the socket would leave
// a TLS state that later writes through to whatever descriptor takes the old number.
void close_connection(struct soap *soap);

// Where a context's calls find kept connections when the context keeps none of its own: a client
// that keeps its connections apart from its contexts, in one pool, installs one per context.
class ConnectionSource {
 public:
  // Gives `soap`, whose endpoint is set and which holds no connection, a kept connection to the
  // endpoint's host and port when one is at hand; true when it did.
  virtual bool attach_kept_connection(struct soap *soap) = 0;
  // A call on a kept connection failed before any byte of an answer came (its connection lost,
  // or its bound ran out): the link to that host is most likely gone, for the other kept
  // connections too.
  virtual void kept_connection_silent(struct soap *soap) = 0;
  // Whether the call's connection was lost before any byte of an answer came: the peer closed or
  // reset it, a write failed on it, or the client's own end stopped it. Not when a bound ran out
  // on a live connection: the server may still be working on the request. Asking forgets it.
  virtual bool connection_lost(struct soap *soap) = 0;
  // Whether the client itself ended the call's connection (a change of network) before any byte
  // of its request was written: the request went nowhere, and may go once more whatever it does.
  // Asking forgets it.
  virtual bool ended_before_request(struct soap *soap) = 0;

 protected:
  ~ConnectionSource() = default;
};

// The context's connection source, held in its user pointer; NULL (the default) when the context
// keeps its own connection. Set it before the context's first call.
void set_connection_source(struct soap *soap, ConnectionSource *source);
ConnectionSource *connection_source(const struct soap *soap);

// Whether a kept connection may carry a call to `endpoint`: the context's own, or one its
// connection source attaches; kept alive, to the same host and port, and found usable by the
// context's poll. One that may not is closed now, so that the next call opens a new one. Leaves
// the context's endpoint set to `endpoint`.
bool reuse_kept_connection(struct soap *soap, const char *endpoint);

// The size in bytes of a value of `kind` held in place.
std::size_t value_size(const Unit *unit, Kind kind, int nested);

}  // namespace tunelark::soap
