// Reads a whole request and writes a whole response message with the engine's server-side
// readers and writers: for write-then-read round trips (the test reads a response back through
// the client's call function), the request fuzzer and the demo service.
#pragma once

#include <string>
#include <utility>

#include "soap/common/call.h"
#include "tests/support/memory/soap_context.h"

namespace tunelark::test {

// Reads a whole request message (bare XML, no HTTP header) of operation `op` into a new request
// record that lives in `soap` until its next reset; null on failure. `strict` refuses unknown
// elements; `match` says how the parameters are found.
inline void *server_request(SoapContext &soap, const tunelark::soap::Unit &unit, int op, std::string message,
                            bool strict,
                            tunelark::soap::ParameterMatch match = tunelark::soap::ParameterMatch::by_position) {
  soap_set_imode(soap.get(), SOAP_ENC_XML);
  if (strict) {
    soap_set_imode(soap.get(), SOAP_XML_STRICT);
  } else {
    soap_clr_imode(soap.get(), SOAP_XML_STRICT);
  }
  soap.transport().set_input(std::move(message));
  soap_begin(soap);
  if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap)) {
    return nullptr;
  }
  // A server's dispatcher reads the request element whatever its name.
  void *request = tunelark::soap::read_request(soap, unit, op, nullptr, nullptr, nullptr, match);
  if (!request || tunelark::soap::get_independent(soap, &unit) || soap_body_end_in(soap) ||
      soap_envelope_end_in(soap) || soap_end_recv(soap)) {
    return nullptr;
  }
  return request;
}

// The envelope holding operation `op`'s response (its record, or its primitive value) as the
// unit's writers produce it, with multi-referenced values after it. Empty on failure.
inline std::string server_response(const tunelark::soap::Unit &unit, int op, const void *response) {
  SoapContext writer(unit.namespaces);
  struct soap *soap = writer;
  soap_begin(soap);
  soap->encodingStyle = "";
  tunelark::soap::mark_response(soap, unit, op, response);
  if (soap_begin_send(soap) || soap_envelope_begin_out(soap) || soap_body_begin_out(soap) ||
      tunelark::soap::put_response(soap, unit, op, response) || soap_body_end_out(soap) ||
      soap_envelope_end_out(soap) || soap_end_send(soap)) {
    return {};
  }
  return writer.transport().output();
}

}  // namespace tunelark::test
