// Typed entry points made from a unit's tables: the `soap_call_<Service>__<op>` call functions and
// the generated-style per-type functions (soap_in_/soap_out_ of records and arrays). No body is
// written per operation or per type: each is an instance of a template below.
#pragma once

#include <tuple>

#include "soap/common/aggregate.h"
#include "soap/common/codec.h"

namespace tunelark::soap {

template <const Unit &U, int Op, class Request, class Result, class Fields = detail::field_types_t<Request>>
struct CallFunction;

// A call function of operation Op of unit U: (context, endpoint or null, action or null, the
// request record's fields in wire order, result location) -> 0 or the runtime's error code.
// Result is the operation's response record for record and array results, else the primitive
// value (char*, xsd__boolean, time_t, xsd__base64Binary).
template <const Unit &U, int Op, class Request, class Result, class... F>
struct CallFunction<U, Op, Request, Result, std::tuple<F...>> {
  int operator()(struct soap *soap, const char *endpoint, const char *action, detail::param_t<F>... params,
                 Result *result) const {
    const Request request{detail::to_field<F>(params)...};
    return call(soap, U, Op, endpoint, action, &request, result);
  }
};

// The generated-style functions of a record (K = Kind::Record) or an array (K = Kind::Array) of
// unit U, at index I of its table, held as a T.
template <const Unit &U, Kind K, int I, class T>
struct TypeCodec {
  static_assert(K == Kind::Record || K == Kind::Array);
  // soap_default_<T>: every field null, 0 or false.
  static void set_default(struct soap *, T *value) { *value = T{}; }
  // soap_serialize_<T>: marks the value's pointers for multi-reference detection.
  static void serialize(struct soap *soap, const T *value) { mark_value(soap, &U, K, I, &value); }
  // soap_out_<T>: writes the value in place.
  static int out(struct soap *soap, const char *tag, int id, const T *value, const char *type) {
    return K == Kind::Record ? write_record(soap, U, I, tag, id, value, type)
                             : write_array(soap, U, I, tag, id, value, type);
  }
  // soap_in_<T>: reads the value in place (allocated when value is null).
  static T *in(struct soap *soap, const char *tag, T *value, const char *type) {
    return static_cast<T *>(K == Kind::Record ? read_record(soap, U, I, tag, value, type)
                                              : read_array(soap, U, I, tag, value, type));
  }
  // soap_out_PointerTo<T>: a null pointer writes nothing.
  static int out_pointer(struct soap *soap, const char *tag, int id, T *const *value, const char *type) {
    return write_value(soap, &U, K, I, tag, id, value, type);
  }
  // soap_in_PointerTo<T>: absent or nil leaves null; an href binds to the referenced value.
  static T **in_pointer(struct soap *soap, const char *tag, T **value, const char *type) {
    return static_cast<T **>(read_value(soap, &U, K, I, tag, value, type));
  }
};

template <const Unit &U, int R, class T>
using RecordCodec = TypeCodec<U, Kind::Record, R, T>;
template <const Unit &U, int A, class T>
using ArrayCodec = TypeCodec<U, Kind::Array, A, T>;

// The unit-level functions: soap_getelement_<unit>, soap_ignore_element_<unit>,
// soap_getindependent_<unit>.
template <const Unit &U>
struct UnitCodec {
  static void *getelement(struct soap *soap, int *type) { return get_element(soap, &U, type); }
  static int ignore_element(struct soap *soap) { return skip_element(soap, &U); }
  static int getindependent(struct soap *soap) { return get_independent(soap, &U); }
  // Server side: the request reader and response writer of operation Op.
  template <int Op, class Request>
  static Request *in_request(struct soap *soap, const char *tag, Request *value, const char *type) {
    return static_cast<Request *>(read_request(soap, U, Op, tag, value, type));
  }
  template <int Op, class Response>
  static int put_response(struct soap *soap, const Response *value) {
    return tunelark::soap::put_response(soap, U, Op, value);
  }
};

}  // namespace tunelark::soap
