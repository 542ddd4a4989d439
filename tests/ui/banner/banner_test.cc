/*
 * Checks banners through a log of what the Hildon layer was asked to do, the list of open banners
 * and the list of pending timers. A test makes its calls, spins the main loop so that queued work
 * takes effect, and then compares those three. The clock, parent window, suppression flag, log and
 * timers are shared by the whole program, so the fixture sets or clears them around each test.
 * Time passes only through fake_clock::advance, except in the last test, which goes back to the
 * main loop's clock.
 */
#include "ui/banner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/hildon/hildon_banner.h"
#include "tests/ui/harness/gtk_harness.h"

namespace {

using namespace gtk_test;

// A clock that runs the banner's timers only when the test moves time forward.
namespace fake_clock {

struct Timer {
  guint id;
  guint64 due;
  guint interval;
  GSourceFunc function;
  gpointer data;
};

guint64 now = 0;
guint next_id = 1;
std::vector<Timer> timers;

guint add(guint ms, GSourceFunc function, gpointer data) {
  // The due time is what advance compares, while the interval is kept for the tests to check. Ids
  // start at 1, since GLib uses 0 for no source.
  timers.push_back({next_id, now + ms, ms, function, data});
  return next_id++;
}

// An id that is no longer listed, such as that of a timer advance has already taken out, removes
// nothing.
void remove(guint id) {
  std::erase_if(timers, [id](const Timer &t) { return t.id == id; });
}

// Moves time forward, running the timers that fall due.
void advance(guint ms) {
  // Time jumps the whole step before a timer runs. From 0, advance(500) runs a timer due at 100,
  // and if that one adds another of 100 ms, it is due at 600 and stays pending.
  now += ms;
  for (;;) {
    auto due = std::find_if(timers.begin(), timers.end(), [](const Timer &t) { return t.due <= now; });
    if (due == timers.end())
      return;
    // Copied and erased before the call, because the function may add or remove timers and so
    // invalidate the iterator. For the same reason the search starts afresh each round. The
    // function's result is ignored, so a timer runs once.
    Timer timer = *due;
    timers.erase(due);
    timer.function(timer.data);
  }
}

const BannerClock banner_clock = {add, remove};

}  // namespace fake_clock

class BannerTest : public GtkTest {
 protected:
  void SetUp() override {
    fake_clock::timers.clear();
    banner_set_clock(&fake_clock::banner_clock);
    hildon_banner_log_clear();
    owner = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    banner_set_parent_window(owner);
  }

  void TearDown() override {
    // The progress banner goes while the fake clock is still installed, so its timer is cancelled
    // on the clock that holds it. The parent is let go before the base class destroys the kept
    // owner.
    banner_show_progress(-1.0, nullptr);
    spin();
    banner_set_parent_window(nullptr);
    banner_set_suppressed(FALSE);
    banner_set_clock(nullptr);
    for (GtkWidget *banner : hildon_banner_open())
      gtk_widget_destroy(banner);
    GtkTest::TearDown();
  }

  // Events of one kind in the log.
  static std::vector<HildonBannerLogEntry> logged(HildonBannerEvent event) {
    std::vector<HildonBannerLogEntry> found;
    for (const auto &entry : hildon_banner_log())
      if (entry.event == event)
        found.push_back(entry);
    return found;
  }

  // The one pending auto-hide timer's interval.
  static guint pending_interval() {
    // ASSERT_EQ needs a function returning void, so the check goes on after a failure and the next
    // line must cope with an empty list.
    EXPECT_EQ(fake_clock::timers.size(), 1u);
    return fake_clock::timers.empty() ? 0 : fake_clock::timers.front().interval;
  }

