/*
 * Runs each test's client against a fake service, cans that service's answers, and turns lists and
 * requests into plain text that tests can compare. Settings are installed before the client is
 * created, and the client is destroyed before they are reset. A test cans an answer for an
 * operation, makes the client call, then reads back the parameters that were sent.
 */
#include "tests/client_calls/calls_fixture.h"

#include <memory>

#include "client/settings.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/http_response.h"

namespace tunelark::test {

namespace {

// "name|id" of a record that begins with a name and an id.
template <class T>
std::string named_row(const void *record) {
  // The cast is unchecked, so T has to match the list's kind. A null name prints as "(null)",
  // which keeps it apart from an empty one: "(null)|t3" against "|t3".
  const auto *row = static_cast<const T *>(record);
  return std::string(row->name != nullptr ? row->name : "(null)") + "|" + (row->id != nullptr ? row->id : "(null)");
}

}  // namespace

std::vector<std::string> rows_of(const TunelarkMetadataList *list) {
  std::vector<std::string> rows;
  for (const GList *item = list->items; item != nullptr; item = item->next) {
    // There is no default case: an item of a kind not named here adds no row, so the result would
    // be shorter than the list.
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
  // Taken only after the assertion, which leaves SetUp when the client is null; the lock is then
  // held while both member fields are written.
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
    // The loop does not stop at a match, so after two requests for one operation the second one's
    // parameters are returned.
    if (request.soap_operation() == operation)
      parameters = sent_parameters(request.body);
  }
  return parameters;
}

}  // namespace tunelark::test
