/*
 * Checks a number field with plus and minus buttons: how typed, stepped and set values are held to
 * a range, and which banners tell the user about it. The fixture puts an editor for 1 to 100 in a
 * window, and the tests read its value, its text and the banner log. Two separate tests cover the
 * input method calls and the text lookup by message id.
 */
#include "platform/hildon/hildon_number_editor.h"

#include <gmock/gmock.h>
#include <libintl.h>

#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_input.h"
#include "platform/hildon/hildon_libs_text.h"
#include "tests/ui/harness/gtk_harness.h"

namespace {

using namespace gtk_test;
using ::testing::ElementsAre;

class NumberEditorTest : public GtkTest {
 protected:
  // Runs once, before the first editor is made, so that banner texts are looked up in the tests'
  // catalogue. The quoted name is the variable; the bare one is a macro holding the path.
  static void SetUpTestSuite() { g_setenv("TUNELARK_LOCALE_DIR", TUNELARK_LOCALE_DIR, TRUE); }
  void SetUp() override {
    hildon_banner_log_clear();
    editor = HILDON_NUMBER_EDITOR(hildon_number_editor_new(1, 100));
    window = keep(show_in_window(GTK_WIDGET(editor), 200, 40));
  }
  void TearDown() override {
    for (GtkWidget *banner : hildon_banner_open())
      gtk_widget_destroy(banner);
    GtkTest::TearDown();
  }
  // Returns every information text since the log was last cleared, not just the newest.
  std::vector<std::string> banners() {
    std::vector<std::string> texts;
    for (const auto &entry : hildon_banner_log())
      if (entry.event == HildonBannerEvent::information)
        texts.push_back(entry.text);
    return texts;
  }
  // Types `text` into the field and activates it, as Return does.
  void type(const char *text) {
    gtk_entry_set_text(GTK_ENTRY(editor->entry), text);
    gtk_widget_activate(editor->entry);
  }

  HildonNumberEditor *editor = nullptr;
  GtkWidget *window = nullptr;
};

TEST_F(NumberEditorTest, TypedValuesAreHeldToTheRange) {
  struct Case {
    const char *typed;
    gint value;
    const char *banner;  // NULL: none
  };
  const Case cases[] = {
      {"42", 42, nullptr},     {"0", 1, "Minimum value is 1"},   {"101", 100, "Maximum value is 100"},
      {"-7", 1, "Minimum value is 1"}, {"abc", 1, nullptr},     {"", 1, nullptr},
      {"99999999999999999999", 1, nullptr},  // too large to read: the last value stays
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // Starting each case at 1 means that unreadable input such as "abc" must give 1 again, the
    // value it had before.
    hildon_number_editor_set_value(editor, 1);
    // Drops the banners of the previous case, so that a case expecting none can find the list
    // empty.
    hildon_banner_log_clear();
    type(c.typed);
    EXPECT_EQ(hildon_number_editor_get_value(editor), c.value);
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(editor->entry)), std::to_string(c.value));
    if (c.banner != nullptr)
      EXPECT_THAT(banners(), ElementsAre(c.banner));
    else
      EXPECT_TRUE(banners().empty());
  }
}

TEST_F(NumberEditorTest, ButtonsStepAndSetValueClamps) {
  hildon_number_editor_set_value(editor, 500);
  EXPECT_EQ(hildon_number_editor_get_value(editor), 100);
  gtk_button_clicked(GTK_BUTTON(editor->plus));
  EXPECT_EQ(hildon_number_editor_get_value(editor), 100);
  // A single entry, from the plus button at the upper limit: set_value(500) was cut to 100 without
  // a banner.
  EXPECT_THAT(banners(), ElementsAre("Maximum value is 100"));
  gtk_button_clicked(GTK_BUTTON(editor->minus));
  EXPECT_EQ(hildon_number_editor_get_value(editor), 99);
  hildon_number_editor_set_value(editor, -3);
  EXPECT_EQ(hildon_number_editor_get_value(editor), 1);
  // A value typed but not yet taken counts, held to the range.
  gtk_entry_set_text(GTK_ENTRY(editor->entry), "250");
  EXPECT_EQ(hildon_number_editor_get_value(editor), 100);
}

TEST_F(NumberEditorTest, FocusGoesToTheField) {
  // The editor passes focus on to its entry, while the plus button cannot take it at all.
  gtk_widget_grab_focus(GTK_WIDGET(editor));
  EXPECT_TRUE(gtk_widget_is_focus(editor->entry));
  EXPECT_FALSE(GTK_WIDGET_CAN_FOCUS(editor->plus));
}

TEST(HildonInput, ModeIsKeptAndHidesAreCounted) {
  GtkWidget *entry = gtk_entry_new();
  // The entry is never put in a container, so the test takes over the floating reference and
  // releases it after the destroy.
  g_object_ref_sink(entry);
  EXPECT_EQ(hildon_gtk_entry_get_input_mode(GTK_ENTRY(entry)), hildon_input_mode_full);
  hildon_gtk_entry_set_input_mode(GTK_ENTRY(entry), 0);
  EXPECT_EQ(hildon_gtk_entry_get_input_mode(GTK_ENTRY(entry)), 0);
  hildon_im_hide_count_reset();
  hildon_gtk_im_context_hide(GTK_ENTRY(entry));
  hildon_gtk_im_context_hide(nullptr);
  // Two hide calls, but the one with a null entry is not counted.
  EXPECT_EQ(hildon_im_hide_count(), 1u);
  gtk_widget_destroy(entry);
  g_object_unref(entry);
}

TEST(HildonLibsText, FormatsWithoutPrintf) {
  // Set again here because this test does not use the fixture and may run without it.
  g_setenv("TUNELARK_LOCALE_DIR", TUNELARK_LOCALE_DIR, TRUE);
  EXPECT_EQ(hildon_libs_format("ckct_ib_minimum_value", 1), "Minimum value is 1");
  EXPECT_EQ(hildon_libs_format("ckct_ib_maximum_value", 100), "Maximum value is 100");
  // An id the catalogue lacks reads as itself; a "%s" in it is no format.
  EXPECT_EQ(hildon_libs_format("no_such_%s_id", 3), "no_such_%s_id");
}

}  // namespace
