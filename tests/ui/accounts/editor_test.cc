// The account editor under Xvfb: rows and labels, New, Edit and Delete, and what closing signs
// in. Sign-out and the browse worker's sign-in are recording fakes.
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>

#include <algorithm>

#include "app/accounts/account_store.h"
#include "app/core/app_text.h"
#include "platform/hildon/hildon_banner.h"
#include "tests/support/app/fake_calls.h"
#include "tests/ui/accounts/account_fixture.h"
#include "tests/ui/accounts/dialog_script.h"
#include "ui/accounts.h"

namespace tunelark::test {
namespace {

using ::testing::ElementsAre;
using Calls = std::vector<std::string>;

std::vector<GtkWidget *> rows(GtkWidget *dialog) {
  return find_all(dialog, GTK_TYPE_RADIO_BUTTON);
}
std::string label(GtkWidget *radio) {
  return gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(radio))));
}
// The row whose label begins with `name` (GConf lists in an order of its own).
GtkWidget *row(GtkWidget *dialog, const std::string &name) {
  for (GtkWidget *radio : rows(dialog))
    if (label(radio).starts_with(name))
      return radio;
  ADD_FAILURE() << "no row " << name;
  return rows(dialog).at(0);
}
std::vector<std::string> labels(GtkWidget *dialog) {
  std::vector<std::string> texts;
  for (GtkWidget *radio : rows(dialog))
    texts.push_back(label(radio));
  std::sort(texts.begin(), texts.end());
  return texts;
}
bool active(GtkWidget *radio) {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio));
}
bool sensitive(GtkWidget *dialog, const char *id) {
  return GTK_WIDGET_IS_SENSITIVE(find_button(dialog, id));
}
// Taps a button of the dialog; the editor acts on its answer once the step is over.
void click(GtkWidget *dialog, const char *id) {
  g_signal_emit_by_name(find_button(dialog, id), "clicked");
}
void close(GtkWidget *dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
}
// What closing or deleting asked of sign-in and sign-out.
Calls sign_calls() {
  Calls picked;
  for (const std::string &call : fake_calls())
    if (call.starts_with("stunelark_logout") || call.starts_with("server_request_login"))
      picked.push_back(call);
  return picked;
}

class EditorTest : public AccountDialogTest {
 protected:
  // Runs a new editor through `steps` and frees it; returns the closing response.
  gint run(std::vector<DialogScript::Step> steps) {
    AccountEditor *editor = account_editor_new(&widgets_);
    gint response = GTK_RESPONSE_NONE;
    {
      DialogScript script(std::move(steps));
      response = account_editor_run(editor, &widgets_);
    }
    account_editor_free(editor);
    gtk_test::spin();
    return response;
  }
};

TEST_F(EditorTest, RowsFromNoneToFive) {
  // A multi-byte e-mail long enough to be cut inside a character ("é" is two bytes at 48 and 49).
  const std::string long_email = "bob." + std::string(39, 'x') + "\xC3\xA9@example.org";
  const std::string cut = "bob [bob." + std::string(39, 'x');
  const char *names[] = {"ann", "bob", "cat", "dan", "eve"};
  std::vector<std::string> expected;
  for (int count = 0; count <= 5; ++count) {
    SCOPED_TRACE(count);
    if (count > 0) {
      const char *email = count == 1 ? "ann@example.org" : count == 2 ? long_email.c_str() : nullptr;
      store(names[count - 1], "pw", email, count);
      expected.push_back(count == 1 ? "ann [ann@example.org]" : count == 2 ? cut : names[count - 1]);
      std::sort(expected.begin(), expected.end());
    }
    gint response = run({[&, count](GtkWidget *dialog) {
      EXPECT_EQ(labels(dialog), expected);
      EXPECT_EQ(sensitive(dialog, "plovan_ace_new"), count < 5);
      EXPECT_EQ(sensitive(dialog, "plovan_ace_edit"), count > 0);
      EXPECT_EQ(sensitive(dialog, "plovan_ace_delete"), count > 0);
      if (count == 5) {
        gtk_test::save_screenshot(dialog, "account_editor_five.png");
        // Tapping the insensitive New says why.
        hildon_banner_log_clear();
        tap(find_button(dialog, "plovan_ace_new"));
        gtk_test::spin();
        EXPECT_THAT(information_banners(), ElementsAre(app_text("plovan_ace_max_account_reached")));
      }
      gtk_test::key_tap(dialog, GDK_Escape);
    }});
    EXPECT_EQ(response, GTK_RESPONSE_CANCEL);
  }
}

TEST_F(EditorTest, ClosingSignsInOnlyAnotherAccount) {
  std::string ann = store("ann", "pw-a", nullptr, 1);
  std::string bob = store("bob", "pw-b", nullptr, 2);
  account_store_set_active(widgets_.gconf, bob.c_str());

  // The active account is the chosen row; closing changes nothing.
  run({[](GtkWidget *dialog) {
    EXPECT_TRUE(active(row(dialog, "bob")));
    EXPECT_TRUE(gtk_widget_is_focus(row(dialog, "bob")));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  }});
  EXPECT_EQ(sign_calls(), Calls{});

  // Another row chosen: it becomes active, the member signed out and it signed in.
  run({[](GtkWidget *dialog) {
         gtk_button_clicked(GTK_BUTTON(row(dialog, "ann")));
         gtk_dialog_response(GTK_DIALOG(dialog), 42);  // not one of the editor's: it runs on
       },
       close});
  EXPECT_EQ(sign_calls(), (Calls{"stunelark_logout()", "server_request_login(ann, *)"}));
  EXPECT_EQ(active_key(), ann);
}

