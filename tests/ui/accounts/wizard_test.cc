// The account wizard under Xvfb against the shared test service: its pages, the check's
// answers and what creating an account stores.
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <ostream>
#include <regex>

#include "app/accounts/account_store.h"
#include "app/core/app_text.h"
#include "client/account.h"
#include "client/settings.h"
#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_input.h"
#include "platform/hildon/hildon_libs_text.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/fake_service.h"
#include "tests/ui/accounts/account_fixture.h"
#include "tests/ui/accounts/dialog_script.h"
#include "tests/ui/widgets/held_answer.h"
#include "ui/accounts.h"

namespace tunelark::test {

// The check's call as the wizard's worker makes it, wrapped at link time (--wrap, see
// CMakeLists.txt): a test may run something on the worker right after the call returns, before
// the worker does anything else.
std::function<void(TunelarkClient *)> after_check_call;
// Counts the calls that went through the wrapper. It is atomic because the wizard's worker raises
// it while the test's thread reads it.
std::atomic<int> check_calls{0};

// The label ties this declaration to the name under which the linker keeps the original function.
// The tail of the string encodes the parameter types (TunelarkClient *, const char * twice, char
// **, int *), so a changed signature needs both strings changed too, or the link no longer
// matches.
bool real_verify_account(TunelarkClient *client, const char *logon, const char *password, char **email, int *error) asm(
    "__real__Z30tunelark_direct_verify_accountP14TunelarkClientPKcS2_PPcPi");
// Declared apart from its definition because GCC takes an asm label on a declaration, not on a
// function's definition.
bool wrapped_verify_account(TunelarkClient *client, const char *logon, const char *password, char **email,
                            int *error) asm("__wrap__Z30tunelark_direct_verify_accountP14TunelarkClientPKcS2_PPcPi");

bool wrapped_verify_account(TunelarkClient *client, const char *logon, const char *password, char **email,
                            int *error) {
  // The result and `*error` are settled before the hook runs, so whatever the hook does on the
  // same client comes after the check's own outcome. The hook is a plain variable read on the
  // worker, so a test sets it before the wizard starts and clears it once the wizard has ended.
  const bool answered = real_verify_account(client, logon, password, email, error);
  ++check_calls;
  if (after_check_call)
    after_check_call(client);
  return answered;
}

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Step = DialogScript::Step;

// The wizard's user-name and password entries.
GtkWidget *username_entry(GtkWidget *dialog) {
  // Relies on the order in which find_all meets the entries: user name first, password second. If
  // the wizard gains an entry before these, both indexes must move; `at` throws when there are too
  // few.
  return find_all(dialog, GTK_TYPE_ENTRY).at(0);
}
GtkWidget *password_entry(GtkWidget *dialog) {
  return find_all(dialog, GTK_TYPE_ENTRY).at(1);
}
int page(GtkWidget *dialog) {
  return gtk_notebook_get_current_page(GTK_NOTEBOOK(find_all(dialog, GTK_TYPE_NOTEBOOK).at(0)));
}
std::string title(GtkWidget *dialog) {
  return gtk_label_get_text(GTK_LABEL(g_object_get_data(G_OBJECT(dialog), "titleLabel")));
}
bool sensitive(GtkWidget *dialog, const char *id) {
  // GTK_WIDGET_IS_SENSITIVE also takes the parents into account, so a button inside an insensitive
  // container counts as insensitive.
  return GTK_WIDGET_IS_SENSITIVE(find_button(dialog, id));
}
// Finish, Previous and Next, in that order.
std::vector<bool> buttons(GtkWidget *dialog) {
  return {sensitive(dialog, "plovan_acw_finish"), sensitive(dialog, "plovan_acw_previous"),
          sensitive(dialog, "plovan_acw_next")};
}
void click(GtkWidget *dialog, const char *id) {
  // Emitting the signal needs no pointer and ignores whether the button is sensitive. The handlers
  // have run by the time this returns, so a caller can look at their effect on the next line.
  g_signal_emit_by_name(find_button(dialog, id), "clicked");
}
// The password first, so that the user name's update sees the new password.
void type(GtkWidget *dialog, const char *username, const char *password) {
  gtk_entry_set_text(GTK_ENTRY(password_entry(dialog)), password);
  gtk_entry_set_text(GTK_ENTRY(username_entry(dialog)), username);
}
// The selected range of an entry, as "start-end"; "" without a selection.
std::string selection(GtkWidget *entry) {
  // Both ends count characters and the end is exclusive: "wrong" selected as a whole gives "0-5".
  gint start = 0, end = 0;
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end))
    return "";
  return std::to_string(start) + "-" + std::to_string(end);
}

