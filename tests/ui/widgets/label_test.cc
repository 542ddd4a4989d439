/*
 * Checks a label's layout, clicks, icon, drawing and setters, both live and after it is destroyed.
 * The fixture shows one label in a window of its own and counts its "clicked" signals; the tests
 * then read the label's fields and Pango layout, or look for the first column of a colour in a
 * snapshot. Changes to a shown label need settle() before the pixels are probed.
 */
#include "ui/widgets/plovan_label.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

constexpr GdkColor text_red{0, 0xDC00, 0x1E00, 0x1E00};

// A 200 x 40 label with margins 10 and 5, drawn in red.
class LabelTest : public GtkTest {
 protected:
  void make(const char *text) {
    label = plovan_label_new(text);
    plovan_label_set_left_margin(self(), 10);
    plovan_label_set_right_margin(self(), 5);
    plovan_label_set_color(self(), &text_red);
    g_signal_connect(label, "clicked", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }), &clicks);
    keep(show_in_window(label, 200, 40));
  }

  PlovanLabel *self() { return PLOVAN_LABEL(label); }

  // Leftmost column holding a pixel of `colour`, -1 when none.
  int leftmost(Rgb colour) { return Snapshot(label->window).leftmost(colour, 0, 40); }

  GtkWidget *label = nullptr;
  int clicks = 0;
};

TEST_F(LabelTest, MarginsSetTheLayoutWidthAndStart) {
  make("MMMMMMMM");
  // 200 wide less the margins of 10 and 5 leaves 185, which Pango holds in its own units.
  EXPECT_EQ(pango_layout_get_width(self()->layout), 185 * PANGO_SCALE);
  int left = leftmost(palette::red.rgb());
  // The few columns of slack allow for the blank space a glyph has on its left.
  EXPECT_GE(left, 10);
  EXPECT_LT(left, 14);
}

TEST_F(LabelTest, ReleaseOnACharacterClicks) {
  make("Artist");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(self()->layout, &width, &height);
  struct Case {
    const char *what;
    double x, y;
    int clicks;
  };
  // The text starts at x = 10, so its right edge is at 10 + width: the second case falls 2 pixels
  // inside that edge, the third 20 beyond it.
  for (const Case &c : {Case{"first character", 12, 5, 1}, Case{"last character", 10.0 + width - 2, 5, 1},
                        Case{"past the end", 10.0 + width + 20, 5, 0}, Case{"below the text", 12, height + 5.0, 0},
                        Case{"in the left margin", 3, 5, 0}}) {
    SCOPED_TRACE(c.what);
    // The signal handler keeps a pointer to this counter, so it is reset for each case.
    clicks = 0;
    send_button(label, GDK_BUTTON_RELEASE, c.x, c.y);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(LabelTest, IconPrefixFollowsTheText) {
  SkinDir skins;
  make(nullptr);
  EXPECT_STREQ(plovan_label_get_text(self()), "");
  GdkPixbuf *icon = gdk_pixbuf_new_from_file(skins.add("icon.png", 12, 12, palette::blue).c_str(), nullptr);
  plovan_label_set_icon(self(), icon);
  g_object_unref(icon);

  plovan_label_set_text(self(), "Album");
  // With an icon set, the text reads back with a space in front; emptying the text below removes
  // the space and the icon together.
  EXPECT_STREQ(plovan_label_get_text(self()), " Album");
  EXPECT_EQ(self()->icon_shown, 1);
  settle();
  int icon_left = leftmost(palette::blue.rgb());
  // leftmost() gives -1 for a missing colour, which would pass the "left of the text" check on its
  // own.
  EXPECT_GE(icon_left, 10);
  EXPECT_LT(leftmost(palette::blue.rgb()), leftmost(palette::red.rgb()));

  plovan_label_set_text(self(), "");
  EXPECT_STREQ(plovan_label_get_text(self()), "");
  EXPECT_EQ(self()->icon_shown, 0);
  settle();
  EXPECT_EQ(leftmost(palette::blue.rgb()), -1);
}

TEST_F(LabelTest, DrawingLeavesTheSharedStyleColourAlone) {
  make("Title");
  GdkGCValues before;
  // Widgets of the same style share this GC, so a foreground left at red would show up in their
  // drawing too.
  gdk_gc_get_values(label->style->black_gc, &before);
  gtk_widget_queue_draw(label);
  settle();
  GdkGCValues after;
  gdk_gc_get_values(label->style->black_gc, &after);
  EXPECT_EQ(after.foreground.pixel, before.foreground.pixel);
  EXPECT_GE(leftmost(palette::red.rgb()), 0);
}

TEST_F(LabelTest, SettersIgnoreWhatTheyCannotUse) {
  make("Text");
  plovan_label_set_ellipsize(self(), PANGO_ELLIPSIZE_END);
  // One past PANGO_ELLIPSIZE_END, the last valid mode; the earlier mode has to stay.
  plovan_label_set_ellipsize(self(), 4);
  EXPECT_EQ(pango_layout_get_ellipsize(self()->layout), PANGO_ELLIPSIZE_END);
  plovan_label_set_icon(self(), nullptr);
  EXPECT_EQ(self()->icon, nullptr);
  plovan_label_set_text(self(), nullptr);
  EXPECT_STREQ(plovan_label_get_text(self()), "");
  EXPECT_EQ(plovan_label_get_text(nullptr), nullptr);
  plovan_label_set_escaped_text(self(), "<b>&</b>");
  EXPECT_STREQ(plovan_label_get_text(self()), "<b>&</b>");
}

TEST(LabelAfterDestroy, SettersAreQuietNoOps) {
  // Owning a reference keeps the object's memory valid after gtk_widget_destroy(), so the setters
  // run on a destroyed but not freed label.
  GtkWidget *widget = GTK_WIDGET(g_object_ref_sink(plovan_label_new("Title")));
  gtk_widget_destroy(widget);
  PlovanLabel *label = PLOVAN_LABEL(widget);
  GdkPixbuf *icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 4);
  // Any GLib warning or critical now aborts the test, which is how "quiet" is checked; the
  // previous mask is put back afterwards.
  GLogLevelFlags fatal =
      g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  plovan_label_set_text(label, "Late");
  plovan_label_set_escaped_text(label, "Late & later");
  plovan_label_set_color(label, &text_red);
  plovan_label_set_weight(label, PANGO_WEIGHT_BOLD);
  plovan_label_set_size(label, 12 * PANGO_SCALE);
  plovan_label_set_alignment(label, PANGO_ALIGN_CENTER);
  plovan_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  plovan_label_set_wrap(label, PANGO_WRAP_WORD);
  plovan_label_set_icon(label, icon);
  EXPECT_EQ(plovan_label_get_text(label), nullptr);
  g_log_set_always_fatal(fatal);
  EXPECT_EQ(label->color, nullptr);
  g_object_unref(icon);
  g_object_unref(widget);
}

}  // namespace
