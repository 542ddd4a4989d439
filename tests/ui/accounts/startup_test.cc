// The first start: no stored account, the connectivity stand-in connected, and the wizard opens
// by itself once the main loop runs. Sign-in and connectivity are the real modules.
#include <dbus/dbus-glib-lowlevel.h>
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>

#include "app/network/network.h"
#include "app/signin/account_login.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/icd/system_bus.h"
#include "tests/ui/accounts/account_fixture.h"
#include "tests/ui/accounts/dialog_script.h"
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
};

TEST_F(StartupTest, WithoutAnAccountTheWizardGreetsAndCancellingSignsNobodyIn) {
  widgets_.system_bus = dbus_bus_get(DBUS_BUS_SYSTEM, nullptr);
  ASSERT_NE(widgets_.system_bus, nullptr);
  dbus_connection_set_exit_on_disconnect(widgets_.system_bus, FALSE);
  dbus_connection_setup_with_g_main(widgets_.system_bus, nullptr);
  account_screens_install();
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

  // The sign-out that stopping does is not what this test is about.
  widgets_.tunelark = nullptr;
  network_stop(widgets_.app_mutex);
  widgets_.app_mutex = nullptr;
  gtk_test::spin();
  account_set_screens(nullptr);
  dbus_connection_unref(widgets_.system_bus);
}

}  // namespace
}  // namespace tunelark::test
