/*
 * Shows widgets with background and part images read from skin files, and checks what reaches the
 * screen. The drawing tests write small PNGs into a temporary skin directory, hand their paths to
 * a widget, ask for a redraw, settle the main loop and then compare single pixels of the widget's
 * window. The settling has to come between a change and its pixel read. The last two tests mainly
 * ask that bad input is survived: a widget never shown, a null widget and files that cannot be
 * decoded.
 */
#include <fstream>

#include "ui/widgets/background.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/widgets/plovan_separator.h"
#include "ui/widgets/plovan_volume_bar.h"
#include "ui/widgets/skin.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

TEST(SkinPath, EveryNameGoesThroughTheSkinDirectory) {
  // A value inherited from the shell would take the place of the built-in directory and fail the
  // first expectation.
  g_unsetenv("TUNELARK_SKIN_DIR");
  std::string built_in = TUNELARK_SKIN_DIR;
  // The macro may come with or without its final slash, and one is added only when absent:
  // "/a/skins" and "/a/skins/" both give "/a/skins/plv_play.png".
  if (built_in.back() != '/')
    built_in += '/';
  EXPECT_EQ(skin_path("plv_play.png"), built_in + "plv_play.png");
  g_setenv("TUNELARK_SKIN_DIR", "/tmp/skins", TRUE);
  EXPECT_EQ(skin_path("plv_play.png"), "/tmp/skins/plv_play.png");
  // The environment belongs to the whole process, so the override must not outlive this test.
  g_unsetenv("TUNELARK_SKIN_DIR");
}

using BackgroundTest = GtkTest;

TEST_F(BackgroundTest, SeparatorShowsItsBackgroundImageWhenItHasAlpha) {
  SkinDir skins;
  GtkWidget *separator = plovan_separator_new();
  keep(show_in_window(separator, 40, 20));
  // The bare separator's colour comes from the theme, so it is sampled here instead of being
  // written down.
  Rgb plain = pixel_at(separator->window, 5, 5);

  plovan_separator_set_background_file(separator, skins.add_opaque("opaque.png", 40, 20, {10, 10, 10}).c_str(), FALSE);
  gtk_widget_queue_draw(separator);
  settle();
  EXPECT_EQ(pixel_at(separator->window, 5, 5), plain) << "an image without alpha is refused";

  plovan_separator_set_background_file(separator, skins.add("line.png", 40, 20, palette::orange).c_str(), FALSE);
  gtk_widget_queue_draw(separator);
  settle();
  EXPECT_EQ(pixel_at(separator->window, 5, 5), palette::orange.rgb());

  // A file that cannot be loaded does not clear the background: the earlier orange image stays,
  // and the pixel does not go back to `plain`.
  plovan_separator_set_background_file(separator, skins.path("missing.png").c_str(), FALSE);
  gtk_widget_queue_draw(separator);
  settle();
  EXPECT_EQ(pixel_at(separator->window, 5, 5), palette::orange.rgb());
}

// A label as tall as its text: its background keeps the image's top and bottom edges once, at
// its top and bottom, and repeats the middle between them (tiling the whole image ruled the text
// with the image's edges every image height).
TEST_F(BackgroundTest, AGrowingBackgroundKeepsItsEdgesOnceAndRepeatsItsMiddle) {
  SkinDir skins;
  // 40 rows: 10 red, 20 orange, 10 blue.
  std::string plate = skins.add("plate.png", 60, 40, [](int, int y) {
    return y < 10 ? palette::red : y < 30 ? palette::orange : palette::blue;
  });
  // Without text, the probes down x 30 meet nothing but the background.
  GtkWidget *label = plovan_label_new("");
  plovan_widget_set_background_grows(label);
  keep(show_in_window(label, 60, 300));
  plovan_label_set_background_file(label, plate.c_str(), FALSE);
  gtk_widget_queue_draw(label);
  settle();
  struct Row {
    int y;
    Rgba colour;
  };
  // At 300 rows, red takes 0 to 9, blue 290 to 299, and the 20 orange rows repeat 14 times
  // between. Tiling the whole image would show red at 45 (45 mod 40 is 5), blue at 150 and red at
  // 289.
  for (const Row &row : {Row{2, palette::red}, Row{12, palette::orange}, Row{45, palette::orange},
                         Row{150, palette::orange}, Row{289, palette::orange}, Row{295, palette::blue}}) {
    SCOPED_TRACE(row.y);
    EXPECT_EQ(pixel_at(label->window, 30, row.y), row.colour.rgb());
  }
  // Shorter again, the bottom edge follows.
  gtk_widget_set_size_request(label, 60, 100);
  // No redraw is asked for here: the change of size alone must bring one. At 100 rows the blue
  // edge takes 90 to 99.
  settle();
  EXPECT_EQ(pixel_at(label->window, 30, 95), palette::blue.rgb());
  EXPECT_EQ(pixel_at(label->window, 30, 85), palette::orange.rgb());
}

