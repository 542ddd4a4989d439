// Feeds fuzzer input to the server-side request readers of the library and metadata units: the
// first byte picks the unit, the second the operation, the rest is the request message (bare
// XML). A request read is walked, sent again by the client's writers and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <stdsoap2.h>

#include "soap/library/library.h"
#include "soap/metadata/metadata.h"
#include "tests/support/memory/server_message.h"
#include "tests/support/memory/soap_context.h"
#include "tools/fuzz/contexts.h"
#include "tools/fuzz/input.h"
#include "tools/fuzz/walk.h"

namespace {

using tunelark::soap::Kind;
using tunelark::soap::Unit;

// The units in the order of the target selector.
const Unit *const units[] = {&tunelark::soap::library::unit, &tunelark::soap::metadata::unit};

// The contexts of one unit, by role (see contexts.h).
struct UnitContexts {
  explicit UnitContexts(const Unit &unit) : fuzzed(unit.namespaces), client(unit.namespaces), server(unit.namespaces) {}
  tunelark::test::SoapContext fuzzed;  // reads the input
  tunelark::test::SoapContext client;  // writes the decoded request again
  tunelark::test::SoapContext server;  // reads what the client wrote
};

// Whether the client's writer leaves out one of the request's parameters: a null text, optional
// value, record or array is absent on the wire, and the server reads parameters by position, so
// such a request cannot read back as it was.
bool leaves_out_a_parameter(const Unit &unit, int op, const void *request) {
  for (const tunelark::soap::Field &f : unit.operations[op].params) {
    const void *storage = static_cast<const char *>(request) + f.offset;
    switch (f.kind) {
      case Kind::Int:
      case Kind::Long:
      case Kind::Byte:
      case Kind::Boolean:
      case Kind::DateTime:
      case Kind::UnsignedByte:
      case Kind::UnsignedInt:
      case Kind::Base64:
      case Kind::ItemRun:
        break;
      case Kind::Array: {
        const auto *array = *static_cast<const tunelark::soap::ArrayLayout *const *>(storage);
        if (!array || !array->items) {
          return true;
        }
        break;
      }
      default:
        if (!*static_cast<const void *const *>(storage)) {
          return true;
        }
    }
  }
  return false;
}

// Sends a decoded request again as the client would and reads what was sent: whatever decodes
// must survive the writers and decode again (literal XML texts aside: the walk has nulled them).
void check_round_trip(UnitContexts &contexts, const Unit &unit, int op, const void *request) {
  tunelark::test::SoapContext &client = contexts.client;
  tunelark::test::SoapContext &server = contexts.server;
  client.transport().respond("");
  union {
    void *pointer;
    xsd__base64Binary data;
  } result{};
  tunelark::soap::call(client, unit, op, "http://service.invalid/", nullptr, request, &result);
  const std::string message = client.transport().output_body();
  tunelark::fuzz::reset(client);
  void *again = tunelark::test::server_request(server, unit, op, message, false);
  if (!again) {
    std::fprintf(stderr, "the decoded request of this input, written again, failed with error %d:\n%s\n",
                 server.get()->error, message.c_str());
    std::abort();
  }
  tunelark::fuzz::walk_fields(unit, unit.operations[op].params, again);
  tunelark::fuzz::reset(server);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  tunelark::fuzz::Input input;
  if (!tunelark::fuzz::split_input(data, size, input)) {
    return 0;
  }
  const std::size_t target = input.target % std::size(units);
  const Unit &unit = *units[target];
  const int op = static_cast<int>(input.op % unit.operations.size());

  UnitContexts &contexts = tunelark::fuzz::contexts_of<UnitContexts>(units, target);
  const void *request =
      tunelark::test::server_request(contexts.fuzzed, unit, op, std::move(input.message), (input.flags & tunelark::fuzz::kStrict) != 0);
  if (request) {
    tunelark::fuzz::walk_fields(unit, unit.operations[op].params, request, true);
    if (!leaves_out_a_parameter(unit, op, request)) {
      check_round_trip(contexts, unit, op, request);
    }
  }
  tunelark::fuzz::reset(contexts.fuzzed);
  return 0;
}
