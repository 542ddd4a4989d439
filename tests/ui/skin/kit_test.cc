#include <gtk/gtk.h>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/skin/skin_files.h"
#include "ui/skinned_dialog.h"
#include "ui/widgets/plovan_button.h"

namespace {

using namespace gtk_test;

const GdkColor dialog_colour{0, 0x5999, 0x91EB, 0xA666};
constexpr Rgb parent_colour{0, 160, 0};

// The kit's dialog pieces drawn with the real skin.
using KitWithSkinTest = GtkTest;

// Labelled buttons of the sizes the dialogs use get their image at exactly their own size, so that
// its rounded ends show whole, with the text inside.
TEST_F(KitWithSkinTest, LabelledButtonsFitTheirImage) {
  struct Case {
    int width, height;
  };
  for (const Case &c : {Case{120, 35}, Case{100, 35}, Case{140, 35}, Case{406, 84}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    GtkWidget *button = plovan_button_new_with_label("Next", c.width, c.height, &dialog_colour);
    GtkWidget *window = keep(show_in_window(button, c.width, c.height));
    GdkPixbuf *image = PLOVAN_BUTTON(button)->image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(image), c.width);
    EXPECT_EQ(gdk_pixbuf_get_height(image), c.height);
    Snapshot shot(button->window);
    // The corners show the dialog colour around the rounded face; the middle row holds light text.
    Rgb corner = shot.at(0, 0);
    EXPECT_TRUE(close_to(corner, Rgb{0x59, 0x91, 0xA6}, 24)) << corner;
    int light = 0;
    for (int x = 0; x < c.width; ++x) {
      Rgb p = shot.at(x, c.height / 2);
      light += p.r > 200 && p.g > 200 && p.b > 200;
    }
    EXPECT_GT(light, 3) << "the label's text";
    gtk_widget_hide(window);
  }
}

// The dialog's window takes its shape from the real skin: a corner pixel lies outside it.
TEST_F(KitWithSkinTest, SkinnedDialogHasRoundedCorners) {
  // A green ground behind the dialog, so that what lies outside its shape shows.
  GtkWidget *ground = gtk_event_box_new();
  GdkColor green{0, 0, 0xA000, 0};
  gtk_widget_modify_bg(ground, GTK_STATE_NORMAL, &green);
  GtkWidget *parent = keep(show_in_window(ground, 800, 480));
  GtkWidget *dialog = keep(skinned_dialog_new(GTK_WINDOW(parent), "Preferences"));
  gtk_widget_set_size_request(dialog, 500, 320);
  gtk_widget_show(dialog);
  spin_until([&] { return GTK_WIDGET_MAPPED(dialog); });
  settle();
  GdkPoint at{0, 0};
  gdk_window_get_origin(dialog->window, &at.x, &at.y);
  EXPECT_EQ(pixel_at(nullptr, at.x, at.y), parent_colour) << "top-left corner";
  EXPECT_EQ(pixel_at(nullptr, at.x + 499, at.y + 319), parent_colour) << "bottom-right corner";
  EXPECT_NE(pixel_at(nullptr, at.x + 250, at.y + 300), parent_colour);
  EXPECT_NE(pixel_at(nullptr, at.x + 1, at.y + 160), parent_colour) << "the edge between the corners";
}

}  // namespace
