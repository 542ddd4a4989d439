// Sign-in and sign-out against the shared test service, the notes of failed sign-ins and their
// answers, and the start-up sign-in over the account store (GConf in a HOME of its own). The
// browse list, playback, the notices and the play queue are recording fakes.

#include "app/signin/stunelark_signin.h"

#include <gconf/gconf-client.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/accounts/account_store.h"
#include "app/core/account_dir.h"
#include "app/core/app_record.h"
#include "app/network/network.h"
#include "app/network/proxy.h"
#include "app/playback/playback_glue.h"
#include "app/signin/account_login.h"
#include "app/signin/session_end.h"
#include "client/player.h"
#include "client/session.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "platform/hildon/hildon_note.h"
#include "platform/osso/osso_rpc.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"
#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/held_answer.h"

namespace tunelark::test {
namespace {

using Calls = std::vector<std::string>;
using ::testing::ElementsAre;

const char *test_machine_id() {
  return "00:11:22:33:44:55";
}
const char *no_machine_id() {
  return "";
}

const std::string kAccount =
    "<getAccountPropertiesReturn><accountType>premium</accountType><country>GB</country>"
    "<email>ann@example.org</email><userName>ann</userName></getAccountPropertiesReturn>";

gboolean no_launch(const gchar *) {
  return TRUE;
}

// The calls that sign-in and sign-out make of the modules around them, in order; the session
// end's own thread is left out.
Calls session_calls() {
  Calls picked;
  for (const std::string &call : fake_calls())
    if (!call.starts_with("server_busy") && !call.starts_with("stunelark_reset_play_counter") &&
        !call.starts_with("renderer_transport_send_reports"))
      picked.push_back(call);
  return picked;
}

StoredAccount *create_nothing(AppWidgets *) {
  fake_record("create_account");
  return nullptr;
}
void run_editor(AppWidgets *) {
  fake_record("run_editor");
}

// The session ends' thread ends with the program's tests, as the program ends it at quit: its
// OpenSSL state goes with it, before OpenSSL's own clean-up at exit.
class SessionEndThread : public ::testing::Environment {
 public:
  void TearDown() override { session_end_stop(); }
};
::testing::Environment *const session_end_thread = ::testing::AddGlobalTestEnvironment(new SessionEndThread);

class SignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_reset();
    hildon_note_log_clear();
    osso_browser_log_clear();
    osso_browser_set_launcher(no_launch);
    tunelark::app::signin_set_machine_id_source(test_machine_id);
    widgets_.tunelark = service_.client();
    widgets_.gconf = gconf_client_get_default();
    gconf_client_recursive_unset(widgets_.gconf, "/apps/extras/tunelark/accounts", GCONF_UNSET_INCLUDING_SCHEMA_NAMES,
                                 nullptr);
    gconf_client_unset(widgets_.gconf, "/apps/extras/tunelark/accounts_active", nullptr);
    widgets_.app_mutex = app_mutex_new(&widgets_);
    stunelark_set_app(&widgets_);
    AccountScreens screens{create_nothing, run_editor};
    account_set_screens(&screens);
  }
  void TearDown() override {
    // The sign-outs' session ends use the client, which goes with the fixture.
    session_end_wait();
    gtk_test::spin();
    stunelark_set_app(nullptr);
    account_set_screens(nullptr);
    osso_browser_set_launcher(nullptr);
    tunelark::app::signin_set_machine_id_source(nullptr);
    g_free(widgets_.account_key);
    g_mutex_clear(widgets_.app_mutex);
    g_free(widgets_.app_mutex);
    g_object_unref(widgets_.gconf);
  }

  void accept_sign_in() { service_.answer(kAccountUrn, "getAccountProperties", kAccount); }
  void refuse_sign_in(const char *exception) {
    service_.service().on_operation("getAccountProperties",
                                    soap_fault(std::string("SOAP-ENV:Server.") + exception, "no"));
  }

  // Signs in on a thread of its own, as the browse worker does, while the main loop runs.
  bool login_on_worker(const char *user, const char *password) {
    std::atomic<int> result{-1};
    std::thread worker([&] { result = stunelark_login(&widgets_, user, password); });
    gtk_test::spin_until([&] { return result != -1; });
    worker.join();
    return result == TRUE;
  }

  // Answers the next note with `answer`, then waits for it to be shown and the idles to run.
  void answer_note(gint answer) {
    hildon_note_push_answer(answer);
    ASSERT_TRUE(gtk_test::spin_until([] { return !fake_calls_named("applet_send_error_handled").empty(); }));
    gtk_test::spin();
  }

