/*
 * Checks the skin's image files against a table that gives each one's name, size, role and fit.
 * Three of the tests run on the table: one counts its rows, one loads each image to measure its
 * size and tally its pixels, and one compares the names with what the skin directory holds. The
 * other three load a few images by name to check what a single row can't say, such as cut corners
 * or widths that depend on one another. Loaded images live in Pixels objects, which own them until
 * the end of their scope. The tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/skin/skin_files.h"

namespace {

namespace fs = std::filesystem;

// How an image is used, and so what its pixels must be.
enum Role {
  B,  // window background: RGBA, every pixel opaque
  // One fully transparent pixel is enough, and soft edges with an alpha between 0 and 255 are
  // allowed.
  F,  // face, knob, bar, trough, thumb, overlay or mark: RGBA with transparent pixels
  // Unlike a background, a picture may come without an alpha channel: Pixels::alpha then gives 255
  // throughout, which counts as opaque.
  P,  // picture: opaque
  M,  // selection image or dialog skin: alpha only 0 or 255
};

// Whether the size is the image's own (the widget or cell it fills) or the room it must fit in.
enum Fit { exact, within, tall };  // tall: as tall as given, at most as wide

// One row of the table. What the width and height mean depends on the fit: {"plv_lt_bg.png", 14,
// 480, B} demands exactly 14 by 480, while {"plv_menu_btn.png", 31, 35, F, within} accepts 31 by
// 35 or anything smaller.
struct Expected {
  const char *name;
  int width, height;
  Role role;
  // Rows that end after the role take this default, so leaving the fit out asks for the strictest
  // check.
  Fit fit = exact;
};

// Every skin image, with the size of its widget or cell as the main window's tables give them (a
// background shared by several widgets has the largest; a face has its button's size as room).
const std::vector<Expected> expected = {
    // Window edges and browse panel.
    {"plv_lt_bg.png", 14, 480, B},
    {"plv_rt_bg.png", 35, 445, B},
    {"plv_srv_menu_btn_bg.png", 49, 39, B},
    {"plv_menu_btn.png", 31, 35, F, within},
    {"plv_srv_top_bg.png", 309, 39, B},
    {"plv_srv_top_frame_bg.png", 340, 11, B},
    {"plv_srv_left_margin_1_bg.png", 11, 358, B},
    {"plv_srv_back_btn.png", 29, 23, F, within},
    {"plv_srv_back_btn_bg.png", 29, 23, B},
    {"plv_srv_cont_name_bg.png", 275, 23, B},
    {"plv_srv_busy_bg.png", 25, 23, B},
    {"plv_srv_left_margin_2_bg.png", 10, 335, B},
    {"plv_srv_top_margin_bg.png", 296, 10, B},
    {"plv_srv_bg.png", 296, 325, B},
    {"plv_srv_scr_scale.png", 23, 335, F, tall},
    {"plv_srv_scr_bg.png", 23, 335, B},
    {"plv_search_area_bg.png", 340, 44, B},
    {"plv_srv_btm_bg.png", 340, 28, B},
    {"plv_srv_btn_bg.png", 230, 39, B},
    {"plv_srv_btn_add.png", 230, 39, F, within},
    {"plv_srv_btn_del.png", 230, 39, F, within},
    {"plv_srv_fcs_act.png", 40, 32, M},
    {"plv_srv_fcs_psv.png", 40, 32, M},
    {"plv_srv_fcs_act_2.png", 289, 32, M},
    {"plv_srv_fcs_psv_2.png", 289, 32, M},
    {"plv_srv_fcs_act1.png", 40, 47, M},
    {"plv_srv_fcs_psv2.png", 40, 47, M},
    {"plv_srv_fcs_act_21.png", 289, 47, M},
    {"plv_srv_fcs_psv_21.png", 289, 47, M},
    // Add strip and playlist panel.
    {"plv_pls_menu_btn_bg.png", 49, 39, B},
    {"plv_adt_btn_top_bg.png", 49, 46, B},
    {"plv_adt_btn_bg.png", 49, 317, B},
    {"plv_adt_btn_btm_bg.png", 49, 78, B},
    {"plv_adt_btn.png", 49, 317, F, within},
    {"plv_adt_btn_dim.png", 49, 317, F, within},
    {"plv_lib_btn.png", 49, 317, F, within},
    {"plv_pls_top_bg.png", 317, 39, B},
    {"plv_min_btn.png", 27, 35, F, within},
    {"plv_pls_min_btn_bg.png", 27, 39, B},
    {"plv_close_btn.png", 45, 35, F, within},
    {"plv_pls_close_btn_bg.png", 48, 39, B},
    {"plv_pls_top_frame_bg.png", 317, 18, B},
    {"plv_pls_bg.png", 319, 373, B},
    {"plv_pls_scr_scale.png", 25, 373, F, tall},
    {"plv_pls_scr_bg.png", 25, 373, B},
    {"plv_pls_scr_top_bg.png", 27, 18, B},
    {"plv_pls_up_btn.png", 104, 39, F, within},
    {"plv_pls_up_btn_ins.png", 104, 39, F, within},
    {"plv_pls_up_btn_bg.png", 104, 39, B},
    {"plv_pls_rmv_btn.png", 135, 39, F, within},
    {"plv_pls_rmv_btn_ins.png", 135, 39, F, within},
    {"plv_pls_rmv_btn_bg.png", 135, 39, B},
    {"plv_pls_dn_btn.png", 105, 39, F, within},
    {"plv_pls_dn_btn_ins.png", 105, 39, F, within},
    {"plv_pls_dn_btn_bg.png", 105, 39, B},
    {"plv_pls_btm_bg.png", 344, 11, B},
    {"plv_pls_fcs_act.png", 279, 32, M},
    {"plv_pls_fcs_psv.png", 279, 32, M},
    {"plv_pls_fcs_act_2.png", 40, 32, M},
    {"plv_pls_fcs_psv_2.png", 40, 32, M},
    {"qgn_list_shuffle.png", 36, 36, F},
    {"qgn_list_shuffle_off.png", 36, 36, F},
    {"qgn_list_repeat_off.png", 36, 36, F},
    {"qgn_list_repeat_one.png", 36, 36, F},
    {"qgn_list_repeat_all.png", 36, 36, F},
    // Now-playing strip and panel.
    {"plv_npl_btn_top_bg.png", 49, 55, B},
    {"plv_npl_btn_bg.png", 48, 306, B},
    {"plv_npl_btn_btm_bg.png", 48, 80, B},
    {"plv_npl_btn_sens.png", 48, 306, F, within},
    {"plv_npl_btn_ins.png", 48, 306, F, within},
    {"plv_npl_top_bg.png", 281, 42, B},
    {"plv_npl_btm_bg.png", 320, 27, B},
    {"plv_npl_min_btn_bg.png", 29, 39, B},
    {"plv_npl_min_btn_btm_bg.png", 39, 7, B},
    {"plv_npl_close_btn_bg.png", 72, 39, B},
    {"plv_art_fill_lt_bg.png", 11, 174, B},
    {"plv_art_fill_top_bg.png", 320, 27, B},
    {"plv_art_fill_rt_bg.png", 135, 99, B},
    {"plv_art_bg.png", 174, 174, B},
    {"plv_art_def.png", 155, 155, P},
    {"plv_thmb_zoom.png", 155 - 10, 155 - 10, F, within},
    {"plv_flscr_rew.png", 800 - 155, 480, F, within},
    {"plv_flscr_fwd.png", 800 - 155, 480, F, within},
    {"plv_rate_track_bg.png", 117, 22, B},
    {"plv_rate_no_empty.png", 20, 20, F, within},
    {"plv_rate_no_fill.png", 20, 20, F, within},
    {"plv_rate_star_empty.png", 20, 20, F, within},
    {"plv_rate_star_fill.png", 20, 20, F, within},
    {"plv_npl_rpt_fill_lt_bg.png", 25, 38, B},
    {"plv_npl_rpt_btn_bg.png", 38, 38, B},
    {"plv_npl_shf_btn_bg.png", 38, 38, B},
    {"plv_npl_shf_fill_rt_bg.png", 14, 38, B},
    {"plv_npl_vol_fill_top_bg.png", 135, 8, B},
    {"plv_npl_mute_btn_bg.png", 27, 27, B},
    {"plv_npl_mute_btn_off.png", 27, 27, F, within},
    {"plv_npl_mute_btn_on.png", 27, 27, F, within},
    {"plv_npl_vol_bar_bg.png", 108, 27, B},
    {"plv_npl_vol_bar_scale.png", 108, 27, F, within},
    {"plv_npl_vol_bar_handle.png", 108, 27, F, within},
    {"plv_npl_vol_fill_btm_bg.png", 135, 13, B},
    {"plv_npl_seek_bar_bg.png", 320, 23, B},
    {"plv_npl_seek_bar_scale.png", 320, 23, F, within},
    {"plv_npl_seek_bar_handle.png", 320, 23, F, within},
    {"plv_npl_pos_fill_lf_bg.png", 23, 16, B},
    {"plv_npl_curr_pos_bg.png", 60, 16, B},
    {"plv_npl_pos_fill_mid_bg.png", 161, 16, B},
    {"plv_npl_dur_bg.png", 60, 16, B},
    {"plv_npl_pos_fill_rt_bg.png", 16, 16, B},
    {"plv_npl_pos_fill_btm_bg.png", 320, 17, B},
    {"plv_npl_meta_top_bg.png", 320, 40, B},
    {"plv_npl_meta_middle_bg.png", 320, 30, B},
    {"plv_npl_meta_btm_bg.png", 320, 31, B},
    {"plv_www_link.png", 22, 22, F, within},
    {"plv_npl_add_lib_plus.png", 24, 24, F, within},
    {"plv_npl_add_lib_plus_bg1.png", 24, 24, B},
    {"plv_npl_add_lib_plus_bg2.png", 24, 24, B},
    {"plv_rew_lt_fill_bg.png", 12, 67, B},
    {"plv_rew_btn_bg.png", 79, 67, B},
    {"plv_play_btn_bg.png", 77, 67, B},
    {"plv_stop_btn_bg.png", 77, 67, B},
    {"plv_fwd_btn_bg.png", 75, 67, B},
    {"plv_rew_btn_sens.png", 79, 67, F, within},
    {"plv_rew_btn_ins.png", 79, 67, F, within},
    {"plv_play_btn_sens.png", 77, 67, F, within},
    {"plv_play_btn_ins.png", 77, 67, F, within},
    {"plv_pause_btn_sens.png", 77, 67, F, within},
    {"plv_pause_btn_ins.png", 77, 67, F, within},
    {"plv_stop_btn_sens.png", 77, 67, F, within},
    {"plv_stop_btn_ins.png", 77, 67, F, within},
    {"plv_fwd_btn_sens.png", 75, 67, F, within},
    {"plv_fwd_btn_ins.png", 75, 67, F, within},
    {"plv_scr_handle_top.png", 23, 30, F, within},
    {"plv_scr_handle_mid.png", 23, 30, F, within},
    {"plv_scr_handle_btm.png", 23, 30, F, within},
    // Album strip, album page, review page.
    {"plv_album_view_top_frame_bg.png", 409, 39, B},
    {"plv_album_view_bottom_frame.png", 750, 9, B},
    {"plv_album_view_now_pl_bt_abv.png", 16, 60, B},
    {"plv_album_view_now_pl_bt_blw.png", 16, 85, B},
    {"plv_album_button_bg.png", 48, 306, B},
    {"plv_album_button.png", 48, 306, F, within},
    {"plv_album_ins_button.png", 48, 306, F, within},
    {"plv_album_view_abv_art.png", 274, 39, B},
    {"plv_album_view_left_art.png", 42, 389, B},
    {"plv_album_view_blw_art.png", 232, 234, B},
    {"plv_album_view_bg.png", 510, 430, B},
    {"plv_album_view_artist_bg.png", 320, 36, B},
    {"plv_album_view_album_bg.png", 320, 36, B},
    {"plv_album_view_record_bg.png", 320, 30, B},
    {"plv_album_view_release_bg.png", 320, 30, B},
    {"plv_album_review_btn.png", 156, 39, F, within},
    {"plv_album_view_white_line.png", 3, 430, B},
    {"plv_album_view_scr_scale.png", 25, 418, F, tall},
    {"plv_album_view_tree_scroll_bg.png", 25, 418, B},
    {"plv_album_view_track_plus.png", 40, 32, F, within},
    {"plv_album_review_scr_scale.png", 25, 410, F, tall},
    {"plv_album_review_scroll_bg.png", 25, 410, B},
    {"plv_album_review_abv_scroll.png", 25, 10, B},
    {"plv_album_review_bg.png", 688, 430, B},
    {"plv_album_review_album_name_bg.png", 688, 36, B},
    {"plv_artist_view2_artist_bg.png", 725, 36, B},
    {"plv_album_review_author_bg.png", 320, 32, B},
    {"plv_album_review_detail_bg.png", 683, 100, B},
    // Artist strip, artist page, sub-list page and the skin states.
    {"plv_album_view_art_btn_blw.png", 48, 80, B},
    {"plv_album_view_art_btn_abv.png", 48, 56, B},
    {"plv_artist_view_right_frame.png", 35, 440, B},
    {"plv_artist_button_bg.png", 48, 306, B},
    {"plv_artist_button.png", 48, 306, F, within},
    {"plv_artist_view_scr_scale.png", 25, 430, F, tall},
    {"plv_artist_view_scroll_bg.png", 25, 430, B},
    {"plv_def_artist.png", 232, 155, P},
    {"plv_artist_view_genre_bg.png", 380, 30, B},
    {"plv_artist_view_available_bg.png", 480, 30, B},
    {"plv_artist_view_bio_bg.png", 701, 105, B},
    {"plv_artist_view_main.png", 165, 30, F, within},
    {"plv_artist_view_main_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_main_bg.png", 165, 30, B},
    {"plv_artist_view_website.png", 165, 30, F, within},
    {"plv_artist_view_website_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_website_bg.png", 165, 30, B},
    {"plv_artist_view_single_ep.png", 165, 30, F, within},
    {"plv_artist_view_single_ep_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_single_ep_bg.png", 165, 30, B},
    {"plv_artist_view_contemp.png", 165, 30, F, within},
    {"plv_artist_view_contemp_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_contemp_bg.png", 165, 30, B},
    {"plv_artist_view_comp.png", 165, 30, F, within},
    {"plv_artist_view_comp_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_comp_bg.png", 165, 30, B},
    {"plv_artist_view_infl.png", 165, 30, F, within},
    {"plv_artist_view_infl_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_infl_bg.png", 165, 30, B},
    {"plv_artist_view_others.png", 165, 30, F, within},
    {"plv_artist_view_others_bt_press.png", 165, 30, F, within},
    {"plv_artist_view_others_bg.png", 165, 30, B},
    {"plv_artist_view2_bg.png", 728, 100, B},
    {"plv_artist_view2_busy_bg.png", 25, 23, B},
    {"plv_artist_view2_scr_scale.png", 25, 347, F, tall},
    {"plv_artist_view2_scr_bg.png", 25, 347, B},
    {"plv_artist_view2_fcs_act.png", 120, 140, M},
    {"plv_artist_view2_fcs_act_2.png", 580, 140, M},
    {"plv_artist_view2_fcs_psv_2.png", 580, 140, M},
    {"plv_album_review_art_btn_blw.png", 48, 80, B},
    {"plv_artist_button_bg_review.png", 48, 306, B},
    {"plv_artist_view2_art_btn_blw.png", 48, 80, B},
    {"plv_artist_button_bg_art_view2.png", 48, 306, B},
    {"plv_artist_view2_right_frame.png", 35, 440, B},
    // Skinned dialog and its buttons (the button images are stretched to each button).
    {"search_dlg_small_bg.png", 800, 480, M, within},
    {"search_dlg_close_btn.png", 25, 25, F, within},
    {"search_dlg_empty_btn.png", 300, 35, F, within},
    {"search_dlg_empty_big_btn.png", 406, 84, F},
};

// Reads single pixels of a loaded image. It takes over the caller's reference and drops it when
// destroyed, so the caller must not unreference the image as well. Pass it by reference: a copy
// would share that one reference, and both destructors would drop it.
struct Pixels {
  GdkPixbuf *image;
  // The stride counts bytes from one row to the next and can be larger than width times channels,
  // because rows may be padded.
  int width, height, stride, channels;
  // Points into the image's own memory, so it is valid just as long as this object holds the
  // image.
  const guchar *data;
  // The pixbuf must not be null, since the initialisers read its size and data at once. That is
  // why tests assert on the loaded image before they build one of these.
  explicit Pixels(GdkPixbuf *pixbuf)
      : image(pixbuf),
        width(gdk_pixbuf_get_width(pixbuf)),
        height(gdk_pixbuf_get_height(pixbuf)),
        stride(gdk_pixbuf_get_rowstride(pixbuf)),
        channels(gdk_pixbuf_get_n_channels(pixbuf)),
        data(gdk_pixbuf_get_pixels(pixbuf)) {}
  ~Pixels() { g_object_unref(image); }
  // Gives the first byte of a pixel, without a range check: x must lie in 0 to width - 1 and y in
  // 0 to height - 1. With 3 channels and a stride of 32, pixel (2, 1) starts at byte 1 * 32 + 2 *
  // 3 = 38.
  const guchar *at(int x, int y) const { return data + y * stride + x * channels; }
  // Alpha is the fourth byte of an RGBA pixel. An image with three channels has none and counts as
  // opaque, which also keeps this from reading into the next pixel.
  int alpha(int x, int y) const { return channels == 4 ? at(x, y)[3] : 255; }
};

TEST(Manifest, HasTheImagesOfTheMainWindowAndDialogs) {
  // The number is written out by hand, so that a row lost or added by accident shows up. Change it
  // together with the table.
  EXPECT_EQ(expected.size(), 210u);
}

// Size and pixels are judged separately: the fit picks the size check, then one pass over the
// pixels gathers the counts that the role's check needs. Wrong values are reported with EXPECT, so
// one run lists the faults of many images.
TEST(Manifest, EveryImageHasItsSizeAndAlpha) {
  for (const Expected &e : expected) {
    // Adds the file name to each failure below, which would otherwise not say which of the images
    // it is about.
    SCOPED_TRACE(e.name);
    GdkPixbuf *pixbuf = skin_test::load(e.name);
    // A missing or unreadable image ends the whole test here, so the rows after it are not checked
    // in that run.
    ASSERT_NE(pixbuf, nullptr);
    Pixels p(pixbuf);
    switch (e.fit) {
      case exact:
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        break;
      // Both sides are upper bounds: for a room of 31 by 35, an image of 29 by 30 passes and one
      // of 32 by 30 fails.
      case within:
        EXPECT_LE(p.width, e.width);
        EXPECT_LE(p.height, e.height);
        break;
      // For scroll-bar troughs: in a room of 23 by 335 an image of 9 by 335 passes, but one of 9
      // by 334 would not reach the end of the bar.
      case tall:
        EXPECT_LE(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        break;
    }
    // Each pixel is counted in exactly one of these, so together they add up to width times
    // height.
    int transparent = 0, partial = 0, opaque = 0;
    // Stays true until a visible pixel differs from the top-left one. An image with no visible
    // pixel at all also stays flat, and so fails.
    bool flat = true;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        // The expression below picks one of the three counters and the ++ raises the one picked:
        // an alpha of 128 adds one to partial.
        int a = p.alpha(x, y);
        (a == 0 ? transparent : a == 255 ? opaque : partial)++;
        // Compares the colour bytes and leaves alpha out, so a single colour that merely fades
        // still counts as flat. Fully transparent pixels are skipped, because their colour is
        // never seen.
        if (a > 0 && std::memcmp(p.at(x, y), p.at(0, 0), std::min(3, p.channels)) != 0)
          flat = false;
      }
    EXPECT_FALSE(flat) << "a single flat colour";
    switch (e.role) {
      case B:
        EXPECT_EQ(p.channels, 4) << "the kit refuses a background without alpha";
        // Neither count can be negative, so a sum of 0 means that both are 0.
        EXPECT_EQ(transparent + partial, 0);
        break;
      case F:
        EXPECT_EQ(p.channels, 4);
        EXPECT_GT(transparent, 0);
        break;
      case P:
        // The number of channels is deliberately left out of this check, as a picture may be plain
        // RGB.
        EXPECT_EQ(transparent + partial, 0);
        break;
      case M:
        EXPECT_EQ(p.channels, 4);
        // Edges must be hard: a single pixel with an alpha of 254 already fails.
        EXPECT_EQ(partial, 0);
        EXPECT_GT(opaque, 0);
        break;
    }
  }
}

// The dialog skin's rounded corners are cut out of its window shape.
TEST(Manifest, DialogSkinHasTransparentCorners) {
  GdkPixbuf *pixbuf = skin_test::load("search_dlg_small_bg.png");
  ASSERT_NE(pixbuf, nullptr);
  Pixels p(pixbuf);
  // The last column is width - 1, so an image 800 wide is read at x = 799. Only the first pair
  // spells out its type; the list takes its element type from it, and the bare braces after it are
  // converted.
  for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}})
    EXPECT_EQ(p.alpha(x, y), 0) << x << "," << y;
  // The middle must be solid, or an entirely transparent image would pass the corner checks. For
  // 800 by 480 this is the pixel (400, 240).
  EXPECT_EQ(p.alpha(p.width / 2, p.height / 2), 255);
}

// A value bar's image is as wide as the bar less one knob, so that the knob's centre reaches both
// ends; the knob fits the bar's height.
TEST(Manifest, ValueBarsLeaveRoomForTheirKnob) {
  // A value bar's two images, with the size of the widget that draws them. The sizes repeat those
  // in the table and must be changed with them.
  struct Bar {
    const char *bar, *knob;
    int width, height;
  };
  for (const Bar &b : {Bar{"plv_npl_vol_bar_scale.png", "plv_npl_vol_bar_handle.png", 108, 27},
                       Bar{"plv_npl_seek_bar_scale.png", "plv_npl_seek_bar_handle.png", 320, 23}}) {
    SCOPED_TRACE(b.bar);
    Pixels bar(skin_test::load(b.bar)), knob(skin_test::load(b.knob));
    // The knob's centre runs from half a knob inside one end to half a knob inside the other, a
    // path of the widget's width less one knob. With a knob 20 wide in a widget of 108, the centre
    // moves from 10 to 98, so the bar's image must be 88 wide. The table gives these images upper
    // bounds only, so a new knob width needs a new bar image too.
    EXPECT_EQ(bar.width + knob.width, b.width);
    EXPECT_LE(knob.height, b.height);
  }
}

// The thumb's three parts are as wide as one another, so that the tiled middle meets the caps.
TEST(Manifest, ThumbPartsShareOneWidth) {
  Pixels top(skin_test::load("plv_scr_handle_top.png")), middle(skin_test::load("plv_scr_handle_mid.png")),
      bottom(skin_test::load("plv_scr_handle_btm.png"));
  // Comparing both caps with the middle also proves them equal to each other. The table merely
  // limits each part to a width of 23.
  EXPECT_EQ(top.width, middle.width);
  EXPECT_EQ(bottom.width, middle.width);
}

// The skin directory holds the table's images and the resource file, nothing else.
TEST(Manifest, NoOtherFile) {
  // The resource file is no image and has no row in the table, so its name is put in by hand.
  std::set<std::string> names{"tunelark.rc"};
  for (const Expected &e : expected)
    names.insert(e.name);
  std::set<std::string> found;
  // The iterator goes one level deep and in no fixed order, which the set evens out. A
  // subdirectory's own name is an entry too, and so fails the comparison.
  for (const auto &entry : fs::directory_iterator(skin_test::skin_dir()))
    found.insert(entry.path().filename().string());
  // Equality works both ways: it catches a file that no row names as well as a row whose file is
  // gone.
  EXPECT_EQ(found, names);
}

}  // namespace
