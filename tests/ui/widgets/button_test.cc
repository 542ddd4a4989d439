/*
 * Drives the image button with made-up pointer and focus events and checks its clicks, its drawing
 * and its fields. A press and release give a click and start a pause, during which further presses
 * are dropped until the main loop runs the debounce timer. Tests therefore control time by when
 * they let the loop run, and settle it before reading pixels. The labelled buttons, which take
 * their face from a skin file chosen by width, have a fixture of their own that writes those files
 * before making the button.
 */
#include "ui/widgets/plovan_button.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

// A 60 x 60 button showing a 20 x 20 red face, in a window of its own.
class ButtonTest : public GtkTest {
 protected:
  void SetUp() override {
    button = plovan_button_new();
    plovan_button_set_image_file(PLOVAN_BUTTON(button), skins.add("face.png", 20, 20, palette::red).c_str());
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    // The handler writes through `&clicks`, so the fixture must outlive the button's signals.
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget *, int *n) { ++*n; }), &clicks);
    keep(show_in_window(button, 60, 60));
  }

  // Sends no enter event: the caller has to bring the pointer inside first. The point 30, 30 is
  // the middle of the button and lies on the face both idle and held.
  void tap() {
    send_button(button, GDK_BUTTON_PRESS, 30, 30);
    send_button(button, GDK_BUTTON_RELEASE, 30, 30);
  }

  PlovanButton *self() { return PLOVAN_BUTTON(button); }

  SkinDir skins;
  GtkWidget *button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, OneTapGivesOneClick) {
  send_crossing(button, GDK_ENTER_NOTIFY);
  tap();
  EXPECT_EQ(clicks, 1);
}

// The face is centred at (60 - 20) / 2 = 20, and holding shifts it by two pixels each way. Of the
// probes, 18, 40 is red only when held and 39, 20 only when idle.
TEST_F(ButtonTest, HeldFaceMovesLeftAndDown) {
  send_crossing(button, GDK_ENTER_NOTIFY);
  settle();
  // Idle, the face covers 20..39 both ways.
  EXPECT_EQ(pixel_at(button->window, 20, 20), palette::red.rgb());
  EXPECT_EQ(pixel_at(button->window, 39, 20), palette::red.rgb());
  EXPECT_NE(pixel_at(button->window, 18, 40), palette::red.rgb());

  send_button(button, GDK_BUTTON_PRESS, 30, 30);
  settle();
  // Held, it covers 18..37 across and 22..41 down.
  EXPECT_EQ(pixel_at(button->window, 18, 40), palette::red.rgb());
  EXPECT_NE(pixel_at(button->window, 39, 20), palette::red.rgb());
  // Row 21 is just above the held face's top row, so a shift of one pixel down instead of two
  // would fail here.
  EXPECT_NE(pixel_at(button->window, 20, 21), palette::red.rgb());

  // Leaving while held puts the face back; coming back moves it again.
  send_crossing(button, GDK_LEAVE_NOTIFY);
  settle();
  EXPECT_EQ(pixel_at(button->window, 39, 20), palette::red.rgb());
  send_crossing(button, GDK_ENTER_NOTIFY);
  settle();
  EXPECT_EQ(pixel_at(button->window, 18, 40), palette::red.rgb());
}

// The pause follows the release and not the click: no click is counted, yet `debouncing` is set.
// `pressed` must be cleared too, or the button would still count as held.
TEST_F(ButtonTest, ReleaseOutsideDoesNotClickButStillPauses) {
  send_crossing(button, GDK_ENTER_NOTIFY);
  send_button(button, GDK_BUTTON_PRESS, 30, 30);
  send_crossing(button, GDK_LEAVE_NOTIFY);
  send_button(button, GDK_BUTTON_RELEASE, 90, 90);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(self()->debouncing, 1);
  EXPECT_EQ(self()->pressed, 0);
}