// Where the wizard sits on the screen, its size, and where its Next button is: what a finger aims
// at from page to page.
struct Placement {
  // All values are in pixels. Next is held in screen coordinates, not relative to the dialog, so a
  // moved window shows up in it as well as in x and y. The defaulted comparison covers all six
  // fields.
  int x, y, width, height, next_x, next_y;
  bool operator==(const Placement &) const = default;
};
// Lets a failed comparison print readable numbers instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Placement &p) {
  return out << p.width << "x" << p.height << " at " << p.x << "," << p.y << ", Next at " << p.next_x << ","
             << p.next_y;
}
Placement placement(GtkWidget *dialog) {
  // Size and position are only final once pending layout and window events are done, so settle
  // comes before anything is measured.
  gtk_test::settle();
  gint x = 0, y = 0, next_x = 0, next_y = 0;
  gdk_window_get_origin(dialog->window, &x, &y);
  gtk_widget_translate_coordinates(find_button(dialog, "plovan_acw_next"), dialog, 0, 0, &next_x, &next_y);
  // Adds the button's offset to the window's origin: a window at 10,20 with Next at 100,50 inside
  // it gives Next at 110,70.
  return {x, y, dialog->allocation.width, dialog->allocation.height, x + next_x, y + next_y};
}

using WizardTest = AccountDialogTest;

TEST_F(WizardTest, ThreePagesToAStoredActiveAccount) {
  // The service answers the check with this address, and the account created below must carry it.
  accept_check("bob@example.org");
  StoredAccount *account = nullptr;
  {
    DialogScript script({
        [](GtkWidget *dialog) {
          EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_WELCOME);
          EXPECT_EQ(title(dialog), "Welcome to Tunelark");
          // None of the three leads on from the welcome page; the way forward is the button for a
          // normal account.
          EXPECT_EQ(buttons(dialog), (std::vector<bool>{false, false, false}));
          EXPECT_GE(hildon_im_hide_count(), 2u);
          EXPECT_EQ(hildon_gtk_entry_get_input_mode(GTK_ENTRY(username_entry(dialog))), 7);
          EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password_entry(dialog))));
          gtk_test::save_screenshot(dialog, "account_wizard_welcome.png");
          tap(find_button(dialog, "plovan_acw_normal_account"));
        },
        [](GtkWidget *dialog) {
          EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_USERINFO);
          EXPECT_EQ(title(dialog), "Account details");
          EXPECT_EQ(buttons(dialog), (std::vector<bool>{false, true, false}));
          EXPECT_TRUE(gtk_widget_is_focus(username_entry(dialog)));
          // The spaces around the name are there to be trimmed: the request, the returned account
          // and the store must all show plain "bob".
          type(dialog, "  bob  ", "secret");
          // Text in both entries enables Next, while Finish waits for the check to succeed.
          EXPECT_EQ(buttons(dialog), (std::vector<bool>{false, true, true}));
          gtk_test::settle();
          gtk_test::save_screenshot(dialog, "account_wizard_userinfo.png");
          tap(find_button(dialog, "plovan_acw_next"));
        },
        [](GtkWidget *dialog) {
          // A failed ASSERT inside a step leaves only that step, not the test, so the checks after
          // the run still execute.
          ASSERT_TRUE(wait_for_check(dialog));
          EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_FINISHED);
          EXPECT_EQ(title(dialog), "Account set up");
          EXPECT_EQ(buttons(dialog), (std::vector<bool>{true, true, false}));
          gtk_test::save_screenshot(dialog, "account_wizard_finished.png");
          tap(find_button(dialog, "plovan_acw_finish"));
        },
    });
    // Blocks until the script has ended the wizard, so the script must be alive around it. FALSE
    // opens the welcome page; the tests that pass TRUE start on the details.
    account = account_wizard_create_account(&widgets_, nullptr, FALSE);
  }
  ASSERT_NE(account, nullptr);
  EXPECT_STREQ(account->username, "bob");
  EXPECT_STREQ(account->password, "secret");
  EXPECT_STREQ(account->email, "bob@example.org");
  // The pair shows that the trimming happens before sending: the name follows the equals sign
  // directly, and nowhere does a space stand before it.
  EXPECT_THAT(service_.sent("getAccountProperties"), HasSubstr("=bob"));
  EXPECT_THAT(service_.sent("getAccountProperties"), ::testing::Not(HasSubstr(" bob")));
  // Stored, the password sealed, and made active.
  EXPECT_THAT(stored_names(), ElementsAre("bob"));
  EXPECT_THAT(raw(account->key, "password"), ::testing::StartsWith("aes256gcm:"));
  EXPECT_EQ(raw(account->key, "email"), "bob@example.org");
  EXPECT_EQ(active_key(), account->key);
  // The returned account belongs to the caller, so the test frees it.
  account_record_free(account);
}