  AppTestService service_;
  AppWidgets widgets_;
};

TEST_F(SignIn, SuccessPutsTheServiceInTheList) {
  accept_sign_in();
  widgets_.remote_enabled = 1;
  EXPECT_TRUE(stunelark_login(&widgets_, "ann", "secret"));
  gtk_test::spin();
  EXPECT_EQ(tunelark_member(widgets_.tunelark).logon, "ann");
  EXPECT_EQ(session_calls(),
            (Calls{"stunelark_set_login_state(0)", "station_skips_create()", "notify_remote_start_server()",
                   "server_add_server_idle(plovan_tunelark_service_root, 7, TunelarkService, TunelarkOnline, udnroot, "
                   "1)"}));
  EXPECT_EQ(service_.count("getAccountProperties"), 1);

  // Signing out ends what the sign-in began, the queue saved and emptied first.
  fake_reset();
  widgets_.account_key = g_strdup("ann-1200000000");
  stunelark_logout(&widgets_);  // the test body holds the GDK lock
  gtk_test::spin();
  EXPECT_EQ(widgets_.account_key, nullptr);
  EXPECT_FALSE(tunelark_member(widgets_.tunelark).logon);
  EXPECT_EQ(session_calls(), (Calls{"playlist_save()", "playlist_clear_later()", "stunelark_set_login_state(3)",
                                    "server_post_remove_server(plovan_tunelark_service_root, TunelarkOnline, udnroot)",
                                    "station_skips_destroy()", "notify_remote_close()"}));
}

// Sign-in hands the kept proxy settings to the client first, an empty request included.
TEST_F(SignIn, ProxyReachesTheClient) {
  GConfClient *gconf = widgets_.gconf;
  gconf_client_set_bool(gconf, "/system/http_proxy/use_http_proxy", TRUE, nullptr);
  gconf_client_set_string(gconf, "/system/http_proxy/host", "proxy.example", nullptr);
  gconf_client_set_int(gconf, "/system/http_proxy/port", 3128, nullptr);
  gconf_client_set_bool(gconf, "/system/http_proxy/use_authentication", TRUE, nullptr);
  gconf_client_set_string(gconf, "/system/http_proxy/authentication_user", "ann", nullptr);
  gconf_client_set_string(gconf, "/system/http_proxy/authentication_password", "pw", nullptr);
  proxy_reload(nullptr);
  EXPECT_TRUE(stunelark_login(&widgets_, nullptr, nullptr));
  EXPECT_EQ(widgets_.tunelark->proxy.host, "proxy.example");
  EXPECT_EQ(widgets_.tunelark->proxy.port, 3128);
  EXPECT_EQ(widgets_.tunelark->proxy.user, "ann");
  EXPECT_EQ(widgets_.tunelark->proxy.password, "pw");
  gconf_client_set_bool(gconf, "/system/http_proxy/use_http_proxy", FALSE, nullptr);
  proxy_reload(nullptr);
  EXPECT_TRUE(stunelark_login(&widgets_, nullptr, nullptr));
  EXPECT_FALSE(widgets_.tunelark->proxy.host);
}

TEST_F(SignIn, NothingToTryWithoutUserOrPassword) {
  accept_sign_in();
  EXPECT_TRUE(stunelark_login(&widgets_, nullptr, nullptr));
  EXPECT_TRUE(stunelark_login(&widgets_, "ann", ""));
  gtk_test::spin();
  EXPECT_EQ(service_.count("getAccountProperties"), 0);
  EXPECT_EQ(session_calls(), Calls{});
  AppWidgets no_client;
  EXPECT_FALSE(stunelark_login(&no_client, "ann", "secret"));
}

TEST_F(SignIn, WithoutMachineIdentifierTheMemberIsTold) {
  accept_sign_in();
  tunelark::app::signin_set_machine_id_source(no_machine_id);
  EXPECT_FALSE(stunelark_login(&widgets_, "ann", "secret"));
  answer_note(5);
  EXPECT_EQ(service_.count("getAccountProperties"), 0);
  ASSERT_EQ(hildon_note_log().size(), 1u);
  EXPECT_EQ(hildon_note_log()[0].description, "plovan_tunelark_error_unknown");
}

