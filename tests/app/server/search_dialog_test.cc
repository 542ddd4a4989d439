// The search dialog under Xvfb: its buttons follow the entry, its answers, and the search folder
// it rebuilds.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/server/browse_view.h"
#include "tests/app/server/view_fixture.h"
#include "tests/support/app/fake_calls.h"

namespace browse_test {
namespace {

using namespace gtk_test;

// Row index of the search folder among the six rows that sign_in() waits for.
constexpr int kSearchFolder = 1;

// Each test starts inside the search folder with one row showing, the new-search row that
// open_dialog() activates. A search yields the albums "Found 1" and "Found 2"; other list calls
// get null, a failed call.
class SearchDialogTest : public BrowseViewTest {
 protected:
  void SetUp() override {
    BrowseViewTest::SetUp();
    recorder_.answer([](const RecordedCall &call) {
      return call.what == RecordedCall::What::search ? make_list(TUNELARK_METADATA_ALBUM, 2, "Found ") : nullptr;
    });
    sign_in();
    open(kSearchFolder, 1);
  }

  // Records every dialog answer: the dialog's own handler destroys it, and with it any handler a
  // test would connect.
  void watch_answers() {
    guint signal = g_signal_lookup("response", GTK_TYPE_DIALOG);
    // The hook runs for a response of any dialog, not just the one under test, so a test starts
    // watching only when the next answer is the one it wants.
    hook_ = g_signal_add_emission_hook(
        signal, 0,
        +[](GSignalInvocationHint *, guint, const GValue *values, gpointer data) -> gboolean {
          // values[0] is the dialog itself, values[1] the response id.
          static_cast<std::vector<gint> *>(data)->push_back(g_value_get_int(&values[1]));
          // TRUE keeps the hook installed; FALSE would drop it after the first answer.
          return TRUE;
        },
        &answers_, nullptr);
  }
  void TearDown() override {
    // Zero means the test never called watch_answers(). The hook is global and writes to this
    // fixture's `answers_`, so it must not outlive the test.
    if (hook_ != 0)
      g_signal_remove_emission_hook(g_signal_lookup("response", GTK_TYPE_DIALOG), hook_);
    BrowseViewTest::TearDown();
  }

  static void press(GtkWidget *dialog, guint keyval) {
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free() releases the event's window, so the event needs a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(dialog->window));
    event->key.send_event = TRUE;
    event->key.keyval = keyval;
    // Delivered straight to GTK, so the key has been handled when press() returns.
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  std::vector<gint> answers_;
  gulong hook_ = 0;
};

TEST_F(SearchDialogTest, ButtonsWaitForTextAndAnswerWithTheirSearch) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  std::vector<GtkWidget *> buttons = buttons_of(dialog);
  ASSERT_EQ(buttons.size(), 3u);
  GtkWidget *entry = entry_of(dialog);
  ASSERT_NE(entry, nullptr);
  for (GtkWidget *button : buttons)
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(button));
  gtk_entry_set_text(GTK_ENTRY(entry), "kind of blue");
  for (GtkWidget *button : buttons)
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(button));
  settle();
  save_screenshot(dialog, "search-dialog.png");
  // Emptying the entry must disable the buttons again, not just leave them as the text had set
  // them.
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  for (GtkWidget *button : buttons)
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(button));

  watch_answers();
  gtk_entry_set_text(GTK_ENTRY(entry), "kind of blue");
  // Emission is synchronous: the answer is in `answers_` by the next line.
  g_signal_emit_by_name(buttons[1], "clicked");
  EXPECT_EQ(answers_, std::vector<gint>{12346 + 4});
  EXPECT_FALSE(server_search_dialog_is_open());

  // The search folder is built again with the search.
  ASSERT_TRUE(wait_rows(3));
  settle_worker();
  std::vector<Row> rows = shown();
  EXPECT_EQ(rows[0].kind, ITEM_KIND_NEW_SEARCH);
  EXPECT_EQ(rows[1], (Row{"Found 1", ITEM_KIND_ALBUM, "id1"}));
  RecordedCall search = recorder_.calls().back();
  EXPECT_EQ(search.type, SEARCH_ALBUMS);
  EXPECT_EQ(search.id, "kind of blue");
  // Building the folder uses up the search. One left pending would make the next open_dialog()
  // fail.
  EXPECT_EQ(server_search_type(), SEARCH_NONE);
}

TEST_F(SearchDialogTest, ATapOnAButtonWithoutTextSaysWhy) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(dialog); }));
  settle();
  GtkWidget *tracks = buttons_of(dialog)[0];
  // Emptied just before the tap, so the comparison below sees only what the tap causes.
  hildon_banner_log_clear();
  pointer_move(tracks, 20, 15);
  pointer_button(1, true);
  pointer_button(1, false);
  settle();
  spin();
  pointer_park();
  EXPECT_EQ(information_banners(), std::vector<std::string>{"plovan_search_string_na"});
  EXPECT_TRUE(server_search_dialog_is_open());
}

TEST_F(SearchDialogTest, EscapeCancelsAndTheVolumeKeysPassThrough) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  tunelark::test::fake_reset();
  press(dialog, GDK_F7);
  press(dialog, GDK_F8);
  EXPECT_EQ(tunelark::test::fake_calls_named("interface_volume_up").size(), 1u);
  EXPECT_EQ(tunelark::test::fake_calls_named("interface_volume_down").size(), 1u);
  watch_answers();
  press(dialog, GDK_Escape);
  EXPECT_EQ(answers_, std::vector<gint>{GTK_RESPONSE_CANCEL});
  EXPECT_FALSE(server_search_dialog_is_open());
  EXPECT_EQ(server_search_type(), SEARCH_NONE);
  settle_worker();
  // Still just the new-search row: cancelling adds no results.
  EXPECT_EQ(shown().size(), 1u);
}

TEST_F(SearchDialogTest, NoSecondDialogWhileOneIsOpenOrASearchIsPending) {
  GtkWidget *dialog = open_dialog();
  ASSERT_NE(dialog, nullptr);
  server_activate_selected(&app_);
  spin();
  int dialogs = 0;
  GList *windows = gtk_window_list_toplevels();
  for (GList *window = windows; window != nullptr; window = window->next)
    dialogs += GTK_IS_DIALOG(window->data) && GTK_WIDGET_VISIBLE(window->data);
  g_list_free(windows);
  EXPECT_EQ(dialogs, 1);
  // Closes the first dialog, so that the refusal below can come only from the pending search.
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);

  // A search still pending (its browse not yet run) refuses a new dialog.
  server_search_set(SEARCH_TRACKS, "pending");
  hildon_banner_log_clear();
  EXPECT_EQ(open_dialog(), nullptr);
  spin();
  EXPECT_EQ(information_banners(), std::vector<std::string>{"plovan_tunelark_search_in_progress"});
  server_search_set(SEARCH_NONE, nullptr);
}

}  // namespace
}  // namespace browse_test
