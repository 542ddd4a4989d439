#include "platform/hildon/hildon_icon_size.h"

#include "tests/ui/harness/gtk_harness.h"

namespace {

TEST(HildonIconSize, NamedSizesHaveTheirPixelsUnknownOnesNone) {
  EXPECT_EQ(hildon_get_icon_pixel_size(gtk_icon_size_from_name("gtk-menu")), 16);
  EXPECT_EQ(hildon_get_icon_pixel_size(GTK_ICON_SIZE_DIALOG), 48);
  // A size lives as long as the process: registered by the case's first run in it.
  GtkIconSize wide = gtk_icon_size_from_name("test-wide");
  if (wide == GTK_ICON_SIZE_INVALID)
    wide = gtk_icon_size_register("test-wide", 40, 20);
  EXPECT_EQ(hildon_get_icon_pixel_size(wide), 40);
  EXPECT_EQ(hildon_get_icon_pixel_size(GTK_ICON_SIZE_INVALID), 0);
  EXPECT_EQ(hildon_get_icon_pixel_size(static_cast<GtkIconSize>(1000)), 0);
}

}  // namespace
