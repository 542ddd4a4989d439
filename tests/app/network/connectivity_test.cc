// Connectivity against the daemon stand-in on a private system bus: what each state does (the
// client's kept connections dropped at each change among it), and that only the daemon's own
// signals count. Sign-in, sign-out, the browse list and the renderer
// are recording fakes.

#include <dbus/dbus-glib-lowlevel.h>
#include <gconf/gconf-client.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdsoap2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "app/network/network.h"
#include "app/network/proxy.h"
#include "app/network/service_root.h"
#include "client/tunelark.h"
#include "platform/icd/icd_dbus.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/icd/system_bus.h"
#include "tests/ui/harness/gtk_harness.h"

namespace tunelark::test {
namespace {

using Calls = std::vector<std::string>;

// The calls of interest here, in order.
Calls network_calls() {
  Calls picked;
  for (const std::string &call : fake_calls())
    if (call.starts_with("server_busy") || call.starts_with("renderer_request") ||
        call.starts_with("account_login_at_startup") || call.starts_with("stunelark_logout") ||
        call.starts_with("server_add_server") || call.starts_with("server_post_remove_server"))
      picked.push_back(call);
  return picked;
}

bool spin_until_calls(size_t count) {
  return gtk_test::spin_until([&] { return network_calls().size() >= count; }, 5000);
}

class Connectivity : public ::testing::Test {
 protected:
  void SetUp() override {
    PrivateSystemBus::get();
    fake_reset();
    widgets_.system_bus = dbus_bus_get(DBUS_BUS_SYSTEM, nullptr);
    ASSERT_NE(widgets_.system_bus, nullptr);
    dbus_connection_set_exit_on_disconnect(widgets_.system_bus, FALSE);
    dbus_connection_setup_with_g_main(widgets_.system_bus, nullptr);
    // Sign-out needs a client to sign out of; the sign-out itself is the fake's. A change of
    // connectivity ends the calls on the client's connections and closes the kept ones.
    client_.pool = std::make_unique<TunelarkConnectionPool>();
    widgets_.tunelark = &client_;
  }
  void TearDown() override {
    widgets_.tunelark = nullptr;
    network_stop(widgets_.app_mutex);
    gtk_test::spin();
    dbus_connection_unref(widgets_.system_bus);
  }

  // Whether the client's connections were dropped since the last look.
  bool connections_dropped() {
    const uint64_t changes = client_.pool->connectivity_changes();
    const bool dropped = changes != seen_changes_;
    seen_changes_ = changes;
    return dropped;
  }

  AppWidgets widgets_;
  TunelarkClient client_;
  uint64_t seen_changes_ = 0;
};

TEST_F(Connectivity, ConnectedAtStartSignsInOnceTheLoopIsIdle) {
  IcdProcess icd;
  ASSERT_TRUE(network_start(&widgets_));
  EXPECT_NE(widgets_.app_mutex, nullptr);
  EXPECT_EQ(network_calls(), Calls{});  // not before the loop runs
  ASSERT_TRUE(spin_until_calls(1));
  gtk_test::spin();
  EXPECT_EQ(network_calls(), Calls{"account_login_at_startup()"});
  EXPECT_EQ(icd.state(), ICD_STATE_CONNECTED);
}

TEST_F(Connectivity, WithoutNetworkAsksForOneAndSignsInWhenItComes) {
  IcdProcess icd({.connected = false});
  ASSERT_TRUE(network_start(&widgets_));
  ASSERT_TRUE(spin_until_calls(3));
  gtk_test::spin();
  EXPECT_EQ(network_calls(), (Calls{"server_busy(1)", "server_busy(0)", "account_login_at_startup()"}));
  EXPECT_EQ(icd.state(), ICD_STATE_CONNECTED);
}

TEST_F(Connectivity, LosingTheNetworkStopsAndSignsOut) {
  IcdProcess icd;
  ASSERT_TRUE(network_start(&widgets_));
  ASSERT_TRUE(spin_until_calls(1));
  fake_reset();
  EXPECT_FALSE(connections_dropped());
  icd.down();
  ASSERT_TRUE(spin_until_calls(5));
  EXPECT_TRUE(connections_dropped());
  gtk_test::spin();
  // IDLE may come in before the sign-out idle runs.
  Calls calls = network_calls();
  EXPECT_THAT(calls, ::testing::UnorderedElementsAre("renderer_request_clear_view()", "renderer_request_stop()",
                                                     "server_busy(0)", "stunelark_logout()", "server_busy(0)"));
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3),
            (Calls{"renderer_request_clear_view()", "renderer_request_stop()", "server_busy(0)"}));
  // Back up: signed in again, on new connections.
  fake_reset();
  icd.up();
  ASSERT_TRUE(spin_until_calls(3));
  gtk_test::spin();
  EXPECT_TRUE(connections_dropped());
  EXPECT_EQ(network_calls(), (Calls{"server_busy(1)", "server_busy(0)", "account_login_at_startup()"}));
}

