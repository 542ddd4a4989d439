// A parsed view of a sent SOAP message for the library tests: the elements of its Body as a tree,
// read with libxml2 independently of the engine's own reader.
#pragma once

#include <string>
#include <vector>

namespace tunelark::test {

// One element: its local name, namespace URI, attributes as written ("xsi:type", "href", ...),
// its direct text and its child elements.
struct WireElement {
  std::string name;
  std::string ns;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<WireElement> children;

  // The value of an attribute by its written name, or "" when it is absent.
  std::string attribute(const std::string &qualified) const;
  bool has_attribute(const std::string &qualified) const;
  // The first child of that local name; throws when there is none.
  const WireElement &child(const std::string &local) const;
  // The children as "name=text" words, an element with an href as "name@href".
  std::string shape() const;
};

// The elements directly inside the Body of a message (the HTTP header, if any, is skipped).
// Fails the calling test when the text is not well-formed XML with a Body.
std::vector<WireElement> body_elements(const std::string &message);

}  // namespace tunelark::test
