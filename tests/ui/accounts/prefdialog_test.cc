// The preferences dialog under Xvfb, driven with the keys alone and with its buttons.
#include <gdk/gdkkeysyms.h>
#include <gmock/gmock.h>

#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_number_editor.h"
#include "tests/ui/accounts/account_fixture.h"
#include "tests/ui/accounts/dialog_script.h"
#include "ui/accounts.h"

namespace tunelark::test {
namespace {

using ::testing::ElementsAre;
using Step = DialogScript::Step;

// Looks a widget up by the key it was stored under as object data on the dialog. An unset key
// gives null, so the keys used here ("entry", "checkb", "ok_button", "cancel_button") have to
// match the ones the dialog sets.
GtkWidget *part(GtkWidget *dialog, const char *key) {
  return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), key));
}
gint shown_count(GtkWidget *dialog) {
  return hildon_number_editor_get_value(HILDON_NUMBER_EDITOR(part(dialog, "entry")));
}
// The key handler's answer to `keyval`, as GTK would call it.
gboolean press(GtkWidget *dialog, guint keyval) {
  // The event starts zeroed, so no modifier is held. The dialog must be realized by now, because
  // its window is null before that; inside a script step it is.
  GdkEventKey event{};
  event.type = GDK_KEY_PRESS;
  event.window = dialog->window;
  event.keyval = keyval;
  // Calling the handler directly shows its return value, which a tapped key would hide: TRUE means
  // the key is used up, FALSE leaves it to GTK.
  return pref_dialog_hw_key_clicked(dialog, &event, dialog);
}

class PrefDialogTest : public AccountDialogTest {
 protected:
  // The script has to exist before the dialog runs, because the run blocks until a step ends it.
  // `count` and `remote` carry the starting values in and the confirmed ones out; 100 is the upper
  // limit.
  gboolean run(gint *count, gboolean *remote, std::vector<Step> steps) {
    DialogScript script(std::move(steps));
    return pref_dialog_run(GTK_WINDOW(parent_), count, 100, remote);
  }
};

TEST_F(PrefDialogTest, ArrowsStepWithinTheRangeAndReturnOnOkConfirms) {
  gint count = 1;
  gboolean remote = FALSE;
  EXPECT_TRUE(run(&count, &remote,
                  {
                      [](GtkWidget *dialog) {
                        gtk_test::save_screenshot(dialog, "preferences.png");
                        // The count already stands at its minimum of 1, so Left leaves it there
                        // and shows the banner instead.
                        gtk_test::key_tap(dialog, GDK_Left);
                        gtk_test::spin();
                        EXPECT_EQ(shown_count(dialog), 1);
                        EXPECT_THAT(information_banners(), ElementsAre("Minimum value is 1"));
                        gtk_test::key_tap(dialog, GDK_Right);
                        gtk_test::key_tap(dialog, GDK_Right);
                        EXPECT_EQ(shown_count(dialog), 3);
                        // With the check button focused the arrows are the check button's.
                        gtk_widget_grab_focus(part(dialog, "checkb"));
                        // FALSE hands the arrow on to GTK, and the count stays at the 3 reached
                        // above.
                        EXPECT_FALSE(press(dialog, GDK_Left));
                        EXPECT_FALSE(press(dialog, GDK_Right));
                        EXPECT_EQ(shown_count(dialog), 3);
                        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(part(dialog, "checkb")), TRUE);
                        // Return confirms only while OK has the focus, so the focus has to move
                        // here before the key is tapped.
                        gtk_widget_grab_focus(part(dialog, "ok_button"));
                        gtk_test::settle();
                        gtk_test::save_screenshot(dialog, "preferences_ok_focused.png");
                        gtk_test::key_tap(dialog, GDK_Return);
                      },
                  }));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(remote);
}

TEST_F(PrefDialogTest, RightAtTheMaximumShowsItsBanner) {
  gint count = 100;
  gboolean remote = TRUE;
  EXPECT_TRUE(run(&count, &remote,
                  {
                      [](GtkWidget *dialog) {
                        // TRUE even though the count cannot rise: at the limit the key is still
                        // used up.
                        EXPECT_TRUE(press(dialog, GDK_Right));
                        gtk_test::spin();
                        EXPECT_EQ(shown_count(dialog), 100);
                        EXPECT_THAT(information_banners(), ElementsAre("Maximum value is 100"));
                        // This steps 100 down to 99, the value that OK hands back at the end.
                        EXPECT_TRUE(press(dialog, GDK_Left));
                        EXPECT_FALSE(press(dialog, GDK_Return)) << "OK has no focus: nothing";
                        EXPECT_FALSE(press(dialog, GDK_Up));
                        tap(part(dialog, "ok_button"));
                      },
                  }));
  EXPECT_EQ(count, 99);
  EXPECT_TRUE(remote);
}

TEST_F(PrefDialogTest, EscapeCancelAndCloseLeaveTheValues) {
  const std::vector<std::pair<const char *, Step>> ways = {
      {"Escape", [](GtkWidget *dialog) { gtk_test::key_tap(dialog, GDK_Escape); }},
      {"Cancel", [](GtkWidget *dialog) { tap(part(dialog, "cancel_button")); }},
      {"close", [](GtkWidget *dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT); }},
  };
  for (const auto &[name, close] : ways) {
    SCOPED_TRACE(name);
    gint count = 30;
    gboolean remote = FALSE;
    EXPECT_FALSE(run(&count, &remote,
                     {[close](GtkWidget *dialog) {
                       // Both settings are touched before the dialog closes, so finding 30 and
                       // FALSE afterwards shows that edits were discarded, not that none were
                       // made.
                       pref_dialog_modify_autopause_entry(dialog, 5);
                       gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(part(dialog, "checkb")), TRUE);
                       close(dialog);
                     }}));
    EXPECT_EQ(count, 30);
    EXPECT_FALSE(remote);
  }
}

}  // namespace
}  // namespace tunelark::test
