// A client made from test settings against the fake service over HTTPS with the test CA.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

// Settings with the demo credentials, the test CA and `secure_url` for the secure services.
inline TunelarkSettings test_settings(const tunelark::test::TestCertificates &certificates,
                                      const std::string &secure_url) {
  TunelarkSettings settings;
  settings.secure_service_url = secure_url;
  settings.catalogue_service_url = "http://127.0.0.1:9";
  settings.developer_key = kDemoDeveloperKey;
  settings.cobrand_id = kDemoCobrandId;
  settings.cipher_key = kDemoCipherKey;
  settings.ca_file = certificates.ca.string();
  return settings;
}

// Test CA, an HTTPS fake service for "localhost" and a client whose secure host is that service.
class ClientFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<tunelark::test::FakeService>(certificates.localhost);
    tunelark_settings_install(test_settings(certificates, service->url("", "localhost")));
    client = tunelark_init();
    ASSERT_NE(client, nullptr);
  }
  void TearDown() override {
    tunelark_destroy(client);
    tunelark_settings_reset();
  }

  tunelark::test::TempDir directory;
  tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  std::unique_ptr<tunelark::test::FakeService> service;
  TunelarkClient *client = nullptr;
};
