#include "tests/client_calls/calls_fixture.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

#include "client/settings.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/http_response.h"

namespace tunelark::test {

namespace {

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::string text_of(xmlNode *node) {
  xmlChar *content = xmlNodeGetContent(node);
  std::string text = content != nullptr ? reinterpret_cast<const char *>(content) : "";
  xmlFree(content);
  return text;
}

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

// "name|id" of a record that begins with a name and an id.
template <class T>
std::string named_row(const void *record) {
  const auto *row = static_cast<const T *>(record);
  return std::string(row->name != nullptr ? row->name : "(null)") + "|" + (row->id != nullptr ? row->id : "(null)");
}

}  // namespace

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
  while (envelope_body != nullptr && !named(envelope_body, "Body"))
    envelope_body = next_element(envelope_body);
  xmlNode *request = envelope_body != nullptr ? first_element(envelope_body->children) : nullptr;
  if (request == nullptr)
    return "";
  std::string parameters;
  for (xmlNode *child = first_element(request->children); child != nullptr; child = next_element(child)) {
    if (!parameters.empty())
      parameters += " ";
    parameters += reinterpret_cast<const char *>(child->name);
    parameters += "=";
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

std::vector<std::string> rows_of(const TunelarkMetadataList *list) {
  std::vector<std::string> rows;
  for (const GList *item = list->items; item != nullptr; item = item->next) {
    switch (list->kind) {
      case TUNELARK_METADATA_ALPHA_INDEX: {
        const auto *position = static_cast<const TunelarkAlphaIndex *>(item->data);
        rows.push_back(std::string(position->letter) + "|" + std::to_string(position->start));
        break;
      }
      case TUNELARK_METADATA_GENRE:
        rows.push_back(named_row<TunelarkGenreMetadata>(item->data));
        break;
      case TUNELARK_METADATA_ARTIST:
        rows.push_back(named_row<TunelarkArtistMetadata>(item->data));
        break;
      case TUNELARK_METADATA_ALBUM:
        rows.push_back(named_row<TunelarkAlbumMetadata>(item->data));
        break;
      case TUNELARK_METADATA_TRACK:
        rows.push_back(named_row<TunelarkTrackMetadata>(item->data));
        break;
      case TUNELARK_METADATA_PLAYLIST:
        rows.push_back(named_row<TunelarkPlaylistMetadata>(item->data));
        break;
      case TUNELARK_METADATA_STATION:
        rows.push_back(named_row<TunelarkStationMetadata>(item->data));
        break;
      case TUNELARK_METADATA_CATEGORY:
        rows.push_back(named_row<TunelarkCategory>(item->data));
        break;
      case TUNELARK_METADATA_RATING:
        rows.push_back(named_row<TunelarkRatingMetadata>(item->data));
        break;
    }
  }
  return rows;
}

void CallsFixture::SetUp() {
  TunelarkSettings settings;
  settings.secure_service_url = "https://127.0.0.1:9";
  settings.catalogue_service_url = service.url("");
  settings.developer_key = kDemoDeveloperKey;
  settings.cobrand_id = kDemoCobrandId;
  settings.cipher_key = kDemoCipherKey;
  tunelark_settings_install(settings);
  client = tunelark_init();
  ASSERT_NE(client, nullptr);
  std::lock_guard lock(client->member_mutex);
  client->logon = "alice";
  client->password = "s3cret";
}

void CallsFixture::TearDown() {
  tunelark_destroy(client);
  tunelark_settings_reset();
}

void CallsFixture::answer(const std::string &urn, const std::string &operation, const std::string &result) {
  service.on_operation(operation, soap_response(response_body(urn, operation, result)));
}

std::string CallsFixture::sent(const std::string &operation) const {
  std::string parameters;
  for (const HttpRequest &request : service.requests()) {
    if (request.soap_operation() == operation)
      parameters = sent_parameters(request.body);
  }
  return parameters;
}

}  // namespace tunelark::test