TEST_F(Connectivity, OnlyTheDaemonsOwnSignalsCount) {
  IcdProcess icd;
  ASSERT_TRUE(network_start(&widgets_));
  ASSERT_TRUE(spin_until_calls(1));
  fake_reset();

  // Someone else on the bus sends a status with the daemon's interface.
  DBusConnection *other = PrivateSystemBus::get().connect();
  DBusMessage *forged = dbus_message_new_signal(ICD_DBUS_PATH, ICD_DBUS_INTERFACE, ICD_STATUS_CHANGED_SIG);
  const char *iap = "x", *type = "WLAN_INFRA", *state = ICD_STATE_DISCONNECTING;
  dbus_message_append_args(forged, DBUS_TYPE_STRING, &iap, DBUS_TYPE_STRING, &type, DBUS_TYPE_STRING, &state,
                           DBUS_TYPE_INVALID);
  dbus_connection_send(other, forged, nullptr);
  dbus_connection_flush(other);
  dbus_message_unref(forged);
  close_connection(other);
  // A state nobody knows changes nothing either.
  icd.emit("ROAMING");
  gtk_test::spin_until([] { return false; }, 300);
  EXPECT_EQ(network_calls(), Calls{});

  // A daemon that comes back under a new connection is followed.
  icd.stop();
  IcdProcess again({.connected = false});
  again.up();
  ASSERT_TRUE(spin_until_calls(3));
  gtk_test::spin();
  EXPECT_EQ(network_calls(), (Calls{"server_busy(1)", "server_busy(0)", "account_login_at_startup()"}));
}

TEST_F(Connectivity, WithoutDaemonNothingIsAnswered) {
  EXPECT_FALSE(icd_get_ipinfo(&widgets_));
  EXPECT_TRUE(icd_activate(&widgets_));
  AppWidgets no_bus;
  EXPECT_FALSE(icd_get_ipinfo(&no_bus));
  EXPECT_FALSE(icd_activate(&no_bus));
  EXPECT_FALSE(network_start(nullptr));
}

TEST_F(Connectivity, ServicePresenceChangesTheBrowseList) {
  widgets_.app_mutex = app_mutex_new(&widgets_);
  service_presence_changed("OtherServer", 0);
  service_presence_changed("OtherServer", 3);
  gtk_test::spin();
  EXPECT_EQ(network_calls(), (Calls{"server_busy(1)", "server_busy(0)", "server_busy(1)", "server_busy(0)"}));

  fake_reset();
  service_presence_changed("TunelarkOnline", 0);
  service_presence_changed("TunelarkOnline", 3);
  gtk_test::spin();
  EXPECT_EQ(
      network_calls(),
      (Calls{"server_busy(1)", "server_busy(0)", "server_busy(1)",
             "server_post_remove_server(plovan_tunelark_service_root, TunelarkOnline, udnroot)", "server_busy(0)",
             "server_add_server_idle(plovan_tunelark_service_root, 7, TunelarkService, TunelarkOnline, udnroot, 1)"}));
}

// The proxy keys are read on the main thread and handed to the client on the browse worker (an
// empty sign-in request), again at every change.
TEST_F(Connectivity, ProxyChangesGoToTheWorker) {
  GConfClient *gconf = gconf_client_get_default();
  gconf_client_set_bool(gconf, "/system/http_proxy/use_http_proxy", TRUE, nullptr);
  gconf_client_set_string(gconf, "/system/http_proxy/host", "proxy.example", nullptr);
  gconf_client_set_int(gconf, "/system/http_proxy/port", 8080, nullptr);
  proxy_watch(&widgets_);
  EXPECT_EQ(proxy_settings().host, "proxy.example");
  EXPECT_EQ(proxy_settings().port, 8080);
  EXPECT_EQ(fake_calls_named("server_request_login"), Calls{"server_request_login(NULL, NULL)"});

  gconf_client_set_bool(gconf, "/system/http_proxy/use_authentication", TRUE, nullptr);
  gconf_client_set_string(gconf, "/system/http_proxy/authentication_user", "ann", nullptr);
  ASSERT_TRUE(gtk_test::spin_until([] { return proxy_settings().user == "ann"; }));
  gtk_test::spin();
  EXPECT_GE(fake_calls_named("server_request_login").size(), 2u);

  // Off: no proxy, whatever else the keys hold.
  gconf_client_set_bool(gconf, "/system/http_proxy/use_http_proxy", FALSE, nullptr);
  ASSERT_TRUE(gtk_test::spin_until([] { return proxy_settings().host.empty(); }));
  EXPECT_EQ(proxy_settings().user, "");
  proxy_unwatch();
  gconf_client_recursive_unset(gconf, "/system/http_proxy", GConfUnsetFlags(0), nullptr);  // as it was
  g_object_unref(gconf);
}

}  // namespace
}  // namespace tunelark::test