  GtkWidget *owner = nullptr;
};

TEST_F(BannerTest, InformationFromAWorkerThreadIsShownOverTheParent) {
  // The main thread holds the GDK lock while it joins, so a call that waited for that lock or for
  // the main loop would never return.
  std::thread worker([] { banner_show_information("Network error"); });
  worker.join();
  ASSERT_TRUE(spin_until([] { return !hildon_banner_log().empty(); }));
  auto shown = logged(HildonBannerEvent::information);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Network error");
  EXPECT_EQ(shown[0].owner, owner);
  ASSERT_EQ(hildon_banner_open().size(), 1u);
  EXPECT_TRUE(spin_until([] { return GTK_WIDGET_MAPPED(hildon_banner_open().front()); }));
}

TEST_F(BannerTest, InformationWithoutParentOrWhileSuppressed) {
  // The loop runs only after the three calls, so "Early" in the log shows that suppression does
  // not reach back to an earlier request.
  banner_set_parent_window(nullptr);
  banner_show_information("Early");
  banner_set_suppressed(TRUE);
  banner_show_information("Hidden");
  banner_show_information(nullptr);
  spin();
  auto shown = logged(HildonBannerEvent::information);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Early");
  EXPECT_EQ(shown[0].owner, nullptr);
}

TEST_F(BannerTest, OwnerDestroyedBeforeTheNoticeIsShown) {
  GtkWidget *doomed = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  banner_set_parent_window(doomed);
  banner_show_information("Queued");
  banner_show_progress(0.5, "Loading");
  gtk_widget_destroy(doomed);
  spin();
  auto shown = hildon_banner_log();
  // The three entries are the information, the opened progress banner and its first fraction.
  ASSERT_EQ(shown.size(), 3u);
  for (const auto &entry : shown) {
    SCOPED_TRACE(entry.text);
    EXPECT_EQ(entry.owner, nullptr);
  }
}

TEST_F(BannerTest, ProgressBelowOneGoesAfterTenQuietSeconds) {
  banner_show_progress(0.5, "Loading");
  spin();
  EXPECT_EQ(banner_progress_is_shown(), 1);
  auto shown = logged(HildonBannerEvent::progress);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Loading");
  EXPECT_EQ(shown[0].owner, owner);
  EXPECT_EQ(pending_interval(), banner_progress_hide_ms);

  // One millisecond short of the delay must leave the banner up; the next step makes the due time
  // equal to now, which advance counts as due.
  fake_clock::advance(banner_progress_hide_ms - 1);
  spin();
  EXPECT_EQ(banner_progress_is_shown(), 1);
  fake_clock::advance(1);
  spin();
  EXPECT_EQ(banner_progress_is_shown(), 0);
  EXPECT_EQ(logged(HildonBannerEvent::closed).size(), 1u);
  EXPECT_TRUE(hildon_banner_open().empty());
}

TEST_F(BannerTest, ProgressAtOneGoesAfterHalfASecondUnlessUpdated) {
  banner_show_progress(1.0, "Done");
  spin();
  EXPECT_EQ(pending_interval(), banner_progress_done_ms);
  // The update has to replace the short timer. With a delay of 500 ms the old one would fall due
  // at 500, yet the clock reaches 800 with the banner still up.
  fake_clock::advance(300);
  banner_show_progress(0.2, nullptr);
  spin();
  EXPECT_EQ(pending_interval(), banner_progress_hide_ms);
  fake_clock::advance(banner_progress_done_ms);
  spin();
  EXPECT_EQ(banner_progress_is_shown(), 1);
  banner_show_progress(1.0, nullptr);
  spin();
  fake_clock::advance(banner_progress_done_ms);
  spin();
  EXPECT_EQ(banner_progress_is_shown(), 0);
}

TEST_F(BannerTest, LaterUpdatesMoveTheBarButKeepTheFirstText) {
  banner_show_progress(0.0, "Buffering");
  banner_show_progress(0.4, "Loading");
  spin();
  ASSERT_EQ(hildon_banner_open().size(), 1u);
  HildonBanner *banner = HILDON_BANNER(hildon_banner_open().front());
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(banner->label)), "Buffering");
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(banner->progress)), 0.4);
  EXPECT_EQ(logged(HildonBannerEvent::progress).size(), 1u);
  // Opening the banner logs a fraction as well, so two calls give one progress event and two
  // fractions.
  EXPECT_EQ(logged(HildonBannerEvent::fraction).size(), 2u);
  EXPECT_EQ(fake_clock::timers.size(), 1u);
}

TEST_F(BannerTest, OutOfRangeOrSuppressedUpdatesRemoveTheBanner) {
  banner_show_progress(-1.0, nullptr);
  spin();
  EXPECT_TRUE(hildon_banner_log().empty());
  for (double fraction : {-0.1, 1.5}) {
    SCOPED_TRACE(fraction);
    banner_show_progress(0.3, "Loading");
    spin();
    ASSERT_EQ(banner_progress_is_shown(), 1);
    banner_show_progress(fraction, nullptr);
    spin();
    EXPECT_EQ(banner_progress_is_shown(), 0);
    EXPECT_TRUE(fake_clock::timers.empty());
  }
  // A fraction of 0 / 0 is no fraction either.
  banner_show_progress(0.3, "Loading");
  spin();
  // NaN fails every comparison, so it passes a test for values below 0 or above 1. Only criticals
  // and GLib's always fatal errors abort here, not warnings, and the former mask is put back
  // afterwards.
  GLogLevelFlags fatal = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL));
  banner_show_progress(std::nan(""), nullptr);
  spin();
  g_log_set_always_fatal(fatal);
  EXPECT_EQ(banner_progress_is_shown(), 0);
  EXPECT_TRUE(fake_clock::timers.empty());

  banner_set_suppressed(TRUE);
  banner_show_progress(0.3, "Loading");
  spin();
  EXPECT_EQ(banner_progress_is_shown(), 0);
  // Two from the loop and one before the NaN; the suppressed call adds none.
  EXPECT_EQ(logged(HildonBannerEvent::progress).size(), 3u);
}

TEST_F(BannerTest, AnotherThreadSeesTheProgressBannerComeAndGo) {
  std::atomic<bool> seen_shown{false};
  std::atomic<bool> seen_gone{false};
  // The worker only asks and polls. The banner changes while spin_until below runs the main loop,
  // so the join must come after it.
  std::thread worker([&] {
    banner_show_progress(0.5, "Buffering");
    while (banner_progress_is_shown() != 1)
      g_usleep(1000);
    seen_shown = true;
    banner_show_progress(-1.0, nullptr);
    while (banner_progress_is_shown() != 0)
      g_usleep(1000);
    seen_gone = true;
  });
  bool done = spin_until([&] { return seen_gone.load(); });
  worker.join();
  EXPECT_TRUE(seen_shown);
  EXPECT_TRUE(done);
}

TEST_F(BannerTest, MainLoopClockRemovesTheFinishedBanner) {
  banner_set_clock(nullptr);
  banner_show_progress(1.0, "Done");
  spin();
  ASSERT_EQ(banner_progress_is_shown(), 1);
  EXPECT_TRUE(spin_until([] { return banner_progress_is_shown() == 0; }));
}

}  // namespace
