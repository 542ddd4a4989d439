#include "ui/widgets/plovan_album_art.h"

#include <vector>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

constexpr int width = 200, height = 160;
const Rgb white{255, 255, 255};

// A 200 x 160 art on a grey background, with a 100 x 80 red picture, a green left overlay, a
// blue right overlay (both 20 x 40) and a yellow 16 x 16 corner overlay.
class AlbumArtTest : public GtkTest {
 protected:
  void SetUp() override {
    widget = plovan_album_art_new();
    window = keep(show_in_window(widget, width, height));
    // Overlays do not redraw: the picture that follows does.
    plovan_album_art_set_left_overlay(widget, skins.add("left.png", 20, 40, palette::green).c_str());
    plovan_album_art_set_right_overlay(widget, skins.add("right.png", 20, 40, palette::blue).c_str());
    plovan_album_art_set_corner_overlay(widget, skins.add("corner.png", 16, 16, palette::yellow).c_str());
    GdkColor grey{0, 90 * 257, 90 * 257, 90 * 257};
    plovan_album_art_set_background_color(widget, &grey);
    GdkPixbuf *picture = gdk_pixbuf_new_from_file(skins.add("picture.png", 100, 80, palette::red).c_str(), nullptr);
    plovan_album_art_set_pixbuf(widget, picture);
    g_object_unref(picture);
    clicks = 0;
    g_signal_connect(widget, "clicked", G_CALLBACK(+[](GtkWidget *, gpointer data) { ++*static_cast<int *>(data); }),
                     &clicks);
  }

  PlovanAlbumArt *self() { return PLOVAN_ALBUM_ART(widget); }

  Rgb at(int x, int y) {
    settle();
    return pixel_at(widget->window, x, y);
  }

