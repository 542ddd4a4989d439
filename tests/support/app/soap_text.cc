/*
 * Builds response bodies by joining strings and reads request bodies through libxml2. The reader
 * goes from the root element to its Body child, takes the first element there as the request, and
 * flattens that element's children into one line for comparison. Names are compared without their
 * prefixes.
 */
#include "tests/support/app/soap_text.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace tunelark::test {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// xmlNodeGetContent joins the text of all descendants into a new allocation, which is freed here
// once copied.
std::string text_of(xmlNode *node) {
  xmlChar *content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char *>(content) : "";
  xmlFree(content);
  return text;
}

// Blanks between tags are nodes of their own in libxml2, so walking raw siblings would also meet
// text and comments.
xmlNode *first_element(xmlNode *node) {
  while (node != nullptr && node->type != XML_ELEMENT_NODE)
    node = node->next;
  return node;
}

xmlNode *next_element(xmlNode *node) {
  return first_element(node != nullptr ? node->next : nullptr);
}

bool named(xmlNode *node, const char *name) {
  return std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

}  // namespace

// Nothing is escaped: the result must already be well-formed XML. For operation "search" the
// element is m:searchResponse.
std::string response_body(const std::string &urn, const std::string &operation, const std::string &result) {
  return "<m:" + operation + "Response xmlns:m=\"" + urn +
         "\" xmlns:ct=\"http://types.tunelark.invalid/common\" xmlns:pl=\"http://types.tunelark.invalid/sublist\">" +
         result + "</m:" + operation + "Response>";
}

std::string sent_parameters(const std::string &body) {
  Document doc(xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml", nullptr, XML_PARSE_NONET),
               xmlFreeDoc);
  if (!doc) {
    ADD_FAILURE() << "the request is not well-formed XML";
    return "";
  }
  xmlNode *envelope_body = first_element(xmlDocGetRootElement(doc.get())->children);
  // A Header before the Body is passed over.
  while (envelope_body != nullptr && !named(envelope_body, "Body"))
    envelope_body = next_element(envelope_body);
  xmlNode *request = envelope_body != nullptr ? first_element(envelope_body->children) : nullptr;
  // A missing or empty Body gives the same empty text as a request without parameters, and does
  // not fail the test.
  if (request == nullptr)
    return "";
  std::string parameters;
  for (xmlNode *child = first_element(request->children); child != nullptr; child = next_element(child)) {
    if (!parameters.empty())
      parameters += " ";
    parameters += reinterpret_cast<const char *>(child->name);
    parameters += "=";
    // xmlHasProp looks at the local name, so a prefixed SOAP-ENC:arrayType is found too. An array
    // without items reads "name=[]".
    if (xmlHasProp(child, BAD_CAST "arrayType") != nullptr) {
      std::string items;
      for (xmlNode *item = first_element(child->children); item != nullptr; item = next_element(item)) {
        items += (items.empty() ? "" : ",") + text_of(item);
      }
      parameters += "[" + items + "]";
    } else {
      parameters += text_of(child);
    }
  }
  return parameters;
}

}  // namespace tunelark::test