TEST_F(ButtonTest, SecondTapWithinThePauseIsIgnored) {
  send_crossing(button, GDK_ENTER_NOTIFY);
  tap();
  ASSERT_EQ(clicks, 1);
  // The release has just started the timer, so nearly the whole pause should be left; the lower
  // bound leaves room for a slow machine.
  gint64 due = source_due_in_ms(self()->debounce_timer);
  EXPECT_GT(due, 150);
  EXPECT_LE(due, gint64{plovan_button_debounce_ms});

  // The main loop has not run the timer yet, so this tap falls within the pause.
  send_button(button, GDK_BUTTON_PRESS, 30, 30);
  // The press itself is dropped, not just the click, so the release after it has nothing to
  // complete.
  EXPECT_EQ(self()->pressed, 0);
  send_button(button, GDK_BUTTON_RELEASE, 30, 30);
  EXPECT_EQ(clicks, 1);

  gint64 start = g_get_monotonic_time();
  ASSERT_TRUE(spin_until([&] { return self()->debouncing == 0; }));
  // The monotonic clock counts microseconds, hence the factor 1000. The timer was already running
  // when `start` was read, so up to 50 ms of the pause may be missing from the measure.
  EXPECT_GE(g_get_monotonic_time() - start, gint64{plovan_button_debounce_ms - 50} * 1000);
  tap();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, DisabledOrImagelessButtonDrawsNothing) {
  // The face begins at 20, 20, so this pixel shows what lies under the button and serves as the
  // colour of nothing drawn.
  Rgb empty = pixel_at(button->window, 2, 2);
  plovan_button_set_draw_enabled(self(), 0);
  settle();
  EXPECT_EQ(pixel_at(button->window, 30, 30), empty);
  plovan_button_set_draw_enabled(self(), 1);
  settle();
  EXPECT_EQ(pixel_at(button->window, 30, 30), palette::red.rgb());
  plovan_button_set_image_file(self(), nullptr);
  settle();
  EXPECT_EQ(pixel_at(button->window, 30, 30), empty);
}

// Labelled buttons: the skin by width, stretched to the button, and the default height.
class LabelledButtonTest : public GtkTest {
 protected:
  SkinDir skins;
  // The fields are pixel, red, green and blue, with 16 bits to a colour: 0x5999 is 22937 of 65535,
  // or 35 percent.
  GdkColor background{0, 0x5999, 0x91EB, 0xA666};
};

// The limit is inclusive: 300 still takes the smaller skin and 301 is the first width to take the
// big one. The height of -1 becomes 35, while 40 is kept.
TEST_F(LabelledButtonTest, WidthPicksTheSkinAndNegativeHeightMeans35) {
  skins.add("search_dlg_empty_btn.png", 10, 10, palette::green);
  skins.add("search_dlg_empty_big_btn.png", 10, 10, palette::blue);
  struct Case {
    int width;
    int height;
    Rgba face;
    int expected_height;
  };
  for (const Case &c : {Case{300, -1, palette::green, 35}, Case{301, 40, palette::blue, 40}}) {
    SCOPED_TRACE(c.width);
    GtkWidget *button = plovan_button_new_with_label("OK", c.width, c.height, &background);
    GtkRequisition request;
    gtk_widget_size_request(button, &request);
    EXPECT_EQ(request.width, c.width);
    EXPECT_EQ(request.height, c.expected_height);
    GdkPixbuf *image = PLOVAN_BUTTON(button)->image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(image), c.width);
    EXPECT_EQ(gdk_pixbuf_get_height(image), c.expected_height);
    GtkWidget *window = keep(show_in_window(button, c.width, c.expected_height));
    // Probes near two opposite corners show that the 10 x 10 skin was stretched over the whole
    // button and not drawn once at its top left.
    EXPECT_EQ(pixel_at(button->window, 2, 2), c.face.rgb());
    EXPECT_EQ(pixel_at(button->window, c.width - 2, c.expected_height - 2), c.face.rgb());
    EXPECT_STREQ(pango_layout_get_text(PLOVAN_BUTTON(button)->label), "OK");
    gtk_widget_destroy(window);
  }
}

