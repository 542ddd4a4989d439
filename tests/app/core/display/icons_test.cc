// The icon cache over a temporary icon theme whose images the test draws.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "app/core/icons.h"
#include "app/core/item_kind.h"
#include "platform/hildon/hildon_icon_size.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/harness/gtk_harness.h"

namespace {

namespace fs = std::filesystem;

// Draws a small icon theme on disk, loads the icon table from it and checks which slots hold an
// image. make_theme comes before icons_load, so the folder is already on the search path when the
// names are looked up.
class Icons : public gtk_test::GtkTest {
 protected:
  void TearDown() override {
    // The table is global and outlives the fixture, so a test that ends early at an ASSERT must
    // not leave its images to the next. After a full run this is a second unload, which has to be
    // harmless.
    icons_unload();
    GtkTest::TearDown();
  }

  // A hicolor theme in a temporary folder, searched before the system's, holding `names` as
  // 16-pixel application icons.
  void make_theme(std::initializer_list<const char *> names) {
    fs::path apps = theme_ / "hicolor" / "16x16" / "apps";
    fs::create_directories(apps);
    // The stream is a temporary, closed at the end of this statement, so the index is complete on
    // disk before the theme is searched.
    std::ofstream(theme_ / "hicolor" / "index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nContext=Applications\n"
           "Type=Threshold\n";
    for (const char *name : names) {
      gtk_test::write_png((apps / (std::string(name) + ".png")).string(), 16, 16,
                          [](int, int) { return gtk_test::Rgba{200, 40, 40, 255}; });
    }
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), theme_.path().c_str());
  }

  tunelark::test::TempDir theme_;
};

TEST_F(Icons, PresentNamesLoadAtMenuSizeOthersStayEmpty) {
  make_theme({"qgn_list_gene_music_tunelark_track", "qgn_list_tunelark_service"});
  icons_load();
  gint menu = hildon_get_icon_pixel_size(gtk_icon_size_from_name("gtk-menu"));
  EXPECT_EQ(menu, 16);
  GdkPixbuf *track = icons_get(12);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(track), menu);
  EXPECT_EQ(gdk_pixbuf_get_height(track), menu);
  EXPECT_NE(icons_get(8), nullptr);
  // Comparing pointers shows that a kind shares the slot's image and gets no copy of its own.
  EXPECT_EQ(stunelark_kind_icon(ITEM_KIND_TRACK), track);
  EXPECT_EQ(stunelark_kind_icon(ITEM_KIND_SERVICE_ROOT), icons_get(8));
  EXPECT_EQ(icons_get(13), nullptr);  // not in the theme
  EXPECT_EQ(icons_get(9), nullptr);
  // 25 and -1 lie outside the slots that kinds map to, and must give nullptr rather than read past
  // the table.
  EXPECT_EQ(icons_get(25), nullptr);
  EXPECT_EQ(icons_get(-1), nullptr);
  EXPECT_EQ(stunelark_kind_icon(ITEM_KIND_AUDIO), nullptr);

  icons_unload();
  EXPECT_EQ(icons_get(12), nullptr);
}

}  // namespace
