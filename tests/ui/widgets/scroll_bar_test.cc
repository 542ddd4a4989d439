/*
 * Drives a live scroll bar with sent events and, for dragging, with the pointer, and checks the
 * value its adjustment takes. Each test starts at value 0 with the thumb on rows 20 to 64; presses
 * on the arrows or the trough act at once and then repeat from a timer. The fixture records every
 * value and release signal, so tests can tell a press's own step from later repeats. Several tests
 * check that the timer and the grab end with the press, however it ends.
 */
#include "ui/widgets/plovan_scroll_bar.h"

#include <cmath>
#include <vector>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

// A 30 x 480 scroll bar over a list of 0 to 100 showing 10 rows, step 1, page 10.
class ScrollBarTest : public GtkTest {
 protected:
  void SetUp() override {
    adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 100, 1, 10, 10));
    bar = plovan_scroll_bar_new(adjustment);
    plovan_scroll_bar_set_pixbuf_file(bar, skins.add("trough.png", 30, 480, palette::grey).c_str());
    plovan_scroll_bar_set_part_pixbuf_files(bar, skins.add("top.png", 20, 6, palette::yellow).c_str(),
                                            skins.add("middle.png", 20, 5, palette::green).c_str(),
                                            skins.add("bottom.png", 20, 6, palette::magenta).c_str());
    g_signal_connect(bar, "button_release", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }), &releases);
    g_signal_connect(adjustment, "value-changed",
                     G_CALLBACK(+[](GtkAdjustment *a, std::vector<double> *seen) { seen->push_back(a->value); }),
                     &changes);
    keep(show_in_window(bar, 30, 480));
  }

  PlovanScrollBar *self() { return PLOVAN_SCROLL_BAR(bar); }
  double value() const { return adjustment->value; }

  SkinDir skins;
  GtkAdjustment *adjustment = nullptr;
  GtkWidget *bar = nullptr;
  int releases = 0;
  // Every value the adjustment took, in order: a press's own step is the first after it, however
  // many repeats a slow machine let in before the test looks.
  std::vector<double> changes;
};

TEST_F(ScrollBarTest, DrawsTroughAndThumbParts) {
  // Thumb of 44 pixels (10 of 100 over 440) from row 20: top cap, tiled middle, bottom cap.
  EXPECT_EQ(self()->thumb_length, 44);
  EXPECT_EQ(self()->thumb_width, 20);
  EXPECT_EQ(pixel_at(bar->window, 15, 10), palette::grey.rgb());
  EXPECT_EQ(pixel_at(bar->window, 15, 22), palette::yellow.rgb());
  EXPECT_EQ(pixel_at(bar->window, 15, 40), palette::green.rgb());
  // The caps are 6 rows high, so row 22 is in the top one, row 62 in the bottom one and row 40 in
  // the tiled middle. At x = 2 the trough shows, as the thumb is 20 wide in a bar of 30.
  EXPECT_EQ(pixel_at(bar->window, 15, 62), palette::magenta.rgb());
  EXPECT_EQ(pixel_at(bar->window, 15, 70), palette::grey.rgb());
  EXPECT_EQ(pixel_at(bar->window, 2, 40), palette::grey.rgb());
}

TEST_F(ScrollBarTest, AllRowsFitDrawsTheThumbAtTheStartAndPressesStayFinite) {
  adjustment->page_size = 100;
  // Writing a field of the adjustment tells nobody, so "changed" is emitted by hand. The redraw is
  // asked for as well, because a new page size alone does not cause one.
  gtk_adjustment_changed(adjustment);
  gtk_widget_queue_draw(bar);
  settle();
  EXPECT_EQ(pixel_at(bar->window, 15, 19), palette::grey.rgb());
  EXPECT_EQ(pixel_at(bar->window, 15, 21), palette::yellow.rgb());
  // The thumb now covers rows 20 to 460, so this press lands on it. It has no travel and the value
  // no range, so a plain ratio would be 0 / 0.
  send_button(bar, GDK_BUTTON_PRESS, 15, 300);
  send_button(bar, GDK_BUTTON_RELEASE, 15, 300);
  EXPECT_EQ(value(), 0.0);
}

TEST_F(ScrollBarTest, HeldEndArrowStepsAtOnceThenRepeatsUntilRelease) {
  // Read before the press, so that the time added to the remaining wait below includes the
  // handling of the press itself.
  const gint64 pressed_us = g_get_monotonic_time();
  send_button(bar, GDK_BUTTON_PRESS, 15, 470);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), 1.0);
  // The first repeat waits a whole interval from the press: what is left of it, plus what passed
  // since (a busy machine may hold the test between the press and the reading).
  gint64 due = source_due_in_ms(self()->repeat_timer);
  EXPECT_GT(due + (g_get_monotonic_time() - pressed_us) / 1000, 80);
  EXPECT_LE(due, gint64{plovan_scroll_bar_repeat_ms});
  // Reaching 3 takes the immediate step and two more, so the timer must have fired repeatedly.
  ASSERT_TRUE(spin_until([&] { return value() >= 3.0; }));

  send_button(bar, GDK_BUTTON_RELEASE, 15, 470);
  EXPECT_EQ(self()->repeat_timer, 0u);
  EXPECT_EQ(releases, 1);
  double released_at = value();
  // A condition that is never true just runs the main loop for three intervals, time enough for a
  // leftover timer to move the value.
  spin_until([] { return false; }, 3 * plovan_scroll_bar_repeat_ms);
  EXPECT_EQ(value(), released_at);
}

