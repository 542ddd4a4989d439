// Hand-written SOAP response bodies and a reader of what the client sent.
#pragma once

#include <string>

namespace tunelark::test {

// The service namespaces of the response elements.
inline constexpr const char *kAccountUrn = "urn:tunelarkdirectaccountmgmt";
inline constexpr const char *kMetadataUrn = "urn:tunelarkdirectmetadata";
inline constexpr const char *kLibraryUrn = "urn:tunelarkdirectlibrary";
inline constexpr const char *kSearchUrn = "urn:tunelarkdirectsearch";
inline constexpr const char *kPlaybackUrn = "urn:tunelarkdirectplayback";

// The response Body of `operation` in service namespace `urn` around `result`, the result
// element (read whatever its name; empty for a response without result). Prefixes declared:
// ct (common types), pl (paged lists), besides the envelope's SOAP-ENC, xsi and xsd.
std::string response_body(const std::string &urn, const std::string &operation, const std::string &result);

// The children of the request element of a sent body as "name=text" joined by blanks; an array
// parameter reads "name=[item,item]".
std::string sent_parameters(const std::string &body);

}  // namespace tunelark::test
