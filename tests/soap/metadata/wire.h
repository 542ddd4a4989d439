// Helpers of the metadata tests: the namespaces hand-written responses declare, and a reader of a
// sent request that knows nothing of the unit's tables (libxml2 over the captured body).
#pragma once

#include <string>
#include <vector>

namespace tunelark::test {

// Prefixes of hand-written responses: m (service), ct (common types), pl (paged lists), map.
extern const char *const kMetadataNamespaces;

// A response envelope around `body`, with the prefixes above declared.
std::string metadata_envelope(const std::string &body);

// One child of a request element: its local name, its text, and the texts of its "item"
// children when it is an array.
struct SentParameter {
  std::string name;
  std::string text;
  std::vector<std::string> items;
  bool has_href = false;
};

// The first element of a sent message's Body and its children.
struct SentRequest {
  std::string name;  // local name
  std::string namespace_uri;
  std::vector<SentParameter> parameters;
  int trailing_elements = 0;  // elements after it in the Body
};

// Parses the body of a captured HTTP request. Fails the current test on malformed XML.
SentRequest parse_request(const std::string &http_body);

}  // namespace tunelark::test
