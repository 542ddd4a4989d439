// A SOAP context on the library unit for the library tests, answering with hand-written Bodies.
#pragma once

#include <string>

#include "soap/library/library.h"
#include "tests/support/memory/soap_context.h"

// The prefixes the hand-written messages use: lib for the service, ct for the common types,
// pl for the paged lists (the default URIs of the settings).
inline const std::string kLibraryNamespaces =
    "xmlns:lib=\"urn:tunelarkdirectlibrary\" xmlns:ct=\"http://types.tunelark.invalid/common\" "
    "xmlns:pl=\"http://types.tunelark.invalid/sublist\"";

// A context with the library's namespace table and its in-memory transport.
class LibraryContext : public tunelark::test::SoapContext {
 public:
  LibraryContext() : SoapContext(TunelarkDirectLibrary_namespaces) {}

  // The next response: an envelope around `body`.
  void answer(const std::string &body) { transport().respond(tunelark::test::envelope(body, kLibraryNamespaces)); }
  // The next response: the operation's response element without a result.
  void answer_empty(const std::string &op) { answer("<lib:" + op + "Response/>"); }
};
