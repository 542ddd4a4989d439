#include <gtest/gtest.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/account.h"
#include "client/metadata.h"
#include "client/metadata_records.h"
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

// "name|id" of each genre of a list, in order; the list is freed.
std::vector<std::string> genres_of(TunelarkMetadataList *list) {
  std::vector<std::string> rows;
  if (list == nullptr) {
    return rows;
  }
  EXPECT_EQ(TUNELARK_METADATA_GENRE, list->kind);
  for (const GList *item = list->items; item != nullptr; item = item->next) {
    const auto *genre = static_cast<const TunelarkGenreMetadata *>(item->data);
    rows.push_back(std::string(genre->name) + "|" + genre->id);
  }
  tunelark_direct_metadata_list_free(list);
  return rows;
}

// The demo service with a fresh state and a client whose both hosts are the demo.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    member = tunelark::demo::load_member(directory.path() / "state");
    service = std::make_unique<DemoService>(certificates.localhost, member,
                                            tunelark::demo::Catalogue::load(TUNELARK_DEMO_CATALOGUE));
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

TEST_F(DemoTest, GenresComeFromTheCatalogueFile) {
  EXPECT_EQ((std::vector<std::string>{"Rock & Pop|g1", "Jazz|g2", "Électronique|g3", "Folk \"Roots\"|g4"}),
            genres_of(tunelark_direct_get_full_root_genre(client)));
  EXPECT_EQ(std::vector<std::string>{"Bebop|g5"}, genres_of(tunelark_direct_get_subgenres(client, "g2")));
  // A genre without sub-genres, and one the catalogue does not hold.
  EXPECT_EQ(std::vector<std::string>{}, genres_of(tunelark_direct_get_subgenres(client, "g5")));
  EXPECT_EQ(std::vector<std::string>{}, genres_of(tunelark_direct_get_subgenres(client, "g99")));
}

TEST(DemoCatalogue, AFaultyFileIsRefusedWithItsFault) {
  struct Case {
    const char *name;
    const char *text;
  };
  const Case cases[] = {
      {"no root", "[genre a]\nname=A\nparent=b\n[genre b]\nname=B\nparent=a\n"},
      {"two roots", "[genre a]\nname=A\n[genre b]\nname=B\n"},
      {"unknown parent", "[genre a]\nname=A\n[genre b]\nname=B\nparent=c\n"},
      {"nameless genre", "[genre a]\nname=A\n[genre b]\nparent=a\n"},
      {"not a key file", "name=A\n"},
  };
  tunelark::test::TempDir directory;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = directory.path() / "catalogue.ini";
    std::ofstream(file) << c.text;
    EXPECT_THROW(tunelark::demo::Catalogue::load(file), std::runtime_error);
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

TEST(DemoProgram, PrintsItsAddressAndCaThenStopsOnSigterm) {
  tunelark::test::TempDir directory;
  const std::string state = (directory.path() / "state").string();
  const char *argv[] = {TUNELARK_DEMO_PROGRAM, "--state", state.c_str(), "--catalogue", TUNELARK_DEMO_CATALOGUE,
                        nullptr};
  GPid pid = 0;
  int out = -1;
  GError *error = nullptr;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char **>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                       nullptr, &pid, nullptr, &out, nullptr, &error))
      << error->message;
  FILE *stream = fdopen(out, "r");
  char line[1024] = {};
  const bool got_line = std::fgets(line, sizeof line, stream) != nullptr;
  std::fclose(stream);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  g_spawn_close_pid(pid);
  ASSERT_TRUE(got_line);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  char address[512] = {}, ca[512] = {};
  ASSERT_EQ(2, std::sscanf(line, "tunelark-demo: %511s %511s", address, ca)) << line;
  EXPECT_TRUE(g_str_has_prefix(address, "https://localhost:")) << address;
  EXPECT_EQ(state + "/certificates/ca.pem", std::string(ca));
  EXPECT_TRUE(std::filesystem::exists(ca));
}

}  // namespace