// The service holds the check: the dialog stays live (a timer and a key are served) with the busy
// sign playing and Next insensitive. Previous or Cancel drops the check: its answer, let go
// afterwards, changes nothing.
TEST_F(WizardTest, AHeldCheckLeavesTheDialogLiveAndBackOrCancelDropsIt) {
  for (const char *leave : {"plovan_acw_previous", "plovan_acw_cancel"}) {
    SCOPED_TRACE(leave);
    HeldAnswer held;
    // The service's handler stays inside answer() until the test releases it, which keeps the
    // wizard's check pending for as long as the step needs.
    service_.service().on_operation("getAccountProperties", [&held](const HttpRequest &) {
      return held.answer(
          soap_response(response_body(kAccountUrn, "getAccountProperties", "<r><email>b@x</email></r>")));
    });
    hildon_banner_log_clear();
    StoredAccount *account = nullptr;
    {
      std::vector<Step> steps = {
          [](GtkWidget *dialog) { tap(find_button(dialog, "plovan_acw_normal_account")); },
          [&held, leave](GtkWidget *dialog) {
            type(dialog, "bob", "secret");
            click(dialog, "plovan_acw_next");
            // Holds as soon as the click returns, so a second press cannot start another check.
            EXPECT_FALSE(sensitive(dialog, "plovan_acw_next"));
            ASSERT_NE(busy_sign(dialog), nullptr);
            EXPECT_TRUE(GTK_WIDGET_VISIBLE(busy_sign(dialog)));
            // Waits until the request has reached the service; otherwise leaving could come before
            // there was a check to drop.
            ASSERT_TRUE(gtk_test::spin_until([&] { return held.entered() == 1; }));
            bool fired = false;
            // The timer runs once, as FALSE removes it. It can only fire if the main loop keeps
            // turning while the check is held.
            g_timeout_add(
                20,
                [](gpointer data) {
                  *static_cast<bool *>(data) = true;
                  return FALSE;
                },
                &fired);
            EXPECT_TRUE(gtk_test::spin_until([&] { return fired; }));
            int keys = 0;
            // The handler only counts and returns FALSE, so the key goes on to the wizard as
            // usual. It is disconnected before the step ends because it points at the local
            // `keys`.
            gulong counter =
                g_signal_connect(dialog, "key-press-event", G_CALLBACK(+[](GtkWidget *, GdkEventKey *, gpointer count) {
                                   ++*static_cast<int *>(count);
                                   return FALSE;
                                 }),
                                 &keys);
            gtk_test::key_tap(dialog, GDK_Shift_L);
            EXPECT_TRUE(gtk_test::spin_until([&] { return keys > 0; }));
            g_signal_handler_disconnect(dialog, counter);
            // The answer is still held here, so the timer and the key were served during the check
            // and not after it.
            EXPECT_TRUE(held.holding());
            gtk_test::save_screenshot(dialog, "account_wizard_checking.png");
            click(dialog, leave);
          },
      };
      // Back on the welcome page, the answer let go lands on nothing; Escape ends the wizard.
      steps.push_back([&held](GtkWidget *dialog) {
        EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_WELCOME);
        held.release();
        // The condition is never true, so this runs the main loop for the whole time limit and
        // gives the late answer every chance to do harm.
        gtk_test::spin_until([] { return false; }, 500);
        EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_WELCOME);
        EXPECT_FALSE(GTK_WIDGET_VISIBLE(busy_sign(dialog)));
        gtk_test::key_tap(dialog, GDK_Escape);
      });
      // Cancel ends the wizard itself, so no dialog would be left for the welcome page step.
      // Previous keeps it open and needs that step to end it.
      if (std::string(leave) == "plovan_acw_cancel")
        steps.pop_back();
      DialogScript script(std::move(steps));
      account = account_wizard_create_account(&widgets_, nullptr, FALSE);
    }
    // After Cancel this is the first release, so the answer arrives when the wizard is already
    // gone. Running the loop afterwards gives it time to land before the checks.
    held.release();
    gtk_test::spin_until([] { return false; }, 500);
    EXPECT_EQ(account, nullptr);
    EXPECT_TRUE(stored_names().empty());
    EXPECT_TRUE(information_banners().empty());
  }
}

