// Hand-written SOAP texts for the search tests and a small parsed view of what the unit sends.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tunelark::soap::search::test {

// Declarations of the prefixes the fixtures use: ts for the service, ct for the common types and
// pl for the paged lists (the settings' default URIs).
std::string default_declarations();

// A SOAP 1.1 envelope around `body`, declaring the standard prefixes and `declarations`.
std::string envelope(std::string_view body, std::string_view declarations);
std::string envelope(std::string_view body);

// One element of a parsed message: its name as written, attributes as written, text and children.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<Element> children;

  // The names of the children in order.
  std::vector<std::string> child_names() const;
  // The first child with this name; fails the test and returns an empty element when there is none.
  const Element &child(std::string_view child_name) const;
  bool has(std::string_view attribute) const { return attributes.count(std::string(attribute)) > 0; }
};

// The elements of the Body of a SOAP message (HTTP headers before the envelope are passed over).
std::vector<Element> body_elements(const std::string &message);

}  // namespace tunelark::soap::search::test
