#include "ui/widgets/background.h"
#include "ui/widgets/plovan_separator.h"
#include "ui/widgets/skin.h"

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/widgets/palette.h"

namespace {

using namespace gtk_test;

TEST(SkinPath, EveryNameGoesThroughTheSkinDirectory) {
  g_unsetenv("TUNELARK_SKIN_DIR");
  EXPECT_EQ(skin_path("plv_play.png"), "/usr/share/pixmaps/tunelark/plv_play.png");
  g_setenv("TUNELARK_SKIN_DIR", "/tmp/skins", TRUE);
  EXPECT_EQ(skin_path("plv_play.png"), "/tmp/skins/plv_play.png");
  g_unsetenv("TUNELARK_SKIN_DIR");
}

using BackgroundTest = GtkTest;

TEST_F(BackgroundTest, SeparatorShowsItsBackgroundImageWhenItHasAlpha) {
  SkinDir skins;
  GtkWidget *separator = plovan_separator_new();
  keep(show_in_window(separator, 40, 20));
  Rgb plain = pixel_at(separator->window, 5, 5);

  plovan_separator_set_background_file(separator, skins.add_opaque("opaque.png", 40, 20, {10, 10, 10}).c_str(), FALSE);
  gtk_widget_queue_draw(separator);
  settle();
  EXPECT_EQ(pixel_at(separator->window, 5, 5), plain) << "an image without alpha is refused";

  plovan_separator_set_background_file(separator, skins.add("line.png", 40, 20, palette::orange).c_str(), FALSE);
  gtk_widget_queue_draw(separator);
  settle();
  EXPECT_EQ(pixel_at(separator->window, 5, 5), palette::orange.rgb());

  plovan_separator_set_background_file(separator, skins.path("missing.png").c_str(), FALSE);
  gtk_widget_queue_draw(separator);
  settle();
  EXPECT_EQ(pixel_at(separator->window, 5, 5), palette::orange.rgb());
}

TEST_F(BackgroundTest, UnrealizedOrMissingWidgetIsLeftAlone) {
  GtkWidget *separator = plovan_separator_new();
  plovan_widget_set_background_file(separator, "/nonexistent.png", FALSE);
  plovan_widget_set_background_file(nullptr, "/nonexistent.png", FALSE);
  gtk_widget_destroy(separator);
}

}  // namespace
