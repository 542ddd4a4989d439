// The browser call: only http(s) addresses reach the launcher, and only as they were given.

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/osso/osso_rpc.h"

namespace {

// The launcher callback takes nothing but the address, so what it records and what it returns live
// in globals that SetUp resets.
std::vector<std::string> launched;
gboolean launch_result = TRUE;

gboolean record_launch(const gchar *address) {
  // Recorded before the result is returned, so a launch reported as failed still appears in the
  // list.
  launched.emplace_back(address);
  return launch_result;
}

class BrowserCall : public ::testing::Test {
 protected:
  void SetUp() override {
    launched.clear();
    launch_result = TRUE;
    osso_browser_log_clear();
    osso_browser_set_launcher(record_launch);
  }
  // Keeps record_launch from staying installed after the test.
  void TearDown() override { osso_browser_set_launcher(nullptr); }
};

// The arguments after `retval` are pairs of type and value, ended by DBUS_TYPE_INVALID.
osso_return_t open_address(const char *address) {
  osso_rpc_t retval;
  return osso_rpc_run_with_defaults(nullptr, "osso_browser", "open_new_window", &retval, DBUS_TYPE_STRING, address,
                                    DBUS_TYPE_INVALID);
}

TEST_F(BrowserCall, OpensOnlyWebAddresses) {
  struct Case {
    const char *address;
    osso_return_t result;
  } cases[] = {
      {"http://offers.example/sivrak52", OSSO_OK},
      {"HTTPS://offers.example:8443/a?b=c#d", OSSO_OK},
      {"https://offers.example/$(touch x);`id`", OSSO_OK},  // handed on as one argument, no shell
      {"file:///etc/passwd", OSSO_INVALID},
      {"javascript:alert(1)", OSSO_INVALID},
      {"ftp://offers.example/", OSSO_INVALID},
      {"http:///no-host", OSSO_INVALID},
      {"offers.example/sivrak52", OSSO_INVALID},
      {"", OSSO_INVALID},
      {"-new-window http://x", OSSO_INVALID},
  };
  std::vector<std::string> expected;
  for (const Case &c : cases) {
    EXPECT_EQ(open_address(c.address), c.result) << c.address;
    if (c.result == OSSO_OK)
      expected.emplace_back(c.address);
  }
  // Built from the accepted cases in order, so a refused address that was launched, or an accepted
  // one that was altered, breaks the match.
  EXPECT_EQ(launched, expected);
  EXPECT_EQ(osso_browser_log(), expected);
}

TEST_F(BrowserCall, RefusesOtherCallsAndReportsAFailedLaunch) {
  osso_rpc_t retval;
  const char *address = "https://offers.example/";
  // Each of the four calls departs from a valid one: another service, another method, an integer
  // argument, and a second address.
  EXPECT_EQ(osso_rpc_run_with_defaults(nullptr, "osso_email", "open_new_window", &retval, DBUS_TYPE_STRING, address,
                                       DBUS_TYPE_INVALID),
            OSSO_INVALID);
  EXPECT_EQ(osso_rpc_run_with_defaults(nullptr, "osso_browser", "close", &retval, DBUS_TYPE_STRING, address,
                                       DBUS_TYPE_INVALID),
            OSSO_INVALID);
  EXPECT_EQ(osso_rpc_run_with_defaults(nullptr, "osso_browser", "open_new_window", &retval, DBUS_TYPE_INT32, 5,
                                       DBUS_TYPE_INVALID),
            OSSO_INVALID);
  EXPECT_EQ(osso_rpc_run_with_defaults(nullptr, "osso_browser", "open_new_window", nullptr, DBUS_TYPE_STRING, address,
                                       DBUS_TYPE_STRING, address, DBUS_TYPE_INVALID),
            OSSO_INVALID);
  // The call just above passed no `retval`, so this checks what the earlier refused calls left in
  // it.
  EXPECT_EQ(retval.type, DBUS_TYPE_INVALID);
  EXPECT_TRUE(launched.empty());

  launch_result = FALSE;
  EXPECT_EQ(open_address(address), OSSO_RPC_ERROR);
  // The launcher was tried once even though the call reports an error.
  EXPECT_EQ(launched, std::vector<std::string>{address});
}

}  // namespace
