// Writes a whole response message with the engine's server-side writers, for write-then-read
// round trips: the test reads it back through the client's call function.
#pragma once

#include <string>

#include "soap/common/call.h"
#include "tests/support/memory/soap_context.h"

namespace tunelark::test {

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
