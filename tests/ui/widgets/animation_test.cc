#include "ui/widgets/plovan_animation.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"
#include "ui/skin/gif_writer.h"

namespace {

using namespace gtk_test;

TEST(AnimationInterval, FirstDelayButAtLeast100Ms) {
  struct Case {
    int delay, interval;
  };
  for (const Case &c : {Case{40, 100}, Case{250, 250}, Case{-1, 100}, Case{100, 100}, Case{0, 100}}) {
    SCOPED_TRACE(c.delay);
    EXPECT_EQ(plovan_animation_frame_interval(c.delay), c.interval);
  }
}

// A 60 x 60 animation widget over an orange background.
class AnimationTest : public GtkTest {
 protected:
  void SetUp() override {
    widget = plovan_animation_new();
    keep(show_in_window(widget, 60, 60));
    plovan_animation_set_background_file(widget, skins.add("bg.png", 60, 60, palette::orange).c_str(), FALSE);
    gtk_widget_queue_draw(widget);
  }

  // A 20 x 20 animation of red then blue, the first frame lasting `first_cs`.
  std::string animation(const std::string &name, int first_cs) {
    std::string file = skins.path(name);
    auto colour = [](Rgba c) {
      return std::array<uint8_t, 3>{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)};
    };
    GifImage gif{20, 20, {colour(palette::red), colour(palette::blue)}, -1, {}};
    gif.frames.push_back({std::vector<uint8_t>(20 * 20, 0), first_cs});
    gif.frames.push_back({std::vector<uint8_t>(20 * 20, 1), 50});
    gif_write(file, gif);
    return file;
  }

  Rgb centre() {
    settle();
    return pixel_at(widget->window, 30, 30);
  }

  PlovanAnimation *self() { return PLOVAN_ANIMATION(widget); }

  SkinDir skins;
  GtkWidget *widget = nullptr;
};

TEST_F(AnimationTest, FrameTimerRunsAtTheFirstDelayButNoFaster) {
  struct Case {
    int first_cs;
    gint64 interval_ms;
  };
  for (const Case &c : {Case{4, 100}, Case{25, 250}}) {
    SCOPED_TRACE(c.first_cs);
    plovan_animation_set_file(widget, animation("spin" + std::to_string(c.first_cs) + ".gif", c.first_cs).c_str());
    ASSERT_NE(self()->frame_timer, 0u);
    gint64 due = source_due_in_ms(self()->frame_timer);
    EXPECT_GT(due, c.interval_ms - 20);
    EXPECT_LE(due, c.interval_ms);
  }
}

TEST_F(AnimationTest, PlayingShowsTheFrameAndStoppedOnlyTheBackground) {
  EXPECT_EQ(centre(), palette::orange.rgb());
  plovan_animation_set_file(widget, animation("spin.gif", 200).c_str());
  EXPECT_EQ(centre(), palette::red.rgb());
  EXPECT_EQ(pixel_at(widget->window, 5, 5), palette::orange.rgb());
  plovan_animation_set_playing(widget, FALSE);
  EXPECT_EQ(self()->frame_timer, 0u);
  EXPECT_EQ(centre(), palette::orange.rgb());
  plovan_animation_set_playing(widget, TRUE);
  EXPECT_EQ(centre(), palette::red.rgb());
}

