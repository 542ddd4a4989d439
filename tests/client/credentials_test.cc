// Deciphering the stored credentials, including settings that are not usable.
#include <gtest/gtest.h>

#include <string>

#include "client/credentials.h"
#include "tests/client/demo_credentials.h"

namespace {

TEST(ClientCredentials, DemoValuesDecipher) {
  std::string error;
  EXPECT_EQ(tunelark_decipher_stored_credential(kDemoCipherKey, kDemoDeveloperKey, 16, error), "tunelark-demo-k1");
  EXPECT_EQ(tunelark_decipher_stored_credential(kDemoCipherKey, kDemoCobrandId, 5, error), "td001");
}

TEST(ClientCredentials, UnusableSettingsAreRefusedWithoutQuotingThem) {
  struct Case {
    const char *key;
    const char *text;
    size_t length;
  };
  const Case cases[] = {
      {kDemoCipherKey, "", 16},                             // missing
      {kDemoCipherKey, kDemoCobrandId, 16},                 // too short for the length
      {kDemoCipherKey, "TWFuTWFu", 5},                      // 6 bytes: not whole blocks
      {kDemoCipherKey, "YcoLSn7H3HhR12Oq*7QlJQ==", 16},     // not base64
      {kDemoCipherKey, "YcoLSn7H3HhR12Oqt7QlJQ", 16},       // not a multiple of four
      {"", kDemoDeveloperKey, 16},                          // no key
      {"84v/KPrAFAcWH1nt1wpzzTXP", kDemoDeveloperKey, 16},  // 18-byte key
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(tunelark_decipher_stored_credential(c.key, c.text, c.length, error));
    EXPECT_FALSE(error.empty());
    if (*c.text) {
      EXPECT_EQ(error.find(c.text), std::string::npos);
    }
  }
}

TEST(ClientCredentials, WrongKeyGivingShortTextIsRefused) {
  // Eight zero bytes enciphered with the demo key: they decipher to a text with NUL bytes.
  std::string error;
  EXPECT_FALSE(tunelark_decipher_stored_credential(kDemoCipherKey, kDemoZeroBlock, 5, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