// The wizard keeps one place and one size on every page, however it was opened and whatever the
// pointer did: a tap where Next was lands on Next. Opened by the editor's New from its welcome
// page, through the user's details (the pointer over an entry) and back, to the finished page;
// then by Edit, straight on the details.
TEST_F(WizardTest, EveryPageKeepsOnePlaceAndSize) {
  // Gives the editor an account before the wizard adds "bob".
  store("ann", "pw", nullptr, 1);
  accept_check();
  // Filled by `note` in script order; the first entry is the welcome page, against which the
  // others are compared.
  std::vector<std::pair<std::string, Placement>> seen;
  auto note = [&seen](const char *where, GtkWidget *dialog) {
    seen.emplace_back(where, placement(dialog));
    gtk_test::save_screenshot(nullptr, std::string("account_wizard_place_") + where + ".png");
  };
  auto point_at = [](GtkWidget *entry) {
    // Moves the pointer to the middle of the entry, so that anything which appears or shifts on
    // hovering is part of the next measurement.
    gtk_test::pointer_move(entry, entry->allocation.width / 2, entry->allocation.height / 2);
    gtk_test::settle();
  };
  AccountEditor *editor = account_editor_new(&widgets_);
  {
    // The steps follow the dialogs as they open: the editor first, then the wizard above it, then
    // the editor again after Finish and after Cancel. A step added or removed shifts the rest onto
    // the wrong dialog.
    DialogScript script({
        [](GtkWidget *dialog) { g_signal_emit_by_name(find_button(dialog, "plovan_ace_new"), "clicked"); },
        [&](GtkWidget *wizard) {
          note("welcome", wizard);
          tap(find_button(wizard, "plovan_acw_normal_account"));
        },
        [&](GtkWidget *wizard) {
          ASSERT_EQ(page(wizard), ACCOUNT_WIZARD_PAGE_USERINFO);
          point_at(username_entry(wizard));
          note("details", wizard);
          click(wizard, "plovan_acw_previous");
        },
        [&](GtkWidget *wizard) {
          ASSERT_EQ(page(wizard), ACCOUNT_WIZARD_PAGE_WELCOME);
          note("welcome_again", wizard);
          tap(find_button(wizard, "plovan_acw_normal_account"));
        },
        [&](GtkWidget *wizard) {
          type(wizard, "bob", "secret");
          click(wizard, "plovan_acw_next");
          ASSERT_TRUE(wait_for_check(wizard));
          ASSERT_EQ(page(wizard), ACCOUNT_WIZARD_PAGE_FINISHED);
          note("finished", wizard);
          click(wizard, "plovan_acw_finish");
        },
        [](GtkWidget *dialog) { g_signal_emit_by_name(find_button(dialog, "plovan_ace_edit"), "clicked"); },
        [&](GtkWidget *wizard) {
          ASSERT_EQ(page(wizard), ACCOUNT_WIZARD_PAGE_USERINFO);
          note("edit", wizard);
          point_at(password_entry(wizard));
          note("edit_typing", wizard);
          click(wizard, "plovan_acw_cancel");
        },
        [](GtkWidget *dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL); },
    });
    account_editor_run(editor, &widgets_);
  }
  account_editor_free(editor);
  // Guards the loop below: a script that stopped early would leave fewer placements, and comparing
  // those few could pass without covering every page.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto &[where, place] : seen)
    EXPECT_EQ(place, seen.front().second) << where;
}

