// Where every region of the four views lies and what lies above what: a pixel probe per region,
// against flat colour-coded skins.
#include <string>
#include <vector>

#include "platform/hildon/hildon_note.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/interface.h"
#include "ui/widgets/plovan_animation.h"

namespace window_test {
namespace {

using namespace gtk_test;

struct Probe {
  InterfaceView view;
  int canvas_x, y;   // a point of the canvas, seen from the view
  const char *skin;  // the image whose colour it shows
};

// Typed from the window's layout, not from the builder's rows. Points near a region's edge that
// another region covers check the stacking.
// clang-format off
const std::vector<Probe> probes = {
    // View 0: left edge, browse panel, add strip, play queue, now-playing strip.
    {INTERFACE_VIEW_BROWSE, 5, 240, "plv_lt_bg.png"},
    {INTERFACE_VIEW_BROWSE, 16, 2, "plv_srv_menu_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 100, 20, "plv_srv_top_bg.png"},
    {INTERFACE_VIEW_BROWSE, 100, 44, "plv_srv_top_frame_bg.png"},
    {INTERFACE_VIEW_BROWSE, 18, 200, "plv_srv_left_margin_1_bg.png"},
    {INTERFACE_VIEW_BROWSE, 27, 52, "plv_srv_back_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 320, 70, "plv_srv_cont_name_bg.png"},
    {INTERFACE_VIEW_BROWSE, 340, 52, "plv_srv_busy_bg.png"},
    {INTERFACE_VIEW_BROWSE, 28, 200, "plv_srv_left_margin_2_bg.png"},
    {INTERFACE_VIEW_BROWSE, 200, 77, "plv_srv_top_margin_bg.png"},
    {INTERFACE_VIEW_BROWSE, 200, 300, "plv_srv_bg.png"},
    {INTERFACE_VIEW_BROWSE, 350, 200, "plv_srv_scr_bg.png"},
    {INTERFACE_VIEW_BROWSE, 20, 415, "plv_search_area_bg.png"},
    {INTERFACE_VIEW_BROWSE, 20, 470, "plv_srv_btm_bg.png"},
    {INTERFACE_VIEW_BROWSE, 78, 433, "plv_srv_btn_bg.png"},   // library button over the search area
    {INTERFACE_VIEW_BROWSE, 300, 468, "plv_srv_btn_bg.png"},  // ... and over the bottom
    {INTERFACE_VIEW_BROWSE, 356, 2, "plv_pls_menu_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 370, 60, "plv_adt_btn_top_bg.png"},
    {INTERFACE_VIEW_BROWSE, 357, 200, "plv_adt_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 370, 450, "plv_adt_btn_btm_bg.png"},
    {INTERFACE_VIEW_BROWSE, 500, 20, "plv_pls_top_bg.png"},
    {INTERFACE_VIEW_BROWSE, 722, 2, "plv_pls_min_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 749, 2, "plv_pls_close_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 500, 45, "plv_pls_top_frame_bg.png"},
    {INTERFACE_VIEW_BROWSE, 500, 200, "plv_pls_bg.png"},
    {INTERFACE_VIEW_BROWSE, 744, 200, "plv_pls_scr_bg.png"},
    {INTERFACE_VIEW_BROWSE, 733, 45, "plv_pls_scr_top_bg.png"},
    {INTERFACE_VIEW_BROWSE, 405, 432, "plv_pls_up_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 509, 432, "plv_pls_rmv_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 744, 432, "plv_pls_dn_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 500, 475, "plv_pls_btm_bg.png"},
    {INTERFACE_VIEW_BROWSE, 770, 60, "plv_npl_btn_top_bg.png"},
    {INTERFACE_VIEW_BROWSE, 749, 200, "plv_npl_btn_bg.png"},
    {INTERFACE_VIEW_BROWSE, 770, 450, "plv_npl_btn_btm_bg.png"},
    // View 1: the now-playing panel, with the album strip button over its right 7 pixels.
    {INTERFACE_VIEW_PLAYING, 900, 20, "plv_npl_top_bg.png"},
    {INTERFACE_VIEW_PLAYING, 900, 470, "plv_npl_btm_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1058, 2, "plv_npl_min_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1080, 38, "plv_npl_min_btn_btm_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1100, 2, "plv_npl_close_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 800, 150, "plv_art_fill_lt_bg.png"},
    {INTERFACE_VIEW_PLAYING, 900, 50, "plv_art_fill_top_bg.png"},
    {INTERFACE_VIEW_PLAYING, 810, 150, "plv_art_bg.png"},  // the frame shows around the art
    {INTERFACE_VIEW_PLAYING, 990, 140, "plv_art_fill_rt_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1105, 82, "plv_rate_track_bg.png"},  // over the right fill
    {INTERFACE_VIEW_PLAYING, 988, 103, "plv_npl_mute_btn_bg.png"},  // the first rating button
    {INTERFACE_VIEW_PLAYING, 985, 170, "plv_npl_rpt_fill_lt_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1007, 159, "plv_npl_rpt_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1050, 170, "plv_npl_rpt_fill_lt_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1065, 159, "plv_npl_shf_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1105, 170, "plv_npl_shf_fill_rt_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1000, 198, "plv_npl_vol_fill_top_bg.png"},
    {INTERFACE_VIEW_PLAYING, 982, 205, "plv_npl_mute_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1009, 204, "plv_npl_vol_bar_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1000, 240, "plv_npl_vol_fill_btm_bg.png"},
    {INTERFACE_VIEW_PLAYING, 900, 245, "plv_npl_seek_bar_bg.png"},
    {INTERFACE_VIEW_PLAYING, 800, 270, "plv_npl_pos_fill_lf_bg.png"},
    {INTERFACE_VIEW_PLAYING, 875, 270, "plv_npl_curr_pos_bg.png"},
    {INTERFACE_VIEW_PLAYING, 950, 270, "plv_npl_pos_fill_mid_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1041, 268, "plv_npl_dur_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1105, 270, "plv_npl_pos_fill_rt_bg.png"},
    {INTERFACE_VIEW_PLAYING, 800, 283, "plv_npl_pos_fill_btm_bg.png"},
    {INTERFACE_VIEW_PLAYING, 800, 300, "plv_npl_meta_top_bg.png"},  // the title over the fill
    {INTERFACE_VIEW_PLAYING, 1078, 291, "plv_npl_add_lib_plus_bg1.png"},
    {INTERFACE_VIEW_PLAYING, 800, 330, "plv_npl_meta_middle_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1078, 329, "plv_npl_add_lib_plus_bg2.png"},  // over the album label
    {INTERFACE_VIEW_PLAYING, 800, 360, "plv_npl_meta_btm_bg.png"},
    {INTERFACE_VIEW_PLAYING, 800, 400, "plv_rew_lt_fill_bg.png"},
    {INTERFACE_VIEW_PLAYING, 809, 388, "plv_rew_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 888, 388, "plv_play_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 965, 388, "plv_stop_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1042, 388, "plv_fwd_btn_bg.png"},
    {INTERFACE_VIEW_PLAYING, 1110, 140, "plv_album_button_bg.png"},  // over the right fill
    {INTERFACE_VIEW_PLAYING, 1110, 390, "plv_album_button_bg.png"},  // over the forward button
    // View 2: album strip and album page.
    {INTERFACE_VIEW_ALBUM, 1112, 2, "plv_srv_menu_btn_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1160, 5, "plv_pls_top_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1120, 60, "plv_rt_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1112, 60, "plv_art_fill_top_bg.png"},  // placed earlier, yet over the edge
    {INTERFACE_VIEW_ALBUM, 1145, 60, "plv_album_view_now_pl_bt_abv.png"},  // over the right edge
    {INTERFACE_VIEW_ALBUM, 1145, 450, "plv_album_view_now_pl_bt_blw.png"},
    {INTERFACE_VIEW_ALBUM, 1500, 10, "plv_album_view_top_frame_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1300, 475, "plv_album_view_bottom_frame.png"},
    {INTERFACE_VIEW_ALBUM, 1160, 50, "plv_album_view_abv_art.png"},
    {INTERFACE_VIEW_ALBUM, 1160, 200, "plv_album_view_left_art.png"},
    {INTERFACE_VIEW_ALBUM, 1200, 240, "plv_album_view_blw_art.png"},
    {INTERFACE_VIEW_ALBUM, 1400, 440, "plv_album_view_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1510, 260, "plv_album_view_artist_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1510, 310, "plv_album_view_album_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1510, 346, "plv_album_view_record_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1510, 376, "plv_album_view_release_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1539, 200, "plv_album_view_white_line.png"},
    {INTERFACE_VIEW_ALBUM, 1850, 200, "plv_album_view_tree_scroll_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1802, 2, "plv_npl_min_btn_bg.png"},
    {INTERFACE_VIEW_ALBUM, 1832, 2, "plv_npl_close_btn_bg.png"},
    // View 3: artist strip and artist page.
    {INTERFACE_VIEW_ARTIST, 1866, 200, "plv_artist_button_bg.png"},
    {INTERFACE_VIEW_ARTIST, 1880, 60, "plv_album_view_art_btn_abv.png"},
    {INTERFACE_VIEW_ARTIST, 1880, 450, "plv_album_view_art_btn_blw.png"},
    {INTERFACE_VIEW_ARTIST, 1872, 2, "plv_srv_menu_btn_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2000, 5, "plv_pls_top_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2300, 5, "plv_album_view_top_frame_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2000, 475, "plv_album_view_bottom_frame.png"},
    {INTERFACE_VIEW_ARTIST, 2650, 200, "plv_artist_view_right_frame.png"},
    {INTERFACE_VIEW_ARTIST, 2620, 200, "plv_artist_view_scroll_bg.png"},  // the page's bar over the frame
    {INTERFACE_VIEW_ARTIST, 1915, 45, "plv_album_view_abv_art.png"},
    {INTERFACE_VIEW_ARTIST, 1915, 200, "plv_album_view_left_art.png"},
    {INTERFACE_VIEW_ARTIST, 1960, 240, "plv_album_view_blw_art.png"},
    {INTERFACE_VIEW_ARTIST, 2600, 300, "plv_album_view_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2245, 260, "plv_album_view_artist_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2330, 295, "plv_artist_view_genre_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2430, 325, "plv_artist_view_available_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2600, 400, "plv_artist_view_bio_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2594, 2, "plv_npl_min_btn_bg.png"},
    {INTERFACE_VIEW_ARTIST, 2623, 2, "plv_npl_close_btn_bg.png"},
};
// clang-format on

class Layout : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (const Probe &probe : probes)
      skin_->add(probe.skin);
  }
};

TEST_F(Layout, EveryRegionOfTheFourViewsShowsItsSkinWithTheStackingTheLayoutRelieson) {
  build();
  constexpr int starts[] = {0, 356, 1109, 1863};
  for (InterfaceView view : {INTERFACE_VIEW_BROWSE, INTERFACE_VIEW_PLAYING, INTERFACE_VIEW_ALBUM, INTERFACE_VIEW_ARTIST}) {
    look_at(view);
    Snapshot shot(app_->main_window->window);
    for (const Probe &probe : probes) {
      if (probe.view != view)
        continue;
      EXPECT_EQ(shot.at(probe.canvas_x - starts[view], probe.y), skin_->colour(probe.skin))
          << "view " << view << ", canvas (" << probe.canvas_x << ", " << probe.y << "): " << probe.skin;
    }
  }
  // The art lies above its frame: the frame's colour shows only around it.
  look_at(INTERFACE_VIEW_PLAYING);
  Snapshot shot(app_->main_window->window);
  EXPECT_NE(shot.at(900 - 356, 150), skin_->colour("plv_art_bg.png"));
  // The two lists of the pages take the pages' teal.
  look_at(INTERFACE_VIEW_ALBUM);
  Snapshot album(app_->main_window->window);
  EXPECT_TRUE(close_to(album.at(1600 - 1109, 200), Rgb{0x52, 0x86, 0x9c}, 2)) << album.at(1600 - 1109, 200);
}

TEST_F(Layout, AfterTheBuildTheViewportShowsTheStartAndTheStandInPagesLieOutsideEveryView) {
  build();
  EXPECT_EQ(view_x(), 0);
  GtkAdjustment *adjustment = gtk_viewport_get_hadjustment(GTK_VIEWPORT(app_->viewport));
  EXPECT_EQ(gtk_adjustment_get_page_size(adjustment), 800);
  EXPECT_EQ(app_->main_window->allocation.width, 800);
  EXPECT_EQ(app_->main_window->allocation.height, 480);
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_BROWSE);
  // The last list that asked for the focus keeps it until the start view is set, which gives it
  // to the browse list at once.
  EXPECT_TRUE(focused(app_->album_tracks_view));
  interface_init_view(app_);
  EXPECT_TRUE(focused(app_->browse_view));
  finish_slides();
  EXPECT_TRUE(focused(app_->browse_view));
  EXPECT_EQ(view_x(), 0);

  // The last view ends at canvas x 1863 + 799; the review and the sub-list are parked beyond it.
  for (GtkWidget *page : {app_->review_page, app_->sublist_page}) {
    gint x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(page, app_->canvas, 0, 0, &x, &y));
    EXPECT_GT(x, 1863 + 799);
    EXPECT_EQ(y, 39);
  }
  gint x = 0, y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(app_->album_page, app_->canvas, 0, 0, &x, &y));
  EXPECT_EQ(x, 1156);
  ASSERT_TRUE(gtk_widget_translate_coordinates(app_->artist_page, app_->canvas, 0, 0, &x, &y));
  EXPECT_EQ(x, 1911);
}

TEST_F(Layout, AMissingSkinFileLeavesItsAreaUnskinnedAndTheBuildGoesOn) {
  skin_->remove("plv_srv_top_bg.png");
  build();
  Snapshot shot(app_->main_window->window);
  EXPECT_NE(shot.at(100, 20), skin_->colour("plv_srv_top_bg.png"));
  EXPECT_EQ(shot.at(100, 44), skin_->colour("plv_srv_top_frame_bg.png"));
  EXPECT_TRUE(interface_apply_skin(app_));
  EXPECT_FALSE(interface_apply_skin(nullptr));
  EXPECT_FALSE(interface_create_widgets(nullptr));
}

// Most of the skin's pixels belong to the views the window does not show first: they are decoded
// once the main loop runs, so that the window comes up sooner; so is the busy icon, which no view
// shows at start and whose lookup reads the icon theme.
TEST_F(Layout, TheFirstViewIsSkinnedAtOnceAndTheHiddenViewsFromTheMainLoop) {
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), TUNELARK_BUILD_ICON_DIR);
  auto skinned = [](GtkWidget *area) { return GDK_WINDOW_OBJECT(area->window)->bg_pixmap != nullptr; };
  auto has_icon = [](GtkWidget *busy) { return PLOVAN_ANIMATION(busy)->animation != nullptr; };
  for (const char *name : {"plv_srv_top_bg.png", "plv_pls_btm_bg.png", "plv_art_fill_rt_bg.png", "plv_album_view_bg.png",
                           "plv_artist_view2_bg.png"})
    skin_->add(name);
  ASSERT_TRUE(interface_create_widgets(app_));
  EXPECT_TRUE(skinned(app_->browse_top));
  EXPECT_TRUE(skinned(app_->playlist_bottom));
  const std::vector<GtkWidget *> hidden = {app_->art_fill_right, app_->album_page_bg, app_->sublist_header_bg};
  for (GtkWidget *area : hidden)
    EXPECT_FALSE(skinned(area)) << gtk_widget_get_name(area);
  EXPECT_FALSE(has_icon(app_->browse_busy));
  EXPECT_FALSE(has_icon(app_->sublist_busy));
  EXPECT_TRUE(spin_until([] { return interface_pending_sources() == 0; }));
  for (GtkWidget *area : hidden)
    EXPECT_TRUE(skinned(area)) << gtk_widget_get_name(area);
  EXPECT_TRUE(has_icon(app_->browse_busy));
  EXPECT_TRUE(has_icon(app_->sublist_busy));
}

// The window is on screen and its first view painted before the main loop has run once, so that
// the bus and the idles still meet a finished start-up; also when the empty window was put on
// screen first and the widgets were made into it, as the program does.
TEST_F(Layout, TheFirstViewIsMappedAndPaintedBeforeTheMainLoopRuns) {
  const Rgb top = skin_->add("plv_srv_top_bg.png");
  // The X server's word that the window is mapped has come: GTK counts it mapped as soon as it
  // asks, and the first window is on screen only with the server's map.
  bool map_heard = false;
  auto listen = [&map_heard](GtkWidget *window) {
    map_heard = false;
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, bool *heard) -> gboolean {
                       *heard = true;
                       return FALSE;
                     }),
                     &map_heard);
  };
  for (bool frame_first : {false, true}) {
    SCOPED_TRACE(frame_first ? "frame first" : "all at once");
    bool idle_ran = false;
    guint idle = g_idle_add(
        [](gpointer ran) -> gboolean {
          *static_cast<bool *>(ran) = true;
          return FALSE;
        },
        &idle_ran);
    if (frame_first) {
      ASSERT_TRUE(interface_create_frame(app_));
      listen(app_->main_window);
      interface_show_frame(app_);
      EXPECT_TRUE(map_heard);
    }
    GtkWidget *window = app_->main_window;
    ASSERT_TRUE(interface_create_widgets(app_));
    if (frame_first)
      EXPECT_EQ(app_->main_window, window);  // the same window, filled
    // A close request that comes early waits for the main loop, as do the idles.
    GdkEvent *close = gdk_event_new(GDK_DELETE);
    close->any.window = GDK_WINDOW(g_object_ref(app_->main_window->window));
    gdk_event_put(close);
    gdk_event_free(close);
    if (!frame_first)
      listen(app_->main_window);
    interface_show_first_view(app_);
    EXPECT_TRUE(map_heard);
    EXPECT_TRUE(GTK_WIDGET_MAPPED(app_->main_window));
    EXPECT_EQ(pixel_at(app_->main_window->window, 100, 20), top);
    EXPECT_TRUE(GTK_WIDGET_MAPPED(app_->browse_view));
    EXPECT_EQ(app_->browse_view->allocation.width, 296);
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(app_->library_button));  // shown only by a later state
    EXPECT_FALSE(idle_ran);
    EXPECT_TRUE(hildon_note_log().empty());
    // Still queued, behind what the pointer did meanwhile.
    bool close_waits = false;
    while (GdkEvent *waiting = gdk_event_get()) {
      close_waits = close_waits || waiting->type == GDK_DELETE;
      gdk_event_free(waiting);
    }
    EXPECT_TRUE(close_waits);
    g_source_remove(idle);
    // The next round starts from a fresh record.
    interface_free(app_);
    app_ = new AppWidgets();
  }
  interface_show_first_view(nullptr);
  interface_show_frame(nullptr);
  EXPECT_FALSE(interface_create_frame(nullptr));
}

}  // namespace
}  // namespace window_test