TEST_F(ScrollBarTest, StartArrowStepsBack) {
  plovan_scroll_bar_set_value(bar, 50);
  // The jump to 50 was recorded too; without this the first entry would be 50, not the press's
  // step.
  changes.clear();
  send_button(bar, GDK_BUTTON_PRESS, 15, 10);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), 49.0);
  send_button(bar, GDK_BUTTON_RELEASE, 15, 10);
}

TEST_F(ScrollBarTest, TroughPressKeepsPagingPastThePointerToTheEnd) {
  send_button(bar, GDK_BUTTON_PRESS, 15, 100);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), 10.0);
  // One page moves the thumb by 396 / 9 = 44 rows, to 64 to 108, so it already lies under the
  // pointer at 100 after the first step. Paging goes on regardless, up to 100 - 10 = 90.
  ASSERT_TRUE(spin_until([&] { return value() == 90.0; }));
  send_button(bar, GDK_BUTTON_RELEASE, 15, 100);
}

TEST_F(ScrollBarTest, NewPressStopsThePreviousTimerAndDestroyStopsTheLast) {
  send_button(bar, GDK_BUTTON_PRESS, 15, 470);
  guint first = self()->repeat_timer;
  ASSERT_NE(first, 0u);
  // There is no release in between: the second press itself has to remove the first timer's
  // source, or both would go on stepping the value.
  send_button(bar, GDK_BUTTON_PRESS, 15, 10);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, first), nullptr);
  guint second = self()->repeat_timer;
  ASSERT_NE(second, 0u);
  gtk_widget_destroy(bar);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, second), nullptr);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
}

TEST_F(ScrollBarTest, HidingAHeldBarEndsThePress) {
  send_button(bar, GDK_BUTTON_PRESS, 15, 470);
  ASSERT_EQ(gtk_grab_get_current(), bar);
  gtk_widget_hide(bar);
  EXPECT_EQ(self()->repeat_timer, 0u);
  EXPECT_EQ(self()->pressed_button, 0);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  // No button release was sent: hiding the bar emits the signal itself, so a listener still sees
  // the press end.
  EXPECT_EQ(releases, 1);
  double hidden_at = value();
  spin_until([] { return false; }, 3 * plovan_scroll_bar_repeat_ms);
  EXPECT_EQ(value(), hidden_at);
}

TEST_F(ScrollBarTest, DraggingTheThumbFollowsThePointer) {
  // Row 42 is the centre of the thumb, 20 + 44 / 2. With the centre following the pointer, row 240
  // puts the top at 218, and (218 - 20) / 396 * 90 = 45. Row 470 is past the end of the travel, so
  // the value stops at 90.
  pointer_move(bar, 15, 42);
  pointer_button(1, true);
  EXPECT_EQ(self()->thumb_drag, 1);
  pointer_move(bar, 15, 240);
  EXPECT_NEAR(value(), 45.0, 1.0);
  pointer_move(bar, 15, 470);
  EXPECT_EQ(value(), 90.0);
  pointer_button(1, false);
  EXPECT_EQ(self()->thumb_drag, 0);
  EXPECT_EQ(releases, 1);
  // With the button up, moving the pointer must no longer change the value.
  pointer_move(bar, 15, 100);
  EXPECT_EQ(value(), 90.0);
}

TEST_F(ScrollBarTest, PageSizeChangeAloneDoesNotRedraw) {
  settle();
  adjustment->page_size = 20;
  gtk_adjustment_changed(adjustment);
  // This call also clears the pending area, so the second check sees only what the new upper bound
  // adds. The returned region belongs to the caller.
  GdkRegion *pending = gdk_window_get_update_area(bar->window);
  EXPECT_EQ(pending, nullptr);
  if (pending != nullptr)
    gdk_region_destroy(pending);
  adjustment->upper = 200;
  gtk_adjustment_changed(adjustment);
  pending = gdk_window_get_update_area(bar->window);
  EXPECT_NE(pending, nullptr);
  if (pending != nullptr)
    gdk_region_destroy(pending);
}

TEST_F(ScrollBarTest, ValueIsKeptWithinTheList) {
  plovan_scroll_bar_set_value(bar, 500);
  // The highest value is the upper bound less one page, 100 - 10, so the last page stays full.
  EXPECT_EQ(value(), 90.0);
  plovan_scroll_bar_set_value(bar, -5);
  EXPECT_EQ(value(), 0.0);
  EXPECT_EQ(plovan_scroll_bar_get_adjustment(bar), adjustment);
  // Keeps the old adjustment alive when the bar lets go of it, as it is still used below.
  g_object_ref(adjustment);
  GtkAdjustment *other = GTK_ADJUSTMENT(gtk_adjustment_new(5, 0, 10, 1, 1, 1));
  plovan_scroll_bar_set_adjustment(bar, other);
  EXPECT_EQ(plovan_scroll_bar_get_adjustment(bar), other);
  // The old adjustment no longer moves the bar.
  gtk_adjustment_set_value(adjustment, 40);
  EXPECT_EQ(self()->cached_value, 5);
  g_object_unref(adjustment);
}

TEST_F(ScrollBarTest, NotANumberFromTheAdjustmentBecomesTheStart) {
  // A position computed by a caller as 0 / 0 must not send the bar and its adjustment round for ever.
  plovan_scroll_bar_set_value(bar, 30);
  // NaN never equals itself, so comparing it with the last value would report a change each time
  // and emit again.
  adjustment->value = std::nan("");
  gtk_adjustment_value_changed(adjustment);
  EXPECT_EQ(value(), 0.0);
  // The same bad value, this time announced through "changed", the other signal that has to put it
  // right.
  adjustment->value = std::nan("");
  gtk_adjustment_changed(adjustment);
  EXPECT_EQ(value(), 0.0);
  settle();
}

}  // namespace
