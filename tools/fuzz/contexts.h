// Contexts that a harness keeps for the life of the process, one set per unit, reset after each
// input as the client resets its contexts between calls: making two or three contexts for every
// input cost more than decoding most inputs.
#pragma once

#include <cstddef>

#include <stdsoap2.h>

#include "soap/common/codec.h"
#include "tests/support/memory/soap_context.h"

namespace tunelark::fuzz {

// The set of contexts (made from a unit) of `units[unit]`, made at first use and never destroyed:
// the in-memory transport's registry may be gone by then at exit.
template <typename Contexts, std::size_t N>
Contexts &contexts_of(const soap::Unit *const (&units)[N], std::size_t unit) {
  static Contexts *contexts[N];
  if (!contexts[unit]) {
    contexts[unit] = new Contexts(*units[unit]);
  }
  return *contexts[unit];
}

// Releases what the last call left in a context and what was sent through it.
inline void reset(test::SoapContext &soap) {
  soap_destroy(soap);
  soap_end(soap);
  soap.transport().clear_output();
}

}  // namespace tunelark::fuzz
