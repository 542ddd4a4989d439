// The play-queue view under the test X server: the current row's arrow, the buttons by row
// count, and a second tap on the selected row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/icons.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "tests/app/playlist/queue_fixture.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/temp_dir.h"
#include "ui/widgets/skin.h"

namespace tunelark::test {
namespace {

namespace fs = std::filesystem;

constexpr gtk_test::Rgba kArrow = {220, 30, 30, 255};
constexpr gtk_test::Rgba kTrackIcon = {30, 30, 220, 255};

class ViewTest : public QueueTest {
 protected:
  void SetUp() override {
    QueueTest::SetUp();
    // The arrow and the track icon in a theme of the test's own.
    fs::path apps = theme_.path() / "hicolor" / "16x16" / "apps";
    fs::create_directories(apps);
    std::ofstream(theme_.path() / "hicolor" / "index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Threshold\n";
    gtk_test::write_png((apps / "qgn_list_gene_forward.png").string(), 16, 16, [](int, int) { return kArrow; });
    gtk_test::write_png((apps / "qgn_list_gene_music_tunelark_track.png").string(), 16, 16,
                        [](int, int) { return kTrackIcon; });
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), theme_.path().c_str());
    icons_load();
    window_ = keep(gtk_test::show_in_window(widgets_.playlist_view, 319, 373));
  }
  void TearDown() override {
    icons_unload();
    QueueTest::TearDown();
  }

  // Whether the icon cell of `row` shows `colour` somewhere.
  bool icon_shows(int row, gtk_test::Rgba colour) {
    gtk_test::settle();
    GdkWindow *bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widgets_.playlist_view));
    gtk_test::Snapshot snapshot(bin);
    for (int y = row * 32; y < row * 32 + 32; y++) {
      for (int x = 279; x < 319; x++) {
        if (gtk_test::close_to(snapshot.at(x, y), colour.rgb(), 8)) {
          return true;
        }
      }
    }
    return false;
  }

  void tap(int row) {
    GdkEventButton event = {};
    event.type = GDK_BUTTON_PRESS;
    event.window = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widgets_.playlist_view));
    event.x = 100;
    event.y = row * 32 + 16;
    event.button = 1;
    playlist_button_release(widgets_.playlist_view, &event, &widgets_);
  }

  TempDir theme_;
  GtkWidget *window_ = nullptr;
};

TEST_F(ViewTest, TheCurrentRowShowsTheArrow) {
  for (const char *title : {"First track", "Second track", "Third track"}) {
    add(title);
  }
  playlist_set_current_index(1);
  playlist_queue_redraw(&widgets_);
  EXPECT_TRUE(icon_shows(1, kArrow));
  EXPECT_FALSE(icon_shows(0, kArrow));
  EXPECT_TRUE(icon_shows(0, kTrackIcon));
  EXPECT_TRUE(icon_shows(2, kTrackIcon));
  gtk_test::save_screenshot(window_, "playlist.png");
}

TEST_F(ViewTest, ButtonsFollowTheRowCount) {
  struct Face {
    GtkWidget *button;
    gtk_test::Rgb with_rows, without_rows;
  };
  const Face faces[] = {
      {widgets_.playing_button, {200, 200, 10}, {100, 100, 10}},
      {widgets_.playlist_up_button, {10, 200, 10}, {10, 100, 10}},
      {widgets_.playlist_remove_button, {200, 10, 10}, {100, 10, 10}},
      {widgets_.playlist_down_button, {10, 10, 200}, {10, 10, 100}},
  };
  add("A");
  for (const Face &f : faces) {
    EXPECT_TRUE(gtk_widget_get_sensitive(f.button));
    EXPECT_EQ(face(f.button), f.with_rows);
  }
  EXPECT_TRUE(gtk_widget_get_sensitive(widgets_.playlist_menu_clear_item));
  select(0);
  playlist_remove_selected(&widgets_);
  for (const Face &f : faces) {
    EXPECT_FALSE(gtk_widget_get_sensitive(f.button));
    EXPECT_EQ(face(f.button), f.without_rows);
  }
  EXPECT_FALSE(gtk_widget_get_sensitive(widgets_.playlist_menu_clear_item));
}

TEST_F(ViewTest, ASecondTapOnTheSelectedRowPlaysIt) {
  for (const char *title : {"A", "B", "C"}) {
    add(title);
  }
  select(0);
  gtk_test::settle();
  tap(2);  // the first tap only selects (the view does that after this handler)
  EXPECT_EQ(queued(), "");
  select(2);
  tap(2);
  EXPECT_EQ(playlist_get_current_index(), 2);
  EXPECT_EQ(queued(), "STOP SET_MEDIA PLAY");
  EXPECT_FALSE(renderer_get_ended());
}

// A restore asks to scroll to its current row from an idle; a sign-out that empties the queue
// first left the scroll to a view without rows, which GTK refuses with a critical.
TEST_F(ViewTest, AScrollDueAfterTheQueueWasEmptiedDoesNothing) {
  static int criticals = 0;
  criticals = 0;
  guint handler = g_log_set_handler(
      "Gtk", G_LOG_LEVEL_CRITICAL, [](const gchar *, GLogLevelFlags, const gchar *, gpointer) { criticals++; },
      nullptr);
  for (const char *title : {"A", "B", "C"}) {
    add(title, 72, TRUE);  // each scrolls to its row
  }
  playlist_clear_later(&widgets_);
  gtk_test::spin();
  g_log_remove_handler("Gtk", handler);
  EXPECT_EQ(playlist_get_count(), 0);
  EXPECT_EQ(criticals, 0);
}

// The queue drawn with the skin and icons the build made, saved for a human look.
class BuildSkinTest : public gtk_test::GtkTest {
 protected:
  void TearDown() override {
    playlist_model_free(&widgets_);
    icons_unload();
    g_unsetenv("TUNELARK_SKIN_DIR");
    GtkTest::TearDown();
  }
  AppWidgets widgets_;
};

TEST_F(BuildSkinTest, QueueScreenshot) {
  g_setenv("TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR, TRUE);
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), TUNELARK_BUILD_ICON_DIR);
  icons_load();
  widgets_.playlist_view = gtk_tree_view_new();
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(widgets_.playlist_view), FALSE);
  ASSERT_TRUE(playlist_model_create(&widgets_));
  const struct {
    const char *title;
    int kind;
  } rows[] = {{"Harbour Lights", 72}, {"Slow Rivers", 72}, {"Northern Radio", 76}, {"Café Nocturne", 75}};
  for (const auto &row : rows) {
    playlist_add_item(&widgets_, row.title, "TunelarkOnline", "Tra.x", row.kind, FALSE);
  }
  playlist_set_current_index(1);
  GtkWidget *window = keep(gtk_test::show_in_window(widgets_.playlist_view, 319, 373));
  // The list's ground, as the main window gives it.
  GdkPixbuf *ground = gdk_pixbuf_new_from_file(skin_path("plv_pls_bg.png").c_str(), nullptr);
  ASSERT_NE(ground, nullptr);
  GdkPixmap *pixmap = nullptr;
  gdk_pixbuf_render_pixmap_and_mask(ground, &pixmap, nullptr, 128);
  gdk_window_set_back_pixmap(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widgets_.playlist_view)), pixmap, FALSE);
  g_object_unref(pixmap);
  g_object_unref(ground);
  gtk_widget_queue_draw(widgets_.playlist_view);
  gtk_test::settle();
  gtk_test::save_screenshot(window, "playlist_skin.png");
}

}  // namespace
}  // namespace tunelark::test
