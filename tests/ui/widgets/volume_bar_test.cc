/*
 * Drives a real volume bar in a window with synthetic pointer events and checks its value, its
 * drawing and its signals. The fixture counts the signals through pointers to its own fields, so
 * each test starts from zero. A press or drag at x gives (x - 20) / 200, held to 0..1, and is
 * announced by "dragged" or "button_release". The adjustment's "value_changed" stays silent for
 * the pointer and counts only changes made through gtk_adjustment_set_value.
 */
#include "ui/widgets/plovan_volume_bar.h"

#include <cmath>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

// A 240 x 40 value bar whose 200-pixel bar starts at x 20, with a 10 x 20 knob.
class VolumeBarTest : public GtkTest {
 protected:
  void SetUp() override {
    bar = plovan_volume_bar_new(nullptr);
    plovan_volume_bar_set_bar_pixbuf_file(bar, skins.add("bar.png", 200, 10, palette::grey).c_str());
    plovan_volume_bar_set_knob_pixbuf_file(bar, skins.add("knob.png", 10, 20, palette::cyan).c_str());
    adjustment = plovan_volume_bar_get_adjustment(bar);
    g_signal_connect(bar, "dragged", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }), &drags);
    g_signal_connect(bar, "button_release", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }), &releases);
    g_signal_connect(adjustment, "value_changed", G_CALLBACK(+[](GtkAdjustment *, int *n) { ++*n; }), &value_changes);
    keep(show_in_window(bar, 240, 40));
  }

  SkinDir skins;
  GtkWidget *bar = nullptr;
  GtkAdjustment *adjustment = nullptr;
  int drags = 0;
  int releases = 0;
  int value_changes = 0;
};

TEST_F(VolumeBarTest, PressSetsTheValueFromThePointer) {
  struct Case {
    double x;
    double value;
  };
  // x 70 gives (70 - 20) / 200 = 0.25; x 5 lies before the bar and x 235 gives 1.075, so they are
  // held to 0 and 1.
  for (const Case &c : {Case{5, 0.0}, Case{20, 0.0}, Case{70, 0.25}, Case{120, 0.5}, Case{235, 1.0}}) {
    SCOPED_TRACE(c.x);
    send_button(bar, GDK_BUTTON_PRESS, c.x, 20);
    EXPECT_DOUBLE_EQ(adjustment->value, c.value);
    send_button(bar, GDK_BUTTON_RELEASE, c.x, 20);
  }
  EXPECT_EQ(releases, 5);
  EXPECT_EQ(value_changes, 0);
}

TEST_F(VolumeBarTest, KnobSitsAtTheValue) {
  // Writing the field emits no signal, so the redraw has to be queued by hand.
  adjustment->value = 0.5;
  gtk_widget_queue_draw(bar);
  settle();
  // Centre 20 + 100 = 120: the knob covers 115..124.
  EXPECT_EQ(pixel_at(bar->window, 116, 20), palette::cyan.rgb());
  EXPECT_EQ(pixel_at(bar->window, 123, 20), palette::cyan.rgb());
  EXPECT_EQ(pixel_at(bar->window, 112, 20), palette::grey.rgb());
}

TEST_F(VolumeBarTest, DraggingEmitsDraggedButNoValueChanged) {
  pointer_move(bar, 40, 20);
  pointer_button(1, true);
  EXPECT_DOUBLE_EQ(adjustment->value, 0.1);
  pointer_move(bar, 100, 20);
  pointer_move(bar, 170, 20);
  EXPECT_GE(drags, 1);
  EXPECT_DOUBLE_EQ(adjustment->value, 0.75);
  pointer_button(1, false);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(value_changes, 0);
  int drags_before = drags;
  // Were the button still held, x 60 would give 0.2.
  pointer_move(bar, 60, 20);
  EXPECT_EQ(drags, drags_before);
  EXPECT_DOUBLE_EQ(adjustment->value, 0.75);
}

TEST_F(VolumeBarTest, HidingAHeldBarEndsThePress) {
  send_button(bar, GDK_BUTTON_PRESS, 70, 20);
  ASSERT_EQ(gtk_grab_get_current(), bar);
  gtk_widget_hide(bar);
  EXPECT_EQ(PLOVAN_VOLUME_BAR(bar)->pressed_button, 0);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_EQ(releases, 1);
}

TEST_F(VolumeBarTest, AdjustmentChangesAreClampedQuietly) {
  gtk_adjustment_set_value(adjustment, 0.3);
  EXPECT_NEAR(adjustment->value, 0.3, 1e-6);
  // The direct write skips the limits gtk_adjustment_set_value applies, leaving the clamping to
  // the bar's answer to "changed".
  adjustment->value = 7.0;
  gtk_adjustment_changed(adjustment);
  EXPECT_EQ(adjustment->value, 1.0);
  adjustment->value = std::nan("");
  gtk_adjustment_changed(adjustment);
  EXPECT_EQ(adjustment->value, 0.0) << "a position of 0 / 0 shows as the start";
  EXPECT_EQ(value_changes, 1);
}

}  // namespace
