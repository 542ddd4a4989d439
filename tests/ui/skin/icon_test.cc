/*
 * Looks icons up by name in the default GTK icon theme and checks what was loaded, not merely that
 * a file exists. The list icons are judged by their alpha values, and the busy icon by stepping
 * through its frames on a made-up clock.
 */
#include <gtk/gtk.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/skin/skin_files.h"

namespace {

// The list icons, in the order of the icon cache's slots (slot 9 has none).
const std::vector<std::string> list_icons = {
    "qgn_list_gene_cds_cls",
    "qgn_list_gene_fldr_cls",
    "qgn_list_gene_music_file",
    "qgn_list_gene_video_file",
    "qgn_list_gene_image_file",
    "qgn_list_gene_playlist",
    "qgn_list_gene_notsupported",
    "qgn_list_gene_forward",
    "qgn_list_tunelark_service",
    "qgn_list_gene_music_tunelark_playlist",
    "qgn_list_gene_music_tunelark_genre",
    "qgn_list_gene_music_tunelark_track",
    "qgn_list_gene_music_tunelark_station_root",
    "qgn_list_gene_music_tunelark_station",
    "qgn_list_gene_music_tunelark_artist",
    "qgn_list_gene_music_tunelark_all_artists",
    "qgn_list_gene_music_tunelark_sampler",
    "qgn_list_gene_music_tunelark_staffpicks",
    "qgn_list_gene_music_tunelark_album",
    "qgn_list_gene_music_tunelark_albums",
    "qgn_list_gene_music_tunelark_charts",
    "qgn_list_gene_music_tunelark_search",
    "qgn_list_gene_music_tunelark_my_library",
    "qgn_list_gene_music_tunelark_my_tunelark",
};

// Width stays 0 when the size name is not known, so the caller's comparison with 16 fails instead
// of using a stray value.
int menu_size() {
  int width = 0, height = 0;
  gtk_icon_size_lookup(gtk_icon_size_from_name("gtk-menu"), &width, &height);
  return width;
}

// Every list icon is found at the "gtk-menu" size without SVG, and is not a blank square.
TEST(ThemeIcons, ListIconsAtMenuSize) {
  // This must hold before the loop, because the pixel walk below has 16 rows and columns written
  // into it.
  ASSERT_EQ(menu_size(), 16);
  for (const std::string &name : list_icons) {
    SCOPED_TRACE(name);
    GdkPixbuf *icon = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name.c_str(), menu_size(),
                                               GTK_ICON_LOOKUP_NO_SVG, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 16);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 16);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(icon));
    int opaque = 0, clear = 0;
    const guchar *pixels = gdk_pixbuf_get_pixels(icon);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // With alpha a pixel takes four bytes, the fourth being alpha. Rows are stepped by the
        // rowstride because they may be padded.
        int alpha = pixels[y * gdk_pixbuf_get_rowstride(icon) + x * 4 + 3];
        // Values from 1 to 200 count as neither. Needing more than 10 of each among 256 pixels
        // rejects both an empty icon and a filled square.
        opaque += alpha > 200;
        clear += alpha == 0;
      }
    EXPECT_GT(opaque, 10);
    EXPECT_GT(clear, 10);
    g_object_unref(icon);
  }
}

// The busy icon is found as the animations look it up, and loads as an animation of several frames,
// each shown at least 100 ms.
TEST(ThemeIcons, BusyIconIsAnAnimation) {
  GtkIconInfo *info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), "qgn_indi_pball_a", menu_size(),
                                                 static_cast<GtkIconLookupFlags>(0));
  ASSERT_NE(info, nullptr);
  GdkPixbufAnimation *animation = gdk_pixbuf_animation_new_from_file(gtk_icon_info_get_filename(info), nullptr);
  // The file name belongs to the icon info, so the info is freed only after the animation has been
  // loaded.
  gtk_icon_info_free(info);
  ASSERT_NE(animation, nullptr);
  // GdkPixbuf calls an animation static when it holds just one image.
  EXPECT_FALSE(gdk_pixbuf_animation_is_static_image(animation));
  EXPECT_EQ(gdk_pixbuf_animation_get_width(animation), 16);
  EXPECT_EQ(gdk_pixbuf_animation_get_height(animation), 16);
  GTimeVal now{1000, 0};
  GdkPixbufAnimationIter *iter = gdk_pixbuf_animation_get_iter(animation, &now);
  std::vector<std::string> frames;
  for (int step = 0; step < 8; ++step) {
    int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
    EXPECT_GE(delay, 100) << "frame " << step;
    GdkPixbuf *frame = gdk_pixbuf_animation_iter_get_pixbuf(iter);
    // The bytes are copied because the pixbuf belongs to the iterator and may change when it
    // advances. The length covers 16 whole rows.
    frames.emplace_back(reinterpret_cast<const char *>(gdk_pixbuf_get_pixels(frame)),
                        static_cast<size_t>(gdk_pixbuf_get_rowstride(frame) * 16));
    // Milliseconds become microseconds, so 100 adds 100000. The minimum of 1 keeps the clock
    // moving forward even for a delay of 0 or -1.
    g_time_val_add(&now, std::max(delay, 1) * 1000);
    gdk_pixbuf_animation_iter_advance(iter, &now);
  }
  // Comparing the first three frames in neighbouring pairs shows that the picture really changes,
  // which a frame count alone would not.
  EXPECT_NE(frames[0], frames[1]);
  EXPECT_NE(frames[1], frames[2]);
  g_object_unref(iter);
  g_object_unref(animation);
}

}  // namespace