TEST_F(WizardTest, PasswordLengthAndWhiteSpace) {
  // Exactly the longest password allowed; one more byte makes the 1001 that must be refused.
  const std::string longest(1000, 'p');
  struct Case {
    const char *name;
    std::string username;
    std::string password;
    bool next;
    bool length_banner;
  };
  // White space alone counts as empty in either entry, yet a password with spaces around other
  // characters is accepted. Only excess length shows a banner; the other refusals just keep Next
  // insensitive.
  const std::vector<Case> cases = {
      {"1000 bytes", "bob", longest, true, false},
      {"1001 bytes", "bob", longest + "p", false, true},
      {"spaces only", "bob", "   ", false, false},
      {"no user name", " ", "secret", false, false},
      {"padded password", "bob", "  pw  ", true, false},
  };
  StoredAccount *account = nullptr;
  {
    // One wizard serves all cases, one step each, so every case types over the one before it. The
    // steps refer to `cases`, which must outlive the script.
    std::vector<Step> steps;
    for (const Case &c : cases)
      steps.push_back([&c](GtkWidget *dialog) {
        SCOPED_TRACE(c.name);
        hildon_banner_log_clear();
        type(dialog, c.username.c_str(), c.password.c_str());
        gtk_test::spin();
        EXPECT_EQ(sensitive(dialog, "plovan_acw_next"), c.next);
        // The emptiness check comes first because back() on an empty list is undefined.
        bool banner = !information_banners().empty() &&
                      information_banners().back() == "Length of password should be within 1 to 1000 characters";
        EXPECT_EQ(banner, c.length_banner);
      });
    // Escape answers REJECT.
    steps.push_back([](GtkWidget *dialog) { gtk_test::key_tap(dialog, GDK_Escape); });
    DialogScript script(std::move(steps));
    account = account_wizard_create_account(&widgets_, nullptr, TRUE);
  }
  EXPECT_EQ(account, nullptr);
  EXPECT_TRUE(stored_names().empty());
  EXPECT_EQ(active_key(), "");
  // No step presses Next, so typing alone must not have contacted the service.
  EXPECT_EQ(service_.count("getAccountProperties"), 0);
}

// A client whose secure host is `url`, made from the test settings.
TunelarkClient *client_for(const TunelarkSettings &base, const std::string &url) {
  TunelarkSettings settings = base;
  settings.secure_service_url = url;
  tunelark_settings_install(settings);
  TunelarkClient *client = tunelark_init();
  // The settings are global, so the shared ones go back at once and only this client is made with
  // the other address. The caller destroys the client.
  tunelark_settings_install(base);
  return client;
}

// Runs a wizard on its details page that checks "bob" with a wrong password; `refused` looks at it
// once the check has its answer, and Cancel ends it.
void check_wrong_password(AppWidgets *widgets, const std::function<void(GtkWidget *dialog)> &refused) {
  AccountWizard *wizard = account_wizard_new(widgets);
  // Starts the wizard on the details page, though the run below is still given the welcome page;
  // the first step types straight away.
  wizard->skip_welcome = TRUE;
  {
    DialogScript script({
        [](GtkWidget *dialog) {
          type(dialog, "bob", "wrong");
          click(dialog, "plovan_acw_next");
        },
        [&refused](GtkWidget *dialog) {
          ASSERT_TRUE(wait_for_check(dialog));
          // Looks at the wizard before Cancel, while the banner, focus and selection are still
          // there to see.
          refused(dialog);
          click(dialog, "plovan_acw_cancel");
        },
    });
    EXPECT_EQ(account_wizard_run(wizard, ACCOUNT_WIZARD_PAGE_WELCOME), GTK_RESPONSE_REJECT);
  }
  account_wizard_free(wizard);
}

