// Hand-written SOAP texts for the search tests and a small parsed view of what the unit sends.
#include "tests/soap/search/message.h"

#include <memory>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "soap/common/settings.h"

namespace tunelark::soap::search::test {
namespace {

// Joins the prefix and the local name as written, so Money under the prefix ct becomes "ct:Money".
// A name without a prefix, including one in a default namespace, stays bare. The same URI bound to
// another prefix gives a different name.
std::string qualified(const xmlNs *ns, const xmlChar *local) {
  std::string name = reinterpret_cast<const char *>(local);
  if (ns != nullptr && ns->prefix != nullptr) {
    name = reinterpret_cast<const char *>(ns->prefix) + (":" + name);
  }
  return name;
}

Element convert(const xmlNode *node) {
  Element element;
  element.name = qualified(node->ns, node->name);
  for (const xmlAttr *a = node->properties; a != nullptr; a = a->next) {
    // An attribute with an empty value has no child node, so the content is null and is stored as
    // an empty string. The returned string belongs to the caller and is freed once copied.
    xmlChar *value = xmlNodeGetContent(a->children);
    element.attributes[qualified(a->ns, a->name)] = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
  }
  for (const xmlNode *c = node->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) {
      element.children.push_back(convert(c));
    } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      // Only text directly inside this element is gathered, so x, a child element and y give "xy";
      // the child keeps its own text. Whitespace used for indentation is kept too.
      element.text += reinterpret_cast<const char *>(c->content);
    }
  }
  return element;
}

}  // namespace

std::string default_declarations() {
  const TunelarkSoapUris &uris = tunelark_soap_uris();
  // The leading space is needed because envelope() appends this right after the closing quote of
  // the xsd declaration. Custom declarations must start with a space as well.
  return " xmlns:ts=\"urn:tunelarkdirectsearch\" xmlns:ct=\"" + uris.common_types + "\" xmlns:pl=\"" + uris.paged_list +
         "\"";
}

std::string envelope(std::string_view body, std::string_view declarations) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
             " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
             " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"") +
         std::string(declarations) +
         "><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" + std::string(body) +
         "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string envelope(std::string_view body) {
  return envelope(body, default_declarations());
}

std::vector<std::string> Element::child_names() const {
  std::vector<std::string> names;
  for (const Element &c : children) {
    names.push_back(c.name);
  }
  return names;
}

// The reference points into this element's own children, so it is valid only while the parent
// lives and its children are unchanged.
const Element &Element::child(std::string_view child_name) const {
  for (const Element &c : children) {
    if (c.name == child_name) {
      return c;
    }
  }
  ADD_FAILURE() << name << " has no child " << child_name;
  // Static so that the reference outlives the call; a test can go on after the failure and simply
  // sees empty values.
  static const Element none;
  return none;
}

std::vector<Element> body_elements(const std::string &message) {
  // Looks for the XML declaration first, so that a stray '<' in the HTTP headers is not taken for
  // the start. The first '<' is used only when there is no declaration.
  const std::size_t start = message.find("<?xml") != std::string::npos ? message.find("<?xml") : message.find('<');
  if (start == std::string::npos) {
    ADD_FAILURE() << "no XML in: " << message;
    return {};
  }
  const std::string xml = message.substr(start);
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "message.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
  if (!doc) {
    ADD_FAILURE() << "not well-formed: " << xml;
    return {};
  }
  std::vector<Element> elements;
  for (const xmlNode *n = xmlDocGetRootElement(doc.get())->children; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "Body") == 0) {
      for (const xmlNode *c = n->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
          // convert copies everything into plain strings, so the elements stay usable after the
          // document is freed on return.
          elements.push_back(convert(c));
        }
      }
    }
  }
  return elements;
}

}  // namespace tunelark::soap::search::test