TEST_F(BackgroundTest, UnrealizedOrMissingWidgetIsLeftAlone) {
  // Never put in a window, the separator has no window of its own to draw on. The test expects no
  // value, just that both calls return.
  GtkWidget *separator = keep(plovan_separator_new());
  plovan_widget_set_background_file(separator, "/nonexistent.png", FALSE);
  plovan_widget_set_background_file(nullptr, "/nonexistent.png", FALSE);
}

// Skin files are outside input: a damaged one leaves the widget without that image (the animation
// loader may keep what part of a truncated file it could read) and nothing breaks drawing.
TEST_F(BackgroundTest, DamagedSkinFilesAreIgnored) {
  SkinDir skins;
  std::string whole = skins.add("whole.png", 40, 40, palette::orange);
  std::ifstream in(whole, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string truncated = skins.path("truncated.png");
  // The three files fail at different depths: this one has a valid start and breaks off in the
  // middle, the next has a PNG signature with no image behind it, and the last has no bytes.
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::string garbage = skins.path("garbage.png");
  std::ofstream(garbage, std::ios::binary) << "\x89PNG\r\n\x1a\n not an image at all";
  std::string empty = skins.path("empty.png");
  // Opening the stream creates the file, so this is an existing file of length 0 and not a missing
  // one.
  std::ofstream(empty, std::ios::binary).flush();

  for (const std::string &file : {truncated, garbage, empty}) {
    SCOPED_TRACE(file);
    const char *name = file.c_str();
    GtkWidget *button = plovan_button_new();
    plovan_button_set_image_file(PLOVAN_BUTTON(button), name);
    GtkWidget *scroll = plovan_scroll_bar_new(nullptr);
    plovan_scroll_bar_set_pixbuf_file(scroll, name);
    plovan_scroll_bar_set_part_pixbuf_files(scroll, name, name, name);
    GtkWidget *volume = plovan_volume_bar_new(nullptr);
    plovan_volume_bar_set_bar_pixbuf_file(volume, name);
    plovan_volume_bar_set_knob_pixbuf_file(volume, name);
    GtkWidget *animation = plovan_animation_new();
    plovan_animation_set_file(animation, name);
    GtkWidget *separator = plovan_separator_new();

    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    for (GtkWidget *widget : {button, scroll, volume, animation, separator}) {
      // Without an image a widget might ask for no room at all; five widgets of 40 pixels fill the
      // box's 200, so each has an area to draw.
      gtk_widget_set_size_request(widget, 40, 100);
      gtk_box_pack_start(GTK_BOX(box), widget, FALSE, FALSE, 0);
    }
    keep(show_in_window(box, 200, 100));
    plovan_separator_set_background_file(separator, name, FALSE);
    gtk_widget_queue_draw(box);
    settle();
    // By now the box has been drawn with the images missing; the fields show that no part of the
    // bad file was kept.
    EXPECT_EQ(PLOVAN_BUTTON(button)->image, nullptr);
    EXPECT_EQ(PLOVAN_SCROLL_BAR(scroll)->trough, nullptr);
    EXPECT_EQ(PLOVAN_SCROLL_BAR(scroll)->thumb_length, 0);
    EXPECT_EQ(PLOVAN_VOLUME_BAR(volume)->bar, nullptr);
  }
}

}  // namespace
