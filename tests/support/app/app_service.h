// The service that the application core's tests talk to: one HTTPS fake service playing all
// five services (both host settings point at it), trusted through a test CA, and a service
// client made from those settings with the demo credentials.
#pragma once

#include <memory>
#include <string>

#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace tunelark::test {

// Installs the settings and makes the client in the constructor (ADD_FAILURE when it cannot);
// destroys the client and forgets the settings in the destructor. Construct and destroy it on
// the test's main thread.
class AppTestService {
 public:
  AppTestService();
  ~AppTestService();
  AppTestService(const AppTestService &) = delete;
  AppTestService &operator=(const AppTestService &) = delete;

  FakeService &service() { return *service_; }
  TunelarkClient *client() const { return client_; }
  // The settings installed, for a test that changes one and installs them again.
  const TunelarkSettings &settings() const;

  // Answers `operation` with `result` (see response_body).
  void answer(const std::string &urn, const std::string &operation, const std::string &result);
  // The parameters of the last request for `operation` (see sent_parameters); empty when none.
  std::string sent(const std::string &operation) const;
  // How many requests for `operation` arrived.
  int count(const std::string &operation) const;

 private:
  TempDir directory_;
  TestCertificates certificates_;
  std::unique_ptr<FakeService> service_;
  std::unique_ptr<TunelarkSettings> settings_;
  TunelarkClient *client_ = nullptr;
};

}  // namespace tunelark::test
