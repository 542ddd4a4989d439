/*
 * Wraps hand-written response bodies in an envelope with the metadata prefixes, and turns a
 * captured request body back into plain strings. parse_request walks the libxml2 tree with
 * first_element and next_element, which pass over whitespace and comments, and copies each value
 * out, so its result outlives the parsed document. Parse problems are recorded as non-fatal test
 * failures, and the caller still gets a default-valued result.
 */
#include "tests/soap/metadata/wire.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "tests/support/memory/soap_context.h"

namespace tunelark::test {

const char *const kMetadataNamespaces =
    "xmlns:m=\"urn:tunelarkdirectmetadata\" xmlns:ct=\"http://types.tunelark.invalid/common\" "
    "xmlns:pl=\"http://types.tunelark.invalid/sublist\" xmlns:map=\"http://xml.apache.org/xml-soap\"";

std::string metadata_envelope(const std::string &body) {
  return envelope(body, kMetadataNamespaces);
}

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::string text_of(xmlNode *node) {
  // xmlNodeGetContent returns an allocation the caller must free, so the text is copied first;
  // null becomes an empty string.
  xmlChar *content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char *>(content) : "";
  xmlFree(content);
  return text;
}

xmlNode *first_element(xmlNode *node) {
  while (node && node->type != XML_ELEMENT_NODE)
    node = node->next;
  return node;
}

xmlNode *next_element(xmlNode *node) {
  return first_element(node ? node->next : nullptr);
}

}  // namespace

SentRequest parse_request(const std::string &http_body) {
  SentRequest sent;
  Document doc(
      xmlReadMemory(http_body.data(), static_cast<int>(http_body.size()), "request.xml", nullptr, XML_PARSE_NONET),
      xmlFreeDoc);
  if (!doc) {
    ADD_FAILURE() << "the request is not well-formed XML";
    return sent;
  }
  xmlNode *body = first_element(xmlDocGetRootElement(doc.get())->children);
  // Compares the local name, so any envelope prefix matches and a Header before the Body is
  // skipped.
  while (body && std::strcmp(reinterpret_cast<const char *>(body->name), "Body") != 0)
    body = next_element(body);
  if (!body) {
    ADD_FAILURE() << "the request has no Body";
    return sent;
  }
  xmlNode *request = first_element(body->children);
  // An empty Body is not a failure: the name stays empty.
  if (!request)
    return sent;
  sent.name = reinterpret_cast<const char *>(request->name);
  sent.namespace_uri = request->ns ? reinterpret_cast<const char *>(request->ns->href) : "";
  for (xmlNode *child = first_element(request->children); child; child = next_element(child)) {
    SentParameter parameter;
    parameter.name = reinterpret_cast<const char *>(child->name);
    parameter.has_href = xmlHasProp(child, BAD_CAST "href") != nullptr;
    // One element child is enough to treat the parameter as an array, whatever that child is
    // called. Two items holding a and b give items {a, b}, and text stays empty.
    if (xmlNode *item = first_element(child->children)) {
      for (; item; item = next_element(item))
        parameter.items.push_back(text_of(item));
    } else {
      parameter.text = text_of(child);
    }
    sent.parameters.push_back(std::move(parameter));
  }
  for (xmlNode *after = next_element(request); after; after = next_element(after))
    ++sent.trailing_elements;
  return sent;
}

}  // namespace tunelark::test
