// libxml2 view of a SOAP message for the library tests.
#include "tests/soap/library/wire.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <stdexcept>

namespace tunelark::test {
namespace {

// libxml2 uses null for missing text, which std::string cannot be built from, so null becomes "".
std::string text_of(const xmlChar *text) {
  return text ? reinterpret_cast<const char *>(text) : "";
}

// Copies everything into strings, so the result stays valid after the document is freed.
WireElement convert(xmlNode *node) {
  WireElement element;
  element.name = text_of(node->name);
  element.ns = node->ns ? text_of(node->ns->href) : "";
  for (xmlAttr *attribute = node->properties; attribute; attribute = attribute->next) {
    std::string name = text_of(attribute->name);
    // Keeps the prefix written in the message and not the namespace URI, so lookups such as
    // "xsi:type" depend on the sender's prefix.
    if (attribute->ns && attribute->ns->prefix) {
      name = text_of(attribute->ns->prefix) + ":" + name;
    }
    // Returns a newly allocated string, or null for an empty value, so it is copied and then
    // released with xmlFree.
    xmlChar *value = xmlNodeListGetString(node->doc, attribute->children, 1);
    element.attributes.emplace_back(name, text_of(value));
    xmlFree(value);
  }
  for (xmlNode *child = node->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      element.children.push_back(convert(child));
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      // Text may come in several pieces around child elements: <a>x<b>y</b>z</a> gives "xz" for a.
      element.text += text_of(child->content);
    }
  }
  return element;
}

}  // namespace

// An empty value and a missing attribute both give ""; has_attribute tells them apart.
std::string WireElement::attribute(const std::string &qualified) const {
  for (const auto &[name, value] : attributes) {
    if (name == qualified) {
      return value;
    }
  }
  return "";
}

bool WireElement::has_attribute(const std::string &qualified) const {
  for (const auto &entry : attributes) {
    if (entry.first == qualified) {
      return true;
    }
  }
  return false;
}

// The reference points into this element's children, so it must not outlive the element.
const WireElement &WireElement::child(const std::string &local) const {
  for (const auto &c : children) {
    if (c.name == local) {
      return c;
    }
  }
  throw std::out_of_range("no child " + local + " in " + name);
}

std::string WireElement::shape() const {
  std::string out;
  for (const auto &c : children) {
    if (!out.empty()) {
      out += ' ';
    }
    // For example, <a>1</a><b href="#i"/> gives "a=1 b@#i". An href takes precedence over any
    // text.
    out += c.has_attribute("href") ? c.name + "@" + c.attribute("href") : c.name + "=" + c.text;
  }
  return out;
}

std::vector<WireElement> body_elements(const std::string &message) {
  const auto start = message.find('<');
  if (start == std::string::npos) {
    throw std::invalid_argument("no XML in the message");
  }
  const std::string xml = message.substr(start);
  // The owner frees the document on the normal return and when an exception is thrown.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
  if (!doc) {
    throw std::invalid_argument("the message is not well-formed XML");
  }
  for (xmlNode *node = xmlDocGetRootElement(doc.get())->children; node; node = node->next) {
    // Matches the local name alone, so any envelope namespace is accepted, but only direct
    // children of the root are searched.
    if (node->type == XML_ELEMENT_NODE && text_of(node->name) == "Body") {
      std::vector<WireElement> elements;
      for (xmlNode *child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
          elements.push_back(convert(child));
        }
      }
      return elements;
    }
  }
  throw std::invalid_argument("the message has no Body");
}

}  // namespace tunelark::test