TEST_F(WizardTest, RefusalsSayWhetherTheNetworkOrThePasswordFailed) {
  TempDir dir;
  TestCertificates other = make_test_certificates(dir.path());
  FakeService closed;
  // The address is taken while the service still runs. Once stopped, nothing listens there, so
  // connecting is refused.
  std::string closed_url = closed.url("", "localhost");
  closed.stop();
  // This certificate comes from a set made separately from the shared service's, so a client with
  // the shared settings fails at the TLS handshake.
  FakeService foreign(other.unrelated_localhost);
  refuse_check();
  struct Case {
    const char *name;
    std::string url;  // empty: the shared test service
    std::string banner;
  };
  const Case cases[] = {
      {"wrong password", "", app_text("plovan_acw_invalid_user_or_password")},
      {"connection refused", closed_url, app_text("plovan_network_error")},
      {"TLS failure", foreign.url("", "localhost"), app_text("plovan_network_error")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    hildon_banner_log_clear();
    // Stays null when the case uses the shared service, so the destroy at the end of the case is
    // never handed the fixture's client.
    TunelarkClient *client = c.url.empty() ? nullptr : client_for(service_.settings(), c.url);
    widgets_.tunelark = client != nullptr ? client : service_.client();
    check_wrong_password(&widgets_, [&c](GtkWidget *dialog) {
      EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_USERINFO);
      EXPECT_THAT(information_banners(), ElementsAre(c.banner));
      EXPECT_TRUE(gtk_widget_is_focus(password_entry(dialog)));
      // The whole of "wrong" is selected, so typing replaces it.
      EXPECT_EQ(selection(password_entry(dialog)), "0-5");
    });
    tunelark_destroy(client);
  }
  // The last case's client has been destroyed, so the widgets must point at the fixture's again.
  widgets_.tunelark = service_.client();
}

// A sign-in on the same client lands between the check's call and anything after it on the
// worker, with the opposite outcome: the wizard still says what the check's own call met.
TEST_F(WizardTest, ARefusalIsJudgedByTheChecksOwnCallNotByASignInAfterIt) {
  // The connection is dropped without a response, which the client reports as a network failure.
  const HttpResponse dropped{.drop = true};
  const HttpResponse refused = soap_fault("SOAP-ENV:Server.NoContentFoundException", "no such member");
  struct Case {
    const char *name;
    HttpResponse check;
    HttpResponse sign_in;
    TunelarkError sign_in_error;
    std::string banner;
  };
  const Case cases[] = {
      {"network failure, then a refused sign-in", dropped, refused, TUNELARK_ERROR_INVALID_LOGON,
       app_text("plovan_network_error")},
      {"refusal, then a sign-in without network", refused, dropped, TUNELARK_ERROR_NETWORK,
       app_text("plovan_acw_invalid_user_or_password")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    hildon_banner_log_clear();
    std::atomic<bool> signing_in{false};
    // One handler serves both calls: it gives the check's answer until the hook sets the flag,
    // then the sign-in's.
    service_.service().on_operation("getAccountProperties",
                                    [&](const HttpRequest &) { return signing_in ? c.sign_in : c.check; });
    std::atomic<int> sign_in_error{-1};
    // Runs on the wizard's worker right after the check's call. The flag must be set before the
    // second request, or that request would get the check's answer again. Both values are atomic
    // because they cross threads.
    after_check_call = [&](TunelarkClient *client) {
      signing_in = true;
      sign_in_error = tunelark_direct_get_account_properties(client);
    };
    check_calls = 0;
    check_wrong_password(&widgets_,
                         [&c](GtkWidget *) { EXPECT_THAT(information_banners(), ElementsAre(c.banner)); });
    // The hook refers to this round's locals, so it must be gone before they are.
    after_check_call = nullptr;
    // The sign-in did run in between, and met the other outcome.
    EXPECT_EQ(check_calls, 1);
    // In the first case the check is dropped and the sign-in then refused: the client's latest
    // error is an invalid logon, yet the banner must still speak of the network.
    EXPECT_EQ(sign_in_error, c.sign_in_error);
  }
}

TEST_F(WizardTest, AStoredUserNameIsRefusedWhenCreating) {
  // The service accepts the check, so the refusal below can only come from the name already being
  // in the store.
  store("bob", "old", nullptr, 1);
  accept_check();
  StoredAccount *account = nullptr;
  {
    DialogScript script({
        [](GtkWidget *dialog) {
          type(dialog, "bob", "secret");
          click(dialog, "plovan_acw_next");
        },
        [](GtkWidget *dialog) {
          ASSERT_TRUE(wait_for_check(dialog));
          EXPECT_EQ(page(dialog), ACCOUNT_WIZARD_PAGE_USERINFO);
          EXPECT_THAT(information_banners(), ElementsAre(app_text("plovan_acw_duplicate_username")));
          EXPECT_TRUE(gtk_widget_is_focus(username_entry(dialog)));
          // All three characters of "bob" are selected, with the focus on the name and not on the
          // password as after a wrong password.
          EXPECT_EQ(selection(username_entry(dialog)), "0-3");
          EXPECT_FALSE(sensitive(dialog, "plovan_acw_previous")) << "skip-welcome";
          click(dialog, "plovan_acw_cancel");
        },
    });
    account = account_wizard_create_account(&widgets_, nullptr, TRUE);
  }
  EXPECT_EQ(account, nullptr);
  EXPECT_THAT(stored_names(), ElementsAre("bob"));
}

TEST_F(WizardTest, AnAccountThatCannotBeSavedIsNotOffered) {
  accept_check();
  // The check still succeeds, so what fails is the storing: without a sealed password nothing may
  // be saved, made active or returned.
  break_sealing();
  StoredAccount *account = nullptr;
  {
    DialogScript script({
        [](GtkWidget *dialog) {
          type(dialog, "bob", "secret");
          click(dialog, "plovan_acw_next");
        },
        [](GtkWidget *dialog) {
          ASSERT_TRUE(wait_for_check(dialog));
          click(dialog, "plovan_acw_finish");
        },
    });
    account = account_wizard_create_account(&widgets_, nullptr, TRUE);
  }
  gtk_test::spin();
  EXPECT_EQ(account, nullptr);
  EXPECT_THAT(information_banners(), ElementsAre("The account could not be saved"));
  EXPECT_TRUE(stored_names().empty());
  EXPECT_EQ(active_key(), "");
}

TEST_F(WizardTest, TextsInAndOut) {
  // The wizard is never run here; its entries are set and read directly.
  AccountWizard *wizard = account_wizard_new(&widgets_);
  account_wizard_set_password(wizard, "one");
  // The getter compares this string with the entry and answers whether they differ, replacing it
  // if so. It is a heap copy because the getter may replace it.
  char *password = g_strdup("one");
  EXPECT_FALSE(account_wizard_get_password(wizard, &password));
  account_wizard_set_password(wizard, "two");
  EXPECT_TRUE(account_wizard_get_password(wizard, &password));
  EXPECT_STREQ(password, "two");
  // An empty entry reads as null and not as "", so going from "two" to empty is reported as a
  // change.
  account_wizard_set_password(wizard, "");
  EXPECT_TRUE(account_wizard_get_password(wizard, &password));
  EXPECT_EQ(password, nullptr);
  char *email = nullptr;
  EXPECT_FALSE(account_wizard_get_email(wizard, &email));
  account_wizard_set_email(wizard, "a@b");
  EXPECT_TRUE(account_wizard_get_email(wizard, &email));
  EXPECT_STREQ(email, "a@b");
  char *username = g_strdup("x");
  // Here the answer is not about change: "x" becomes null and the result is still FALSE, while
  // "bob" below gives TRUE.
  EXPECT_FALSE(account_wizard_get_username(wizard, &username));
  EXPECT_EQ(username, nullptr);
  account_wizard_set_username(wizard, "bob");
  EXPECT_TRUE(account_wizard_get_username(wizard, &username));
  EXPECT_STREQ(username, "bob");
  g_free(username);
  g_free(email);
  account_wizard_free(wizard);
}

}  // namespace
}  // namespace tunelark::test

