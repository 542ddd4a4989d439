/*
 * Stands up a fake HTTPS service with a client pointed at it, then lets a test script replies and
 * read back what the client sent. The constructor installs the settings before it makes the
 * client, because tunelark_init takes no arguments. Replies are registered per operation, while
 * the sent and count queries scan the requests the service has kept.
 */
#include "tests/support/app/app_service.h"

#include <gtest/gtest.h>

#include "client/settings.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"

namespace tunelark::test {

// The initialisers rely on the declaration order in the header: the directory must exist before
// certificates are made in it, and the service needs its certificate.
AppTestService::AppTestService()
    : certificates_(make_test_certificates(directory_.path())),
      service_(std::make_unique<FakeService>(certificates_.localhost)),
      settings_(std::make_unique<TunelarkSettings>()) {
  std::string url = service_->url("", "localhost");
  settings_->secure_service_url = url;
  settings_->catalogue_service_url = url;
  settings_->developer_key = kDemoDeveloperKey;
  settings_->cobrand_id = kDemoCobrandId;
  settings_->cipher_key = kDemoCipherKey;
  settings_->ca_file = certificates_.ca.string();
  settings_->web_site_url = "https://www.tunelark.test/";
  tunelark_settings_install(*settings_);
  client_ = tunelark_init();
  // ADD_FAILURE does not end the test, so client() can still be null afterwards; returning here
  // avoids locking a mutex through that null pointer.
  if (client_ == nullptr) {
    ADD_FAILURE() << "the client could not be made from the test settings";
    return;
  }
  // A member as sign-in leaves one, so that member calls go out.
  std::lock_guard lock(client_->member_mutex);
  client_->logon = "alice";
  client_->password = "s3cret";
}

// The body runs before the members are destroyed, so the service and the settings still exist
// while the client shuts down.
AppTestService::~AppTestService() {
  tunelark_destroy(client_);
  tunelark_settings_reset();
}

const TunelarkSettings &AppTestService::settings() const {
  return *settings_;
}

void AppTestService::answer(const std::string &urn, const std::string &operation, const std::string &result) {
  service_->on_operation(operation, soap_response(response_body(urn, operation, result)));
}

std::string AppTestService::sent(const std::string &operation) const {
  std::string parameters;
  for (const HttpRequest &request : service_->requests()) {
    // Each match overwrites the one before, so of two requests for one operation the second is
    // reported.
    if (request.soap_operation() == operation)
      parameters = sent_parameters(request.body);
  }
  return parameters;
}

int AppTestService::count(const std::string &operation) const {
  int found = 0;
  for (const HttpRequest &request : service_->requests())
    found += request.soap_operation() == operation ? 1 : 0;
  return found;
}

}  // namespace tunelark::test
