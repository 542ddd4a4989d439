// Feeds fuzzer input to a client call as the service's HTTP response: the first byte picks the
// unit, the second the operation (every operation of every unit, so every record type is
// reachable), the rest is the response body (or the whole response). Besides the sanitizers, the
// checks: a decoded result is walked, written back and read again; a fault must have a Fault's
// shape; the context must serve a sound response next.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <stdsoap2.h>

#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/envelope.h"
#include "soap/common/internal.h"
#include "soap/library/library.h"
#include "soap/metadata/metadata.h"
#include "soap/playback/playback.h"
#include "soap/search/search.h"
#include "tests/support/memory/server_message.h"
#include "tests/support/memory/soap_context.h"
#include "tools/fuzz/contexts.h"
#include "tools/fuzz/input.h"
#include "tools/fuzz/walk.h"

namespace {

using tunelark::soap::Kind;
using tunelark::soap::Unit;

// The units in the order of the target selector.
const Unit *const units[] = {&tunelark::soap::accountmgmt::unit, &tunelark::soap::playback::unit,
                             &tunelark::soap::metadata::unit, &tunelark::soap::library::unit,
                             &tunelark::soap::search::unit};

// The contexts of one unit, by role (see contexts.h).
struct UnitContexts {
  explicit UnitContexts(const Unit &unit) : fuzzed(unit.namespaces), again(unit.namespaces) {}
  tunelark::test::SoapContext fuzzed;  // reads the input
  tunelark::test::SoapContext again;   // reads the decoded result written back
};

// Storage for any result: a response record's pointer or a primitive value.
union ResultStorage {
  void *pointer;
  char *text;
  xsd__boolean flag;
  int number;
  LONG64 long_number;
  time_t when;
  xsd__base64Binary data;
};

// A Fault read from the message must have a Fault's shape: its records walk as the envelope's
// records, and a detail holds nothing or one of the base values the envelope reads.
void check_fault(struct soap *soap) {
  using tunelark::soap::value_type_id;
  if (!soap->fault) {
    return;
  }
  tunelark::fuzz::walk_value(tunelark::soap::envelope_unit, Kind::Record, tunelark::soap::kEnvFault, &soap->fault);
  for (const SOAP_ENV__Detail *detail : {soap->fault->detail, soap->fault->SOAP_ENV__Detail}) {
    if (!detail) {
      continue;
    }
    if (detail->__type < 0 || detail->__type > value_type_id(Kind::Literal)) {
      std::fprintf(stderr, "a fault detail holds a value of type %d\n", detail->__type);
      std::abort();
    }
    const bool text = detail->__type == value_type_id(Kind::String) || detail->__type == value_type_id(Kind::QName);
    volatile std::size_t sink = (text && detail->fault ? std::strlen(static_cast<const char *>(detail->fault)) : 0) +
                                (detail->__any ? std::strlen(detail->__any) : 0);
    (void)sink;
  }
}

// Reads what a caller reads of a failed call: the fault code, subcode, text and detail, after the
// fault printer has filled in what is missing.
void read_fault(struct soap *soap) {
  check_fault(soap);
  tunelark_soap_print_fault(soap, stderr);
  const char *texts[] = {*soap_faultcode(soap), soap_fault_subcode(soap), *soap_faultstring(soap),
                         soap_fault_detail(soap)};
  std::size_t length = 0;
  for (const char *text : texts) {
    length += text ? std::strlen(text) : 0;
  }
  volatile std::size_t sink = length;
  (void)sink;
}

// The operation of `unit` named `name`.
int operation_named(const Unit &unit, const char *name) {
  for (std::size_t op = 0; op < unit.operations.size(); ++op) {
    if (!std::strcmp(unit.operations[op].name, name)) {
      return static_cast<int>(op);
    }
  }
  std::abort();
}

// The namespace of the unit's request and response elements.
const char *service_uri(const Unit &unit) {
  for (const Namespace *row = unit.namespaces; row->id; ++row) {
    if (!std::strcmp(row->id, unit.service)) {
      return row->ns;
    }
  }
  std::abort();
}

// Calls operation `op` of `unit` with every parameter null or zero (the request is not what is
// under test) and the result into `result`.
int call_operation(struct soap *soap, const Unit &unit, int op, void *result) {
  const std::size_t size = unit.operations[op].request_size;
  auto request = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
  return tunelark::soap::call(soap, unit, op, nullptr, nullptr, request.get(), result);
}

// Writes a decoded result back as the service would and reads it again: whatever decodes must
// survive the writers and decode again (literal XML texts aside: the walk has nulled them).
void check_round_trip(tunelark::test::SoapContext &again, const Unit &unit, int op, const ResultStorage &result) {
  const std::string message = tunelark::test::server_response(unit, op, &result);
  if (message.empty()) {
    std::fprintf(stderr, "the decoded result of this input could not be written\n");
    std::abort();
  }
  again.transport().respond(message);
  ResultStorage copy{};
  if (call_operation(again, unit, op, &copy) != SOAP_OK) {
    std::fprintf(stderr, "the decoded result of this input, written again, failed with error %d:\n%s\n",
                 again.get()->error, message.c_str());
    std::abort();
  }
  const tunelark::soap::Result &r = unit.operations[op].result;
  tunelark::fuzz::walk_value(unit, r.kind, r.nested, &copy);
  tunelark::fuzz::reset(again);
}

// Calls getVersionString on a context that served the fuzzed call, as the client reuses its
// contexts: whatever the last response was, a sound one must read again.
void check_context_recovers(tunelark::test::SoapContext &soap, const Unit &unit) {
  const int op = operation_named(unit, "getVersionString");
  const std::string body = std::string("<s:getVersionStringResponse xmlns:s=\"") + service_uri(unit) +
                           "\"><r>3.3</r></s:getVersionStringResponse>";
  soap.transport().respond(tunelark::test::envelope(body));
  char *version = nullptr;
  if (call_operation(soap, unit, op, &version) != SOAP_OK || !version || std::strcmp(version, "3.3")) {
    std::fprintf(stderr, "a sound response failed after this input: error %d\n", soap.get()->error);
    std::abort();
  }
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
  const tunelark::soap::Operation &operation = unit.operations[op];

  UnitContexts &contexts = tunelark::fuzz::contexts_of<UnitContexts>(units, target);
  tunelark::test::SoapContext &soap = contexts.fuzzed;
  if (input.flags & tunelark::fuzz::kStrict) {
    soap_set_imode(soap.get(), SOAP_XML_STRICT);
  } else {
    soap_clr_imode(soap.get(), SOAP_XML_STRICT);
  }
  if (input.flags & tunelark::fuzz::kRawHttp) {
    soap.transport().set_input(std::move(input.message));
  } else {
    soap.transport().respond(input.message);
  }
  ResultStorage result{};
  if (call_operation(soap, unit, op, &result) == SOAP_OK) {
    tunelark::fuzz::walk_value(unit, operation.result.kind, operation.result.nested, &result, true);
    check_round_trip(contexts.again, unit, op, result);
  } else {
    read_fault(soap);
  }
  tunelark::fuzz::reset(soap);
  check_context_recovers(soap, unit);
  tunelark::fuzz::reset(soap);
  return 0;
}
