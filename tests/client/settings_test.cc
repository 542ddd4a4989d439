// The settings: the installed schema's defaults, reading GConf, and values installed by tests.
#include <gconf/gconf-client.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "client/credentials.h"
#include "client/settings.h"

namespace {

// The defaults of the schema file, by key relative to the program's directory.
std::map<std::string, std::string> schema_defaults() {
  const char *top = std::getenv("TUNELARK_SOURCE_DIR");
  // EXPECT is used because the fatal ASSERT macros need a function returning void. After a failure
  // the code goes on with "." as the directory, and with an empty text if the file can't be read,
  // so the result is an empty map rather than a crash.
  EXPECT_NE(top, nullptr) << "run under scripts/test";
  std::string path = std::string(top ? top : ".") + "/data/tunelark.schemas";
  gchar *text = nullptr;
  EXPECT_TRUE(g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) << path;
  std::map<std::string, std::string> defaults;
  const std::string prefix = std::string("<applyto>") + kTunelarkGConfDir + "/";
  std::string all = text ? text : "";
  g_free(text);
  // Walks the text as plain strings, not as XML. For an applyto of the program's directory plus
  // "/service/secure_url", the key is what lies between the prefix and the next '<',
  // "service/secure_url". Entities such as &amp; would stay as written.
  for (size_t at = all.find(prefix); at != std::string::npos; at = all.find(prefix, at + 1)) {
    size_t key_start = at + prefix.size();
    std::string key = all.substr(key_start, all.find('<', key_start) - key_start);
    // The 9 is the length of "<default>". The search starts at the applyto, so each schema must
    // have its default after its applyto, or the next schema's default would be taken.
    size_t value_start = all.find("<default>", at) + 9;
    defaults[key] = all.substr(value_start, all.find("</default>", value_start) - value_start);
  }
  return defaults;
}

TEST(ClientSettings, SchemaCarriesEveryKeyAndUsableCredentials) {
  std::map<std::string, std::string> defaults = schema_defaults();
  size_t asked = 0;
  // The lookup given here answers from the schema's map in place of GConf, so the settings are
  // built without touching the user's configuration.
  TunelarkSettings settings = tunelark_settings_from([&](const char *key) -> std::optional<std::string> {
    ++asked;
    EXPECT_TRUE(defaults.count(key)) << key << " has no schema";
    // Returning here also keeps operator[] below from adding an empty entry, which would raise
    // defaults.size() and upset the count compared afterwards.
    if (!defaults.count(key))
      return std::nullopt;
    return defaults[key];
  });
  // Every key asked for is checked against the schemas above; equal counts then show the reverse,
  // that no schema is left unread, as long as no key is asked for twice.
  EXPECT_EQ(asked, defaults.size());
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(settings.secure_service_url.rfind("https://", 0), 0u);
  EXPECT_EQ(settings.catalogue_service_url.rfind("http://", 0), 0u);
  EXPECT_TRUE(settings.ca_file.empty());
  std::string error;
  // A failed decipherment becomes an empty string, whose size 0 fails the check. Only the lengths,
  // 16 here and 5 below, are tested, not the contents.
  EXPECT_EQ(
      tunelark_decipher_stored_credential(settings.cipher_key, settings.developer_key, 16, error).value_or("").size(),
      16u);
  EXPECT_EQ(tunelark_decipher_stored_credential(settings.cipher_key, settings.cobrand_id, 5, error).value_or("").size(),
            5u);
  EXPECT_EQ(tunelark_settings_fetch_ahead(settings), kTunelarkDefaultFetchAhead);
  EXPECT_EQ(tunelark_settings_kept_idle_limit(settings), kTunelarkKeptConnectionIdleLimit);
}

// The ranges fetched at once: 1 to 8 as set, anything else the default.
TEST(ClientSettings, FetchAheadTable) {
  // Values out of range are not clamped to the nearest bound: "0" gives 8, not 1. "12" must not
  // pass as its first digit, and " 2" shows that leading space is refused.
  const std::pair<const char *, int> cases[] = {
      {"1", 1}, {"8", 8}, {"3", 3}, {"", 8}, {"0", 8}, {"9", 8}, {"12", 8}, {"-1", 8}, {"two", 8}, {" 2", 8},
  };
  for (const auto &[text, expected] : cases) {
    TunelarkSettings settings;
    settings.playback_fetch_ahead = text;
    EXPECT_EQ(tunelark_settings_fetch_ahead(settings), expected) << '"' << text << '"';
  }
}

// How long a connection is kept unused: 1 to 30 s as set, anything else 30 s; never longer.
TEST(ClientSettings, KeptIdleLimitTable) {
  // A leading zero is accepted, so "05" is 5, but a unit as in "2s" makes the whole text invalid.
  const std::pair<const char *, int> cases[] = {
      {"1", 1}, {"30", 30}, {"05", 5}, {"", 30}, {"0", 30}, {"31", 30}, {"300", 30}, {"-1", 30}, {"2s", 30}, {" 2", 30},
  };
  for (const auto &[text, expected] : cases) {
    TunelarkSettings settings;
    settings.kept_idle_seconds = text;
    EXPECT_EQ(tunelark_settings_kept_idle_limit(settings).count(), expected) << '"' << text << '"';
  }
}

TEST(ClientSettings, ReadsGConf) {
  GConfClient *client = gconf_client_get_default();
  ASSERT_NE(client, nullptr);
  const char *url = "/apps/extras/tunelark/service/secure_url";
  const char *ca = "/apps/extras/tunelark/service/ca_file";
  ASSERT_TRUE(gconf_client_set_string(client, url, "https://127.0.0.1:4443", nullptr));
  ASSERT_TRUE(gconf_client_set_string(client, ca, "/tmp/ca.pem", nullptr));
  TunelarkSettings settings = tunelark_settings_read_gconf();
  EXPECT_EQ(settings.secure_service_url, "https://127.0.0.1:4443");
  EXPECT_EQ(settings.ca_file, "/tmp/ca.pem");
  // The values were written to the real configuration database, so they are unset for later tests
  // and runs.
  gconf_client_unset(client, url, nullptr);
  gconf_client_unset(client, ca, nullptr);
  gconf_client_suggest_sync(client, nullptr);
  g_object_unref(client);
}

// Start-up reads one key before the rest: from GConf while nothing is installed, without
// installing anything; the installed values once there are some.
TEST(ClientSettings, OneSettingComesFromTheInstalledValuesOrElseFromItsKeyAlone) {
  GConfClient *client = gconf_client_get_default();
  ASSERT_NE(client, nullptr);
  const char *key = "/apps/extras/tunelark/device/version_file";
  const char *url = "/apps/extras/tunelark/service/secure_url";
  ASSERT_TRUE(gconf_client_set_string(client, key, "/tmp/version", nullptr));
  ASSERT_TRUE(gconf_client_set_string(client, url, "https://127.0.0.1:4443", nullptr));
  // Drops anything installed earlier in the process, which would otherwise answer in place of
  // GConf.
  tunelark_settings_reset();
  EXPECT_EQ(tunelark_setting(&TunelarkSettings::version_file), "/tmp/version");
  EXPECT_EQ(tunelark_setting(&TunelarkSettings::device_interface), "");  // unset
  // Nothing was installed by that: the full read still happens, and sees a later change.
  ASSERT_TRUE(gconf_client_set_string(client, url, "https://127.0.0.1:5443", nullptr));
  // Had either single read above installed the settings, this would still give port 4443.
  EXPECT_EQ(tunelark_settings()->secure_service_url, "https://127.0.0.1:5443");
  TunelarkSettings mine;
  mine.version_file = "/tmp/installed";
  tunelark_settings_install(mine);
  EXPECT_EQ(tunelark_setting(&TunelarkSettings::version_file), "/tmp/installed");
  tunelark_settings_reset();
  gconf_client_unset(client, key, nullptr);
  gconf_client_unset(client, url, nullptr);
  gconf_client_suggest_sync(client, nullptr);
  g_object_unref(client);
}

TEST(ClientSettings, InstalledValuesAreTheProcesssValues) {
  TunelarkSettings mine;
  mine.catalogue_service_url = "http://127.0.0.1:8080";
  tunelark_settings_install(mine);
  // Holding this pointer across the second install shows that installing replaces the shared
  // object instead of writing into it.
  std::shared_ptr<const TunelarkSettings> first = tunelark_settings();
  EXPECT_EQ(first->catalogue_service_url, "http://127.0.0.1:8080");
  mine.catalogue_service_url = "http://127.0.0.1:9090";
  tunelark_settings_install(mine);
  EXPECT_EQ(tunelark_settings()->catalogue_service_url, "http://127.0.0.1:9090");
  EXPECT_EQ(first->catalogue_service_url, "http://127.0.0.1:8080");  // still valid
  // Installed values last for the whole process, so they are dropped before another test runs.
  tunelark_settings_reset();
}

}  // namespace