// Going from 100 x 30 to 140 x 30 changes just the width, so the very same pixbuf must remain
// while the label's layout follows the new width. From there, 150 x 40 changes both sides and the
// image is scaled anew.
TEST_F(LabelledButtonTest, AllocationChangingOneSideKeepsTheImage) {
  skins.add("search_dlg_empty_btn.png", 10, 10, palette::green);
  GtkWidget *button = keep(plovan_button_new_with_label("Wide", 100, 30, &background));
  GdkPixbuf *image = PLOVAN_BUTTON(button)->image;
  GtkAllocation wider{0, 0, 140, 30};
  gtk_widget_size_allocate(button, &wider);
  EXPECT_EQ(PLOVAN_BUTTON(button)->image, image);
  EXPECT_EQ(pango_layout_get_width(PLOVAN_BUTTON(button)->label), 140 * PANGO_SCALE);
  GtkAllocation both{0, 0, 150, 40};
  gtk_widget_size_allocate(button, &both);
  EXPECT_EQ(gdk_pixbuf_get_width(PLOVAN_BUTTON(button)->image), 150);
  EXPECT_EQ(gdk_pixbuf_get_height(PLOVAN_BUTTON(button)->image), 40);
}

// A button made without a label has no layout, and setting a text must not create one. The null
// button in the last call just has to be tolerated.
TEST_F(LabelledButtonTest, SetLabelOnPlainButtonOnlyRedraws) {
  GtkWidget *plain = keep(plovan_button_new());
  plovan_button_set_label(PLOVAN_BUTTON(plain), "ignored");
  EXPECT_EQ(PLOVAN_BUTTON(plain)->label, nullptr);
  plovan_button_set_label(nullptr, "ignored");
}

}  // namespace

namespace {

// Pixels of row `y` of a button that differ from `face`, away from its left and right edges.
int marked_pixels(GtkWidget *button, int y, Rgb face) {
  Snapshot shot(button->window);
  int marked = 0;
  // Five columns are skipped at each end to leave out the upright sides of a focus frame; a button
  // 100 wide has 90 pixels counted, x 5 to 94.
  for (int x = 5; x < button->allocation.width - 5; ++x)
    marked += shot.at(x, y) == face ? 0 : 1;
  return marked;
}

TEST_F(LabelledButtonTest, OnlyAFocusableButtonTakesTheFocusAndShowsIt) {
  skins.add("search_dlg_empty_btn.png", 10, 10, palette::green);
  GtkWidget *box = gtk_hbox_new(FALSE, 0);
  // Empty labels keep text out of the rows whose pixels are counted.
  GtkWidget *plain = plovan_button_new_with_label("", 100, 35, &background);
  GtkWidget *focusable = plovan_button_new_with_label("", 100, 35, &background);
  plovan_button_set_focusable(PLOVAN_BUTTON(focusable), TRUE);
  gtk_box_pack_start(GTK_BOX(box), plain, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), focusable, FALSE, FALSE, 0);
  GtkWidget *window = keep(show_in_window(box, 200, 35));
  // gtk_widget_has_focus is true only while the toplevel has the focus as well;
  // gtk_widget_is_focus asks just for the window's focus widget.
  send_focus(window, true);

  gtk_widget_grab_focus(plain);
  EXPECT_FALSE(gtk_widget_is_focus(plain));
  gtk_widget_grab_focus(focusable);
  settle();
  EXPECT_TRUE(gtk_widget_has_focus(focusable));
  // The frame runs two pixels inside the edge; the face elsewhere is untouched.
  EXPECT_GT(marked_pixels(focusable, 2, palette::green.rgb()), 20);
  // Row 17 is the middle of the 35 rows, well inside the frame.
  EXPECT_EQ(marked_pixels(focusable, 17, palette::green.rgb()), 0);
  EXPECT_EQ(marked_pixels(plain, 2, palette::green.rgb()), 0);

  // Taking the ability away must also give up the focus already held and erase the frame, with no
  // redraw asked for here.
  plovan_button_set_focusable(PLOVAN_BUTTON(focusable), FALSE);
  settle();
  EXPECT_FALSE(gtk_widget_is_focus(focusable));
  EXPECT_EQ(marked_pixels(focusable, 2, palette::green.rgb()), 0);
}

}  // namespace
