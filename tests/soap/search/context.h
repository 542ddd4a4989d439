// A SOAP context for the search unit on the in-memory transport.
#pragma once

#include <functional>
#include <string>

#include "soap/search/search.h"
#include "tests/support/memory/soap_context.h"

namespace tunelark::soap::search::test {

// A client context with the search unit's namespace table; released with the object.
class SearchContext : public tunelark::test::SoapContext {
 public:
  SearchContext() : SoapContext(TunelarkDirectSearch_namespaces) {}

  // The next call receives this SOAP text as the body of an HTTP 200 response.
  void respond(const std::string &xml) { transport().respond(xml); }
  // What the calls sent, HTTP headers included.
  std::string sent() { return transport().output(); }
  // Makes `xml` the input and opens its envelope and Body, so that elements can be read one by
  // one. Returns 0 or the runtime's error.
  int open_body(const std::string &xml);
  // Writes a SOAP message whose Body is what `write` writes (a service's response) and returns it.
  std::string write_body(const std::function<int(struct ::soap *)> &write);
};

}  // namespace tunelark::soap::search::test
