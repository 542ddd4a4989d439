/*
 * Clicks on widgets with a real pointer and checks which information banners come up when the
 * widget, or its parent, is insensitive. The tap() helper does the clicking and returns the banner
 * texts, which the tests compare with the message they set.
 */
#include "platform/hildon/hildon_helper.h"

#include "platform/hildon/hildon_banner.h"
#include "tests/ui/harness/gtk_harness.h"

namespace {

using namespace gtk_test;

class InsensitiveMessageTest : public GtkTest {
 protected:
  void SetUp() override { hildon_banner_log_clear(); }
  void TearDown() override {
    for (GtkWidget *banner : hildon_banner_open())
      gtk_widget_destroy(banner);
    GtkTest::TearDown();
  }

  // A real tap (XTest) in the middle of `widget`; returns the information banners it raised.
  std::vector<std::string> tap(GtkWidget *widget) {
    // Clearing first limits the result to banners raised by this tap.
    hildon_banner_log_clear();
    pointer_move(widget, 20, 20);
    pointer_button(1, true);
    pointer_button(1, false);
    // The press and release come back as X events, so the log is read only after the main loop has
    // handled them.
    settle();
    spin();
    pointer_park();
    std::vector<std::string> shown;
    for (const auto &entry : hildon_banner_log()) {
      if (entry.event == HildonBannerEvent::information)
        shown.push_back(entry.text);
    }
    return shown;
  }
};

TEST_F(InsensitiveMessageTest, APressOnAnInsensitiveWidgetShowsItsMessage) {
  GtkWidget *area = gtk_event_box_new();
  keep(show_in_window(area, 40, 40, 10, 10));
  // Counts presses that reach the widget's own handler: 1 after the sensitive tap and still 1
  // after the insensitive one.
  gint presses = 0;
  g_signal_connect_swapped(area, "button-press-event", G_CALLBACK(+[](gint *count) {
                             ++*count;
                             return FALSE;
                           }),
                           &presses);
  hildon_helper_set_insensitive_message(area, "Not available");

  EXPECT_TRUE(tap(area).empty());  // sensitive: an ordinary press
  EXPECT_EQ(presses, 1);

  gtk_widget_set_sensitive(area, FALSE);
  EXPECT_EQ(tap(area), std::vector<std::string>{"Not available"});
  EXPECT_EQ(presses, 1);

  // A null message removes the earlier one; the widget is still insensitive, yet the tap shows
  // nothing.
  hildon_helper_set_insensitive_message(area, nullptr);
  EXPECT_TRUE(tap(area).empty());
}

TEST_F(InsensitiveMessageTest, AnInsensitiveParentAnswersForItsChild) {
  GtkWidget *box = gtk_event_box_new();
  GtkWidget *inner = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), inner);
  keep(show_in_window(box, 40, 40, 10, 10));
  hildon_helper_set_insensitive_message(box, "Search string needed");
  gtk_widget_set_sensitive(box, FALSE);
  // The inner box has no message and was not made insensitive itself, so the text must come from
  // its parent.
  EXPECT_EQ(tap(inner), std::vector<std::string>{"Search string needed"});
}

}  // namespace