  // Whether any pixel of the bottom strip is the caption's white.
  bool caption_visible() {
    settle();
    Snapshot shot(widget->window);
    for (int y = height - 40; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (shot.at(x, y) == white)
          return true;
    return false;
  }

  // Runs the main loop until the slide-out ends, noting the slide fraction after each change.
  std::vector<float> run_slide() {
    std::vector<float> seen;
    spin_until([&] {
      if (seen.empty() || seen.back() != self()->slide_fraction)
        seen.push_back(self()->slide_fraction);
      return self()->caption_shown == 0 && self()->slide_timer == 0;
    });
    return seen;
  }

  SkinDir skins;
  GtkWidget *widget = nullptr;
  GtkWidget *window = nullptr;
  int clicks = 0;
};

TEST_F(AlbumArtTest, DrawsThePictureCentredOnItsBackground) {
  EXPECT_EQ(at(width / 2, height / 2), palette::red.rgb());
  EXPECT_EQ(at(50, 40), palette::red.rgb());
  EXPECT_EQ(at(149, 119), palette::red.rgb());
  EXPECT_EQ(at(49, 40), palette::grey.rgb());
  EXPECT_EQ(at(150, 120), palette::grey.rgb());

  plovan_album_art_set_pixbuf(widget, nullptr);
  EXPECT_EQ(at(width / 2, height / 2), palette::grey.rgb());
}

TEST_F(AlbumArtTest, CaptionTimeDefaultsToTwoSeconds) {
  struct Case {
    gint ms;
    gint64 due_ms;
  };
  plovan_album_art_set_caption(widget, "Please wait");
  for (const Case &c : {Case{-1, 2000}, Case{10000, 10000}, Case{500, 500}}) {
    SCOPED_TRACE(c.ms);
    plovan_album_art_show_caption(widget, c.ms);
    ASSERT_NE(self()->caption_timer, 0u);
    gint64 due = source_due_in_ms(self()->caption_timer);
    EXPECT_GT(due, c.due_ms - 50);
    EXPECT_LE(due, c.due_ms);
  }

  // Without a caption the overlays come back in place, and stay there.
  plovan_album_art_set_caption(widget, nullptr);
  plovan_album_art_show_caption(widget, -1);
  EXPECT_EQ(self()->caption_timer, 0u);
  EXPECT_EQ(self()->caption_shown, 1);
  EXPECT_EQ(at(5, height / 2), palette::green.rgb());
}

TEST_F(AlbumArtTest, CaptionAndOverlaysSlideOutAtTheSeventhTick) {
  plovan_album_art_set_caption(widget, "Please wait");
  // Long enough for the probes to see everything in place before the slide starts.
  plovan_album_art_show_caption(widget, 1000);
  EXPECT_TRUE(caption_visible());
  EXPECT_EQ(at(5, height / 2), palette::green.rgb());
  EXPECT_EQ(at(width - 5, height / 2), palette::blue.rgb());

  // The caption's end redraws once (0.05); each tick then redraws three strips (0.15 each).
  std::vector<float> seen = run_slide();
  const std::vector<float> expected{0.0f, 0.05f, 0.20f, 0.35f, 0.50f, 0.65f, 0.80f, 0.95f, 1.10f};
  ASSERT_EQ(seen.size(), expected.size()) << testing::PrintToString(seen);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(seen[i], expected[i], 1e-4) << "step " << i;

  EXPECT_FALSE(caption_visible());
  EXPECT_EQ(at(5, height / 2), palette::grey.rgb());
  EXPECT_EQ(at(width - 5, height / 2), palette::grey.rgb());
  EXPECT_EQ(at(width / 2, height / 2), palette::red.rgb());
}

TEST_F(AlbumArtTest, CaptionShownMidSlideStays) {
  plovan_album_art_set_caption(widget, "Please wait");
  plovan_album_art_show_caption(widget, 0);
  ASSERT_TRUE(spin_until([&] { return self()->slide_fraction > 0.3f; }));
  ASSERT_NE(self()->slide_timer, 0u);

  plovan_album_art_show_caption(widget, 10000);
  EXPECT_EQ(self()->slide_timer, 0u);
  spin_until([] { return false; }, 100);
  EXPECT_EQ(self()->caption_shown, 1);
  EXPECT_EQ(self()->slide_fraction, 0.0f);
  EXPECT_TRUE(caption_visible());
  EXPECT_EQ(at(5, height / 2), palette::green.rgb());
}

TEST_F(AlbumArtTest, CornerOverlayOnlyWhileSensitive) {
  const int x = width - 16 - 10 + 8, y = 10 + 8;
  EXPECT_EQ(at(x, y), palette::yellow.rgb());
  gtk_widget_set_sensitive(widget, FALSE);
  EXPECT_EQ(at(x, y), palette::grey.rgb());
  gtk_widget_set_sensitive(widget, TRUE);
  EXPECT_EQ(at(x, y), palette::yellow.rgb());
}

TEST_F(AlbumArtTest, ClickedAfterPressAndReleaseAnywhereWhileSensitive) {
  // Insensitive: the press and release never reach the widget.
  gtk_widget_set_sensitive(widget, FALSE);
  pointer_move(widget, 100, 80);
  pointer_button(1, true);
  pointer_button(1, false);
  EXPECT_EQ(clicks, 0);

  // Sensitive: a release far outside still ends the tap.
  gtk_widget_set_sensitive(widget, TRUE);
  pointer_button(1, true);
  pointer_move(widget, width + 300, height + 200);
  pointer_button(1, false);
  EXPECT_EQ(clicks, 1);
  pointer_park();

  // A release without a press of its own is no tap.
  send_button(widget, GDK_BUTTON_RELEASE, 10, 10);
  EXPECT_EQ(clicks, 1);
}

TEST_F(AlbumArtTest, DestroyStopsTheTimersAndLateCallsAreQuiet) {
  GtkWidget *art = plovan_album_art_new();
  GtkWidget *own_window = show_in_window(art, 60, 60);
  plovan_album_art_set_caption(art, "Please wait");
  plovan_album_art_show_caption(art, 5);
  const guint caption_timer = PLOVAN_ALBUM_ART(art)->caption_timer;
  g_object_ref(art);
  gtk_widget_destroy(own_window);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, caption_timer), nullptr);
  // A post arriving after the window went changes nothing and starts no timer.
  plovan_album_art_set_caption(art, "late");
  plovan_album_art_show_caption(art, 5);
  plovan_album_art_set_pixbuf(art, nullptr);
  EXPECT_EQ(PLOVAN_ALBUM_ART(art)->caption, nullptr);
  EXPECT_EQ(PLOVAN_ALBUM_ART(art)->caption_timer, 0u);
  spin_until([] { return false; }, 50);
  g_object_unref(art);
}

}  // namespace