namespace tunelark::test {
namespace {

// Every message id that the dialogs name has its English text.
TEST_F(AccountDialogTest, EveryMessageIdHasItsText) {
  // The first group is the id without its quotes. The closing quote must follow directly, so only
  // complete literals in lower case, digits and underscores match.
  std::regex quoted_id("\"((plovan|ckct)_[a-z0-9_]+)\"");
  int ids = 0;
  for (const char *dir : {TUNELARK_SOURCE_DIR "/ui/accounts", TUNELARK_SOURCE_DIR "/platform/hildon"}) {
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream file(entry.path());
      std::string code((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // Counts every match, so an id named in several places is counted and checked each time. The
      // iteration covers the files directly in the two directories.
      for (std::sregex_iterator at(code.begin(), code.end(), quoted_id), end; at != end; ++at, ++ids) {
        std::string id = (*at)[1];
        // The prefix decides which table is asked. Getting the id itself back is taken to mean
        // that it has no text.
        const char *text = id.starts_with("ckct_") ? hildon_libs_text(id.c_str()) : app_text(id.c_str());
        EXPECT_STRNE(text, id.c_str()) << id << " in " << entry.path();
      }
    }
  }
  // Without this floor the test would pass with nothing checked if the pattern or the directories
  // stopped matching.
  EXPECT_GT(ids, 20);
}

}  // namespace
}  // namespace tunelark::test
