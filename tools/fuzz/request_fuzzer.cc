// Feeds fuzzer input to the server-side request readers of the library and metadata units: the
// first byte picks the unit, the second the operation, the rest is the request message (bare
// XML). A request read is walked.
#include <cstdint>
#include <memory>

#include <stdsoap2.h>

#include "soap/library/library.h"
#include "soap/metadata/metadata.h"
#include "tests/support/memory/soap_context.h"
#include "tools/fuzz/input.h"
#include "tools/fuzz/walk.h"

namespace {

using tunelark::soap::Unit;

// The units in the order of the target selector.
const Unit *const units[] = {&tunelark::soap::library::unit, &tunelark::soap::metadata::unit};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  tunelark::fuzz::Input input;
  if (!tunelark::fuzz::split_input(data, size, input)) {
    return 0;
  }
  const Unit &unit = *units[input.target % std::size(units)];
  const int op = static_cast<int>(input.op % unit.operations.size());
  const tunelark::soap::Operation &operation = unit.operations[op];

  tunelark::test::SoapContext soap(unit.namespaces);
  soap_set_imode(soap.get(), SOAP_ENC_XML | ((input.flags & tunelark::fuzz::kStrict) ? SOAP_XML_STRICT : 0));
  soap.transport().set_input(std::move(input.message));
  soap_begin(soap);
  if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap)) {
    return 0;
  }
  // The server's dispatcher reads the request element whatever its name.
  void *request = tunelark::soap::read_request(soap, unit, op, nullptr, nullptr, nullptr);
  if (!request || tunelark::soap::get_independent(soap, &unit) || soap_body_end_in(soap) ||
      soap_envelope_end_in(soap) || soap_end_recv(soap)) {
    return 0;
  }
  tunelark::fuzz::walk_fields(unit, operation.params, request);
  return 0;
}
