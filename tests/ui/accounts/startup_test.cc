// The first start: no stored account, the connectivity stand-in connected, and the wizard opens
// by itself once the main loop runs. Sign-in and connectivity are the real modules; the service
// is the shared test service, or the demo.
#include <dbus/dbus-glib-lowlevel.h>
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/network/network.h"
#include "app/signin/account_login.h"
#include "app/signin/stunelark_signin.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/icd/system_bus.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"
#include "tests/ui/accounts/account_fixture.h"
#include "tests/ui/accounts/dialog_script.h"
#include "tools/demo/demo_service.h"
#include "tools/demo/media.h"
#include "tools/demo/member.h"
#include "ui/accounts.h"

namespace tunelark::test {
namespace {

class StartupTest : public AccountDialogTest {
 protected:
  void SetUp() override {
    // libdbus reads the buses' addresses once, at its first connection (GConf's): the private
    // system bus must be known before.
    PrivateSystemBus::get();
    AccountDialogTest::SetUp();
  }
  // The private system bus on the main loop, and the screens the sign-in needs.
  void connect() {
    widgets_.system_bus = dbus_bus_get(DBUS_BUS_SYSTEM, nullptr);
    ASSERT_NE(widgets_.system_bus, nullptr);
    dbus_connection_set_exit_on_disconnect(widgets_.system_bus, FALSE);
    dbus_connection_setup_with_g_main(widgets_.system_bus, nullptr);
    account_screens_install();
  }
  // Stops what network_start started; the sign-out that stopping does is not what these tests
  // are about.
  void disconnect() {
    widgets_.tunelark = nullptr;
    network_stop(widgets_.app_mutex);
    widgets_.app_mutex = nullptr;
    gtk_test::spin();
    account_set_screens(nullptr);
    dbus_connection_unref(widgets_.system_bus);
  }
};

TEST_F(StartupTest, WithoutAnAccountTheWizardGreetsAndCancellingSignsNobodyIn) {
  ASSERT_NO_FATAL_FAILURE(connect());
  IcdProcess icd;

  int greeted = 0;
  {
    DialogScript script({[this, &greeted](GtkWidget *dialog) {
      ++greeted;
      auto *title = GTK_LABEL(g_object_get_data(G_OBJECT(dialog), "titleLabel"));
      EXPECT_STREQ(gtk_label_get_text(title), "Welcome to Tunelark");
      EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent_));
      gtk_test::key_tap(dialog, GDK_Escape);
    }});
    ASSERT_TRUE(network_start(&widgets_));
    EXPECT_TRUE(gtk_test::spin_until([&] { return greeted == 1 && shown_dialog() == nullptr; }));
    gtk_test::spin();
  }
  // Only the proxy watch's empty requests, which sign nobody in.
  for (const std::string &call : fake_calls_named("server_request_login"))
    EXPECT_EQ(call, "server_request_login(NULL, NULL)");
  EXPECT_TRUE(stored_names().empty());
  EXPECT_EQ(active_key(), "");
  disconnect();
}

// The first start against the demo service: the wizard's check has no machine id to send yet
// (nobody signed in before), which the demo accepts; the account is saved, made active and signs
// in.
TEST_F(StartupTest, AgainstTheDemoTheWizardSavesTheAccountWhichSignsIn) {
  TempDir state;
  // The demo makes its tones only when they are missing: four bytes each serve the check.
  std::filesystem::create_directories(state.path() / "media");
  for (const char *format : {"wma", "aac", "mp3"})
    for (int tone = 1; tone <= demo::Media::kTonesPerFormat; ++tone)
      std::ofstream(state.path() / (std::string(format) + "-" + std::to_string(tone) + "." + format)) << "tone";
  demo::Member member = demo::load_member(state.path());
  std::filesystem::create_directories(state.path() / "certificates");
  TestCertificates certificates = make_test_certificates(state.path() / "certificates");
  demo::DemoService demo(certificates.localhost, member, demo::Catalogue::load(TUNELARK_DEMO_CATALOGUE), state.path());
  TunelarkSettings settings = service_.settings();
  settings.secure_service_url = settings.catalogue_service_url = demo.base_url();
  settings.ca_file = certificates.ca.string();
  tunelark_settings_install(settings);
  TunelarkClient *client = tunelark_init();
  ASSERT_NE(client, nullptr);
  widgets_.tunelark = client;
  ASSERT_NO_FATAL_FAILURE(connect());
  IcdProcess icd;

  {
    DialogScript script({
        [](GtkWidget *dialog) { tap(find_button(dialog, "plovan_acw_normal_account")); },
        [&member](GtkWidget *dialog) {
          std::vector<GtkWidget *> entries = find_all(dialog, GTK_TYPE_ENTRY);
          gtk_entry_set_text(GTK_ENTRY(entries.at(1)), member.password.c_str());
          gtk_entry_set_text(GTK_ENTRY(entries.at(0)), member.logon.c_str());
          tap(find_button(dialog, "plovan_acw_next"));
        },
        [](GtkWidget *dialog) {
          ASSERT_TRUE(wait_for_check(dialog));
          EXPECT_TRUE(information_banners().empty());
          tap(find_button(dialog, "plovan_acw_finish"));
        },
    });
    ASSERT_TRUE(network_start(&widgets_));
    EXPECT_TRUE(gtk_test::spin_until([&] { return !stored_names().empty() && shown_dialog() == nullptr; }, 60000));
  }
  EXPECT_EQ(stored_names(), std::vector<std::string>{member.logon});
  EXPECT_NE(active_key(), "");
  EXPECT_THAT(fake_calls_named("server_request_login"), ::testing::Contains("server_request_login(demo, *)"));

  // The browse worker's part: the sign-in with the saved account.
  tunelark::app::signin_set_machine_id_source([] { return "demo-machine"; });
  std::atomic<int> signed_in{-1};
  std::thread worker([&] { signed_in = stunelark_login(&widgets_, member.logon.c_str(), member.password.c_str()); });
  EXPECT_TRUE(gtk_test::spin_until([&] { return signed_in != -1; }, 60000));
  worker.join();
  EXPECT_EQ(signed_in, TRUE);
  tunelark::app::signin_set_machine_id_source(nullptr);
  disconnect();
  tunelark_destroy(client);
  tunelark_settings_install(service_.settings());
}

}  // namespace
}  // namespace tunelark::test
