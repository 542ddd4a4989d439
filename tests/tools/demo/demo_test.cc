#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

#include "client/account.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/client/demo_credentials.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tools/demo/demo_service.h"
#include "tools/demo/member.h"

namespace {

using tunelark::demo::DemoService;
using tunelark::demo::Member;

// The demo service with a fresh state and a client whose both hosts are the demo.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    member = tunelark::demo::load_member(directory.path() / "state");
    service = std::make_unique<DemoService>(certificates.localhost, member);
    TunelarkSettings settings;
    settings.secure_service_url = service->base_url();
    settings.catalogue_service_url = service->base_url();
    settings.developer_key = kDemoDeveloperKey;
    settings.cobrand_id = kDemoCobrandId;
    settings.cipher_key = kDemoCipherKey;
    settings.ca_file = certificates.ca.string();
    tunelark_settings_install(settings);
    client = tunelark_init();
    ASSERT_NE(client, nullptr);
    sign_in_as(member.logon, member.password);
  }
  void TearDown() override {
    tunelark_destroy(client);
    tunelark_settings_reset();
  }

  void sign_in_as(std::optional<std::string> logon, std::optional<std::string> password) {
    std::lock_guard lock(client->member_mutex);
    client->logon = std::move(logon);
    client->password = std::move(password);
    // The program always sends one (a fixed value in the demo's settings).
    client->machineId = "demo-machine";
  }

  tunelark::test::TempDir directory;
  tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  Member member;
  std::unique_ptr<DemoService> service;
  TunelarkClient *client = nullptr;
};

TEST_F(DemoTest, TheMemberSignsInAndReadsItsAccount) {
  ASSERT_EQ(TUNELARK_ERROR_NONE, tunelark_direct_get_account_properties(client));
  std::lock_guard lock(client->member_mutex);
  EXPECT_EQ("subscriber", client->account.accountType.value_or(""));
  EXPECT_EQ("GB", client->account.country.value_or(""));
}

TEST_F(DemoTest, RefusedRequestsAnswerTheFaultTheClientMaps) {
  struct Case {
    const char *name;
    std::optional<std::string> logon, password;
    std::string developer_key;
    TunelarkError expected;
  };
  // A bare server fault reads as a failed exchange.
  const Case cases[] = {
      {"wrong password", member.logon, "not-the-password", "tunelark-demo-k1", TUNELARK_ERROR_INVALID_LOGON},
      {"unknown logon", "somebody", member.password, "tunelark-demo-k1", TUNELARK_ERROR_INVALID_LOGON},
      {"wrong developer key", member.logon, member.password, "tunelark-demo-k2", TUNELARK_ERROR_NETWORK},
      // The logon left out: the parameters read shifted by one.
      {"missing logon", std::nullopt, member.password, "tunelark-demo-k1", TUNELARK_ERROR_NETWORK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sign_in_as(c.logon, c.password);
    client->developerKey = c.developer_key;
    EXPECT_EQ(c.expected, tunelark_direct_get_account_properties(client));
  }
}

TEST(DemoMember, APasswordIsMadeOnceAndKeptForItsOwnerAlone) {
  tunelark::test::TempDir directory;
  const Member first = tunelark::demo::load_member(directory.path() / "state");
  EXPECT_EQ(tunelark::demo::kMemberLogon, first.logon);
  EXPECT_GE(first.password.size(), 16u);
  struct stat status {};
  ASSERT_EQ(0, ::stat((directory.path() / "state" / "member").c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);

  const Member again = tunelark::demo::load_member(directory.path() / "state");
  EXPECT_EQ(first.password, again.password);
  EXPECT_NE(first.password, tunelark::demo::load_member(directory.path() / "other").password);

  // A member file that others may read is refused rather than used.
  ::chmod((directory.path() / "state" / "member").c_str(), 0644);
  EXPECT_THROW(tunelark::demo::load_member(directory.path() / "state"), std::runtime_error);
}

}  // namespace
