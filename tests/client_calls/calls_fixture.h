// A client whose catalogue host is the fake service, with a member signed in, and helpers to
// answer an operation with a hand-written result and to read back what the client sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/metadata_records.h"
#include "client/tunelark.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/fake_service.h"

namespace tunelark::test {

// The demo credentials in clear, as every request carries them.
inline constexpr const char *kDeveloperKey = "tunelark-demo-k1";
inline constexpr const char *kCobrandId = "td001";

// The records of a list as "name|id" texts ("letter|start" for index positions), in order.
std::vector<std::string> rows_of(const TunelarkMetadataList *list);

class CallsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Answers `operation` with `result` (see response_body).
  void answer(const std::string &urn, const std::string &operation, const std::string &result);
  // The parameters of the last request for `operation` (empty when none came).
  std::string sent(const std::string &operation) const;

  FakeService service;
  TunelarkClient *client = nullptr;
};

}  // namespace tunelark::test
