/*
 * Drives information and progress banners through a running GTK main loop and checks both the
 * widgets and the event log they leave behind. Each test starts from an empty log, and its
 * teardown destroys whatever banners are still open, so neither leaks into the next test.
 */
#include "platform/hildon/hildon_banner.h"

#include "tests/ui/harness/gtk_harness.h"

namespace {

using namespace gtk_test;

class HildonBannerTest : public GtkTest {
 protected:
  void SetUp() override { hildon_banner_log_clear(); }
  void TearDown() override {
    for (GtkWidget *banner : hildon_banner_open())
      gtk_widget_destroy(banner);
    // The shortened timeout of 50 set by a test would otherwise carry over to banners shown later
    // in the same process.
    hildon_banner_set_information_timeout(3000);
    GtkTest::TearDown();
  }
};

TEST_F(HildonBannerTest, InformationIsAVisibleWindowThatClosesItself) {
  GtkWidget *owner = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  hildon_banner_set_information_timeout(50);
  GtkWidget *banner = hildon_banner_show_information(owner, nullptr, "Shuffle on");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(banner)), GTK_WINDOW(owner));
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(banner); }));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(HILDON_BANNER(banner)->label)), "Shuffle on");
  EXPECT_EQ(hildon_banner_open(), std::vector<GtkWidget *>{banner});

  ASSERT_TRUE(spin_until([] { return hildon_banner_open().empty(); }));
  auto log = hildon_banner_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].event, HildonBannerEvent::information);
  EXPECT_EQ(log[0].text, "Shuffle on");
  EXPECT_EQ(log[0].owner, owner);
  EXPECT_EQ(log[1].event, HildonBannerEvent::closed);
  // The widget has closed by now, so its pointer is only compared with the first entry, not
  // followed.
  EXPECT_EQ(log[1].banner, log[0].banner);
}

TEST_F(HildonBannerTest, ProgressBannerCarriesABar) {
  GtkWidget *widget = hildon_banner_show_progress(nullptr, nullptr, "Buffering");
  HildonBanner *banner = HILDON_BANNER(widget);
  ASSERT_NE(banner->progress, nullptr);
  hildon_banner_set_fraction(banner, 0.25);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(banner->progress)), 0.25);
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(widget); }));
  // Destroying the widget ends the progress banner here; that adds the third entry, after progress
  // and fraction.
  gtk_widget_destroy(widget);
  auto log = hildon_banner_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].event, HildonBannerEvent::progress);
  EXPECT_EQ(log[0].owner, nullptr);
  EXPECT_EQ(log[1].event, HildonBannerEvent::fraction);
  EXPECT_EQ(log[1].fraction, 0.25);
  EXPECT_EQ(log[2].event, HildonBannerEvent::closed);
  EXPECT_TRUE(hildon_banner_open().empty());
}

}  // namespace