TEST_F(SignIn, EveryErrorHasItsNote) {
  struct Case {
    int error;
    const char *message;
    std::vector<HildonNoteButton> buttons;
  } cases[] = {
      {1,
       "plovan_tunelark_error_expired",
       {{"plovan_tunelark_error_dialog_upgrade", 1}, {"plovan_tunelark_error_dialog_manage", 2}}},
      {2, "plovan_tunelark_error_no_content", {{"plovan_ok", 5}}},
      {3,
       "plovan_acw_invalid_user_or_password",
       {{"plovan_tunelark_error_dialog_tryagain", 3}, {"plovan_tunelark_error_dialog_manage", 2}}},
      {4, "plovan_tunelark_error_network", {{"plovan_tunelark_error_dialog_tryagain", 3}, {"plovan_cancel", 4}}},
      {5, "plovan_tunelark_error_upgrade", {{"plovan_ok", 5}}},
      {6, "plovan_tunelark_error_unknown", {{"plovan_ok", 5}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    fake_reset();
    hildon_note_log_clear();
    stunelark_post_error(c.error);
    answer_note(c.buttons.back().response == 2 ? 4 : c.buttons.back().response);
    ASSERT_EQ(hildon_note_log().size(), 1u);
    EXPECT_EQ(hildon_note_log()[0].description, c.message);
    EXPECT_EQ(hildon_note_log()[0].buttons, c.buttons);
    EXPECT_EQ(fake_calls_named("notify_error_all"), Calls{"notify_error_all(" + std::string(c.message) + ", 1)"});
    // Only an expired account stops playback first.
    EXPECT_EQ(fake_calls_named("stunelark_stop").size(), c.error == 1 ? 1u : 0u);
  }
}

TEST_F(SignIn, AnswersOfTheNotes) {
  TunelarkSettings settings = service_.settings();
  settings.offer_page_url = "https://offers.example/device";
  tunelark_settings_install(settings);

  // Upgrade: the offer page, then the editor.
  stunelark_post_error(1);
  answer_note(1);
  EXPECT_EQ(osso_browser_log(), std::vector<std::string>{"https://offers.example/device/sivrak52"});
  EXPECT_EQ(fake_calls_named("run_editor").size(), 1u);

  // Manage: the editor alone; try again: the start-up sign-in (here: no account, the wizard).
  fake_reset();
  osso_browser_log_clear();
  stunelark_post_error(3);
  answer_note(2);
  EXPECT_EQ(fake_calls_named("run_editor").size(), 1u);
  fake_reset();
  stunelark_post_error(4);
  answer_note(3);
  EXPECT_EQ(fake_calls_named("create_account").size(), 1u);
  EXPECT_EQ(fake_calls_named("run_editor").size(), 0u);
  EXPECT_TRUE(osso_browser_log().empty());

  // An offer address that is no web address is not opened.
  settings.offer_page_url = "file:///etc";
  tunelark_settings_install(settings);
  stunelark_post_error(1);
  answer_note(1);
  EXPECT_TRUE(osso_browser_log().empty());
}

// A failed sign-in never saves: after a disconnection saved and emptied the queue, a failing
// reconnection must not write the empty queue over it; nor may another account's failure
// after the first signed out.
TEST_F(SignIn, FailedSignInNeverSavesTheQueue) {
  accept_sign_in();
  ASSERT_TRUE(login_on_worker("ann", "secret"));
  widgets_.account_key = g_strdup("ann-1200000000");
  stunelark_logout(&widgets_);  // the network went
  EXPECT_EQ(fake_calls_named("playlist_save").size(), 1u);

  fake_reset();
  refuse_sign_in("MemberAccountExpirationException");
  hildon_note_push_answer(5);
  hildon_note_push_answer(5);
  EXPECT_FALSE(login_on_worker("ann", "secret"));
  EXPECT_FALSE(login_on_worker("bob", "other"));
  ASSERT_TRUE(gtk_test::spin_until([] { return fake_calls_named("applet_send_error_handled").size() >= 2; }));
  EXPECT_EQ(fake_calls_named("playlist_save"), Calls{});
  EXPECT_EQ(fake_calls_named("playlist_clear_later"), Calls{});
  EXPECT_FALSE(tunelark_member(widgets_.tunelark).logon);
  // A sign-out after them has no sign-in to end either.
  stunelark_logout(&widgets_);
  EXPECT_EQ(fake_calls_named("playlist_save"), Calls{});
}

// A sign-in again while one is in force that fails ends the one in force with its queue saved.
TEST_F(SignIn, FailureWhileSignedInKeepsTheQueueInForce) {
  accept_sign_in();
  ASSERT_TRUE(login_on_worker("ann", "secret"));
  fake_reset();
  refuse_sign_in("MemberAccountExpirationException");
  hildon_note_push_answer(4);
  EXPECT_FALSE(login_on_worker("ann", "secret"));
  EXPECT_THAT(fake_calls_named("playlist_save"), ElementsAre("playlist_save()"));
  EXPECT_THAT(fake_calls_named("playlist_clear_later"), ElementsAre("playlist_clear_later()"));
  ASSERT_TRUE(gtk_test::spin_until([] { return !fake_calls_named("applet_send_error_handled").empty(); }));
}

// The service holds the session's end: signing out returns without it, and a sign-in after it
// asks the service only once the end is over, so that the old session never outlives the new one.
TEST_F(SignIn, SignOutNeverWaitsForTheSessionEndAndTheNextSignInDoes) {
  HeldAnswer held;
  service_.service().on_operation("endPlaybackSession", [&held](const HttpRequest &) {
    return held.answer(soap_response(response_body(kPlaybackUrn, "endPlaybackSession", "<r>true</r>")));
  });
  service_.answer(kPlaybackUrn, "startPlaybackSession", "<r>sess-1</r>");
  accept_sign_in();
  ASSERT_TRUE(login_on_worker("ann", "secret"));
  // A session of the member's, as a play leaves it.
  TunelarkClient *client = widgets_.tunelark;
  TunelarkPlaybackSession *session = tunelark_playback_session_new(client->player->soap, client->developerKey.c_str(),
                                                                   client->cobrandId.c_str(), "ann", "secret");
  ASSERT_TRUE(tunelark_playback_session_start(session));
  {
    std::lock_guard lock(client->player->play_mutex);
    client->player->session = session;
  }

  stunelark_logout(&widgets_);
  EXPECT_FALSE(tunelark_member(client).logon);
  ASSERT_TRUE(gtk_test::spin_until([&] { return held.entered() == 1; }));
  EXPECT_TRUE(held.holding());

  const int asked = service_.count("getAccountProperties");
  std::atomic<int> result{-1};
  std::thread worker([&] { result = stunelark_login(&widgets_, "bob", "other"); });
  gtk_test::spin_until([] { return false; }, 500);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(service_.count("getAccountProperties"), asked);
  held.release();
  EXPECT_TRUE(gtk_test::spin_until([&] { return result != -1; }));
  worker.join();
  EXPECT_EQ(result, TRUE);
  EXPECT_EQ(service_.count("getAccountProperties"), asked + 1);
  EXPECT_EQ(tunelark_member(client).logon, "bob");
}

class StartupSignIn : public SignIn {
 protected:
  std::string store(const char *user, const char *password, const char *key) {
    StoredAccount account{g_strdup(user), g_strdup(password), g_strdup(key), nullptr};
    EXPECT_TRUE(account_store_save(widgets_.gconf, &account));
    g_free(account.username);
    g_free(account.password);
    g_free(account.key);
    g_free(account.email);
    return account_directory(key);
  }
  std::string active() {
    gchar *key = account_store_get_active(widgets_.gconf);
    std::string text = key != nullptr ? key : "";
    g_free(key);
    return text;
  }
};

TEST_F(StartupSignIn, ActiveAccountFirst) {
  store("ann", "a-pass", "ann-1");
  store("bob", "b-pass", "bob-2");
  account_store_set_active(widgets_.gconf, "bob-2");
  account_login_at_startup(&widgets_);
  EXPECT_EQ(fake_calls_named("server_request_login"), Calls{"server_request_login(bob, *)"});
}

TEST_F(StartupSignIn, ElseTheFirstThatLoadsWhichBecomesActive) {
  std::string broken = store("carl", "c-pass", "carl-0");
  gconf_client_unset(widgets_.gconf, (broken + "/password").c_str(), nullptr);
  store("ann", "a-pass", "ann-1");
  account_store_set_active(widgets_.gconf, "gone-9");
  account_login_at_startup(&widgets_);
  EXPECT_EQ(fake_calls_named("server_request_login"), Calls{"server_request_login(ann, *)"});
  // Its own queue is the one restored.
  EXPECT_EQ(active(), "ann-1");
}

TEST_F(StartupSignIn, ElseTheWizard) {
  account_login_at_startup(&widgets_);
  EXPECT_EQ(fake_calls_named("server_request_login"), Calls{});
  EXPECT_EQ(fake_calls_named("create_account").size(), 1u);
  // Without screens it only says so.
  account_set_screens(nullptr);
  account_login_at_startup(&widgets_);
  EXPECT_EQ(fake_calls_named("create_account").size(), 1u);
}

}  // namespace
}  // namespace tunelark::test