// A hidden busy animation kept a 100 ms timer: an idle program woke ten times a second.
TEST_F(AnimationTest, NoTimerWhileHidden) {
  // The window's views are fixed containers that are hidden and shown, as the widget's parent.
  GtkWidget *view = gtk_widget_get_parent(widget);
  for (GtkWidget *hidden : {widget, view}) {
    plovan_animation_set_file(widget, animation("busy.gif", 200).c_str());
    ASSERT_NE(self()->frame_timer, 0u);
    gtk_widget_hide(hidden);
    EXPECT_EQ(self()->frame_timer, 0u) << (hidden == view ? "view" : "widget") << " hidden";
    EXPECT_EQ(self()->playing, 1) << "still asked to play";
    plovan_animation_set_playing(widget, TRUE);
    EXPECT_EQ(self()->frame_timer, 0u) << "asked again while hidden";
    gtk_widget_show(hidden);
    EXPECT_NE(self()->frame_timer, 0u) << "shown again";
    EXPECT_EQ(centre(), palette::red.rgb()) << "from the first frame";
  }
  // Parked beside the window, as a page beside the view: the next frame finds it off screen and
  // ends the timer; moved back into view, its expose starts it again.
  gtk_widget_set_size_request(view, 60, 60);  // the window does not grow to keep it in view
  gtk_fixed_move(GTK_FIXED(view), widget, 200, 0);
  EXPECT_TRUE(spin_until([&] { return self()->frame_timer == 0; }, 3000)) << "parked, at its next frame";
  gtk_fixed_move(GTK_FIXED(view), widget, 0, 0);
  EXPECT_TRUE(spin_until([&] { return self()->frame_timer != 0; }, 1000)) << "back in view";
  EXPECT_EQ(centre(), palette::red.rgb());
  // Never shown: never a timer.
  GtkWidget *unshown = plovan_animation_new();
  g_object_ref_sink(unshown);
  plovan_animation_set_file(unshown, animation("c.gif", 10).c_str());
  EXPECT_EQ(PLOVAN_ANIMATION(unshown)->frame_timer, 0u);
  gtk_widget_destroy(unshown);
  g_object_unref(unshown);
}

TEST_F(AnimationTest, FramesAdvanceWhilePlaying) {
  plovan_animation_set_file(widget, animation("fast.gif", 10).c_str());
  EXPECT_TRUE(spin_until([&] { return centre() == palette::blue.rgb(); }));
}

// The busy sign's icon comes from an idle: a stop asked before it must hold when it comes, or the
// spinner plays with nothing busy and its timer keeps the program awake.
TEST_F(AnimationTest, ARequestBeforeTheFileHoldsWhenItComes) {
  plovan_animation_set_playing(widget, TRUE);
  plovan_animation_set_playing(widget, FALSE);
  EXPECT_EQ(self()->playing, 0);
  plovan_animation_set_file(widget, animation("a.gif", 200).c_str());
  EXPECT_EQ(self()->frame_timer, 0u);
  settle();
  EXPECT_EQ(self()->frame_timer, 0u) << "once the main loop is idle";
  EXPECT_EQ(centre(), palette::orange.rgb());

  // Asked to play before any file, it plays as soon as one comes.
  GtkWidget *other = plovan_animation_new();
  keep(show_in_window(other, 60, 60));
  plovan_animation_set_playing(other, TRUE);
  plovan_animation_set_file(other, animation("b.gif", 200).c_str());
  settle();
  EXPECT_NE(PLOVAN_ANIMATION(other)->frame_timer, 0u);
}

TEST_F(AnimationTest, PlayingStateCarriesAcrossFiles) {
  plovan_animation_set_file(widget, animation("a.gif", 200).c_str());
  EXPECT_NE(self()->frame_timer, 0u);

  // An unreadable file leaves the widget empty but still asked to play: the next file plays.
  plovan_animation_set_file(widget, skins.path("missing.gif").c_str());
  EXPECT_EQ(self()->animation, nullptr);
  EXPECT_EQ(self()->frame_timer, 0u);
  EXPECT_EQ(centre(), palette::orange.rgb());
  plovan_animation_set_file(widget, animation("b.gif", 200).c_str());
  EXPECT_NE(self()->frame_timer, 0u);
  EXPECT_EQ(centre(), palette::red.rgb());

  // Stopped, a new file stays stopped.
  plovan_animation_set_playing(widget, FALSE);
  plovan_animation_set_file(widget, animation("c.gif", 200).c_str());
  EXPECT_EQ(self()->frame_timer, 0u);
  EXPECT_EQ(centre(), palette::orange.rgb());
}

}  // namespace