TEST_F(EditorTest, DeletingTheActiveAccountSignsOut) {
  std::string ann = store("ann", "pw-a", nullptr, 1);
  std::string bob = store("bob", "pw-b", nullptr, 2);
  account_store_set_active(widgets_.gconf, ann.c_str());
  run({
      [](GtkWidget *dialog) {
        EXPECT_TRUE(active(row(dialog, "ann")));
        click(dialog, "plovan_ace_delete");
      },
      [](GtkWidget *dialog) {
        EXPECT_EQ(sign_calls(), (Calls{"stunelark_logout()", "server_request_login(NULL, NULL)"}));
        ASSERT_EQ(rows(dialog).size(), 1u);
        EXPECT_TRUE(active(row(dialog, "bob")));
        fake_reset();
        click(dialog, "plovan_ace_delete");  // bob is not active: nobody is signed out
      },
      [](GtkWidget *dialog) {
        EXPECT_EQ(sign_calls(), Calls{});
        EXPECT_TRUE(rows(dialog).empty());
        EXPECT_FALSE(sensitive(dialog, "plovan_ace_edit"));
        EXPECT_FALSE(sensitive(dialog, "plovan_ace_delete"));
        EXPECT_TRUE(sensitive(dialog, "plovan_ace_new"));
        close(dialog);
      },
  });
  EXPECT_TRUE(stored_names().empty());
  // Closed with nothing chosen while an account was active: signed out, nobody signed in.
  EXPECT_EQ(sign_calls(), (Calls{"stunelark_logout()", "server_request_login(NULL, NULL)"}));
}

TEST_F(EditorTest, NewAddsARowAndEditingThePasswordSignsInAgain) {
  std::string ann = store("ann", "old", nullptr, 1);
  account_store_set_active(widgets_.gconf, ann.c_str());
  accept_check("ann@example.org");
  run({
      [](GtkWidget *dialog) { click(dialog, "plovan_ace_new"); },
      // The wizard, from its welcome page.
      [](GtkWidget *wizard) { click(wizard, "plovan_acw_normal_account"); },
      [](GtkWidget *wizard) {
        std::vector<GtkWidget *> entries = find_all(wizard, GTK_TYPE_ENTRY);
        gtk_entry_set_text(GTK_ENTRY(entries.at(1)), "pw-b");
        gtk_entry_set_text(GTK_ENTRY(entries.at(0)), "bob");
        click(wizard, "plovan_acw_next");
        ASSERT_TRUE(wait_for_check(wizard));
        click(wizard, "plovan_acw_finish");
      },
      [](GtkWidget *dialog) {
        ASSERT_EQ(rows(dialog).size(), 2u);
        EXPECT_EQ(label(row(dialog, "bob")), "bob [ann@example.org]");
        EXPECT_TRUE(active(row(dialog, "ann"))) << "the chosen row stays";
        click(dialog, "plovan_ace_edit");
      },
      // The wizard in edit mode: the user name fixed, the stored name no obstacle.
      [](GtkWidget *wizard) {
        std::vector<GtkWidget *> entries = find_all(wizard, GTK_TYPE_ENTRY);
        EXPECT_FALSE(GTK_WIDGET_IS_SENSITIVE(entries.at(0)));
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entries.at(0))), "ann");
        EXPECT_TRUE(gtk_widget_is_focus(entries.at(1)));
        gtk_entry_set_text(GTK_ENTRY(entries.at(1)), "new");
        click(wizard, "plovan_acw_next");
        ASSERT_TRUE(wait_for_check(wizard));
        click(wizard, "plovan_acw_finish");
      },
      [](GtkWidget *dialog) {
        EXPECT_EQ(label(row(dialog, "ann")), "ann [ann@example.org]");
        close(dialog);
      },
  });
  EXPECT_THAT(stored_names(), ::testing::UnorderedElementsAre("ann", "bob"));
  EXPECT_EQ(sign_calls(), (Calls{"stunelark_logout()", "server_request_login(ann, *)"}));
  StoredAccount *stored = account_store_load(widgets_.gconf, ("/apps/extras/tunelark/accounts/" + ann).c_str());
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored->password, "new");
  account_record_free(stored);
  EXPECT_EQ(active_key(), ann);
}

TEST_F(EditorTest, ADialogDestroyedUnderTheEditorEndsIt) {
  store("ann", "pw", nullptr, 1);
  AccountEditor *editor = account_editor_new(&widgets_);
  gint response = 0;
  {
    DialogScript script({[](GtkWidget *dialog) { gtk_widget_destroy(dialog); }});
    response = account_editor_run(editor, &widgets_);
  }
  EXPECT_EQ(response, GTK_RESPONSE_NONE);
  EXPECT_EQ(sign_calls(), Calls{}) << "nothing chosen";
  account_editor_free(editor);
}

TEST(AccountLabel, CutAtAWholeCharacter) {
  struct Case {
    const char *username;
    const char *email;
    size_t size;
    std::string label;
  };
  const std::string fifty(50, 'a');
  const Case cases[] = {
      {"bob", "bob@example.org", 50, "bob [bob@example.org]"},
      {"bob", nullptr, 50, "bob"},
      {fifty.c_str(), nullptr, 50, fifty.substr(0, 49)},
      {"\xE2\x82\xAC\xE2\x82\xAC", nullptr, 6, "\xE2\x82\xAC"},   // room for one euro sign and a half
      {"ok\xFF", nullptr, 50, "ok"},                               // invalid bytes never pass
      {"bob", nullptr, 1, ""},
  };
  for (const Case &c : cases) {
    StoredAccount account{const_cast<char *>(c.username), nullptr, nullptr, const_cast<char *>(c.email)};
    char buffer[64];
    account_format_label(&account, buffer, c.size);
    EXPECT_EQ(buffer, c.label) << c.username << " in " << c.size;
  }
}

}  // namespace
}  // namespace tunelark::test
