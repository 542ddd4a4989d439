/*
 * Lays out the main window's pages side by side on one wide canvas, built from the kit's widgets
 * and the real skin files, and saves pictures of parts of it for a person to look at. canvas()
 * holds one row per widget, make() turns a row into a widget, and show_canvas() places them all in
 * a scrolled window. Backgrounds go on after the window is mapped, because the lists need their
 * windows by then. The tests choose a horizontal position, and one lays a dialog on top. They
 * assert little about the looks: mainly that windows appear, icons are found and pictures can be
 * made.
 */
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/ui/harness/gtk_harness.h"
#include "tests/ui/skin/skin_files.h"
#include "ui/skin/generate.h"
#include "ui/skinned_dialog.h"
#include "ui/widgets/background.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_cell_renderer.h"
#include "ui/widgets/plovan_cell_renderer_pixbuf.h"
#include "ui/widgets/plovan_label.h"
#include "ui/widgets/plovan_scroll_bar.h"
#include "ui/widgets/plovan_separator.h"
#include "ui/widgets/plovan_volume_bar.h"

namespace {

using namespace gtk_test;
using skin_test::skin_file;

// The left part of the main window's canvas (the browse list, the playlist and the now-playing
// panel) built from the kit's widgets and the real skin, so that a person can judge the skin as the
// program will wear it: artifacts/widgets.png (the now-playing view) and artifacts/widgets-browse.png.
enum class Kind {
  // A bare drawing area, which has nothing to show but its background.
  area,
  button,
  page_button,
  // A button with a text over its face. Of the row's Text it uses the string alone.
  labelled,
  label,
  // Gets its animation file in show_canvas(), after the background, and not in make().
  busy,
  scroll,
  volume,
  separator,
  art,
  image,
  // The four lists share make_list(), which picks rows, colours, cell sizes and selection images
  // by kind. A new list kind needs a place in each of those choices.
  browse_list,
  play_list,
  track_list,
  sub_list
};

// What a label says and how it looks. A row such as {"Main release"} leaves the rest at zero or at
// the defaults, which suits labelled buttons but would give a label a size of 0 points.
struct Text {
  const char *text;
  // Fractions are wanted here, as in the 11.5 points of the two time labels. make_label() turns
  // them into Pango units.
  double points;
  // A Pango weight as a plain number: 400 is normal, 600 semi-bold and 700 bold.
  int weight;
  bool white;
  PangoAlignment align = PANGO_ALIGN_LEFT;
  int left_margin = 0, right_margin = 0;
  // True breaks a long text into lines at word ends; false keeps one line and cuts it with an
  // ellipsis.
  bool wrap = false;
  bool link = false;  // the inline link icon
};

// One widget of the canvas. Its position counts from the canvas's left edge, not the screen's: a
// piece at x = 795 appears at 795 - 356 = 439 in the view that starts at 356.
struct Piece {
  Kind kind;
  int x, y, width, height;
  // A volume piece names two files here, the bar and then the knob, joined by '|'. Kinds that
  // make() gives no image, such as area, label and busy, leave it null.
  const char *face;  // button face, scroll-bar trough or value-bar bar; the picture of an image
  // Null means that show_canvas() leaves the widget's background alone. A busy piece must have
  // one, because its animation is set in the same pass.
  const char *skin;  // window background
  Text text{};
};

// One row per widget reads better than wrapped rows.
// clang-format off
const std::vector<Piece> &canvas() {
  // Built on the first call and kept until the program ends, so show_canvas() can hold pointers to
  // the rows. The order of the rows counts where pieces overlap, since child windows made later
  // lie above earlier ones: the button at y = 431 is 39 high and reaches to 470, across the two
  // areas that meet at 452, and so it comes after both.
  static const std::vector<Piece> pieces = {
      {Kind::area, 0, 0, 14, 480, nullptr, "plv_lt_bg.png"},
      {Kind::area, 1108, 35, 35, 445, nullptr, "plv_rt_bg.png"},
      {Kind::button, 14, 0, 31, 39, "plv_menu_btn.png", "plv_srv_menu_btn_bg.png"},
      {Kind::area, 45, 0, 309, 39, nullptr, "plv_srv_top_bg.png"},
      {Kind::area, 14, 39, 340, 11, nullptr, "plv_srv_top_frame_bg.png"},
      {Kind::area, 14, 50, 11, 358, nullptr, "plv_srv_left_margin_1_bg.png"},
      {Kind::button, 25, 50, 29, 23, "plv_srv_back_btn.png", "plv_srv_back_btn_bg.png"},
      {Kind::label, 54, 50, 275, 23, nullptr, "plv_srv_cont_name_bg.png", {"Tunelark", 15, 700, true, PANGO_ALIGN_LEFT, 10}},
      {Kind::busy, 329, 50, 25, 23, nullptr, "plv_srv_busy_bg.png"},
      {Kind::area, 25, 73, 10, 335, nullptr, "plv_srv_left_margin_2_bg.png"},
      {Kind::area, 35, 73, 296, 10, nullptr, "plv_srv_top_margin_bg.png"},
      {Kind::browse_list, 35, 83, 296, 325, nullptr, "plv_srv_bg.png"},
      {Kind::scroll, 331, 73, 23, 335, "plv_srv_scr_scale.png", "plv_srv_scr_bg.png"},
      {Kind::area, 14, 408, 340, 44, nullptr, "plv_search_area_bg.png"},
      {Kind::area, 14, 452, 340, 28, nullptr, "plv_srv_btm_bg.png"},
      {Kind::button, 75, 431, 230, 39, "plv_srv_btn_add.png", "plv_srv_btn_bg.png"},
      {Kind::button, 354, 0, 49, 39, "plv_menu_btn.png", "plv_pls_menu_btn_bg.png"},
      {Kind::area, 354, 39, 49, 46, nullptr, "plv_adt_btn_top_bg.png"},
      {Kind::button, 354, 85, 49, 317, "plv_adt_btn.png", "plv_adt_btn_bg.png"},
      {Kind::area, 354, 402, 49, 78, nullptr, "plv_adt_btn_btm_bg.png"},
      {Kind::area, 403, 0, 317, 39, nullptr, "plv_pls_top_bg.png"},
      {Kind::button, 720, 0, 27, 39, "plv_min_btn.png", "plv_pls_min_btn_bg.png"},
      {Kind::button, 747, 0, 48, 39, "plv_close_btn.png", "plv_pls_close_btn_bg.png"},
      {Kind::area, 403, 39, 317, 18, nullptr, "plv_pls_top_frame_bg.png"},
      {Kind::play_list, 403, 57, 319, 373, nullptr, "plv_pls_bg.png"},
      {Kind::scroll, 722, 57, 25, 373, "plv_pls_scr_scale.png", "plv_pls_scr_bg.png"},
      {Kind::area, 720, 39, 27, 18, nullptr, "plv_pls_scr_top_bg.png"},
      {Kind::button, 403, 430, 104, 39, "plv_pls_up_btn_ins.png", "plv_pls_up_btn_bg.png"},
      {Kind::button, 507, 430, 135, 39, "plv_pls_rmv_btn.png", "plv_pls_rmv_btn_bg.png"},
      {Kind::button, 642, 430, 105, 39, "plv_pls_dn_btn.png", "plv_pls_dn_btn_bg.png"},
      {Kind::area, 403, 469, 344, 11, nullptr, "plv_pls_btm_bg.png"},
      {Kind::area, 747, 39, 49, 55, nullptr, "plv_npl_btn_top_bg.png"},
      {Kind::button, 747, 94, 48, 306, "plv_npl_btn_sens.png", "plv_npl_btn_bg.png"},
      {Kind::area, 747, 400, 48, 80, nullptr, "plv_npl_btn_btm_bg.png"},
      {Kind::area, 795, 0, 281, 42, nullptr, "plv_npl_top_bg.png"},
      {Kind::area, 795, 453, 320, 27, nullptr, "plv_npl_btm_bg.png"},
      {Kind::button, 1056, 0, 29, 35, "plv_min_btn.png", "plv_npl_min_btn_bg.png"},
      {Kind::area, 1076, 35, 39, 7, nullptr, "plv_npl_min_btn_btm_bg.png"},
      {Kind::button, 1085, 0, 45, 35, "plv_close_btn.png", "plv_npl_close_btn_bg.png"},
      {Kind::area, 795, 69, 11, 174, nullptr, "plv_art_fill_lt_bg.png"},
      {Kind::area, 795, 42, 320, 27, nullptr, "plv_art_fill_top_bg.png"},
      {Kind::area, 980, 69, 135, 99, nullptr, "plv_art_fill_rt_bg.png"},
      {Kind::area, 980, 157, 25, 38, nullptr, "plv_npl_rpt_fill_lt_bg.png"},
      {Kind::button, 1005, 157, 38, 38, "qgn_list_repeat_all.png", "plv_npl_rpt_btn_bg.png"},
      {Kind::area, 1043, 157, 20, 38, nullptr, "plv_npl_rpt_fill_lt_bg.png"},
      {Kind::button, 1063, 157, 38, 38, "qgn_list_shuffle_off.png", "plv_npl_shf_btn_bg.png"},
      {Kind::area, 1101, 157, 14, 38, nullptr, "plv_npl_shf_fill_rt_bg.png"},
      {Kind::area, 980, 195, 135, 8, nullptr, "plv_npl_vol_fill_top_bg.png"},
      {Kind::button, 980, 203, 27, 27, "plv_npl_mute_btn_off.png", "plv_npl_mute_btn_bg.png"},
      {Kind::volume, 1007, 203, 108, 27, "plv_npl_vol_bar_scale.png|plv_npl_vol_bar_handle.png", "plv_npl_vol_bar_bg.png"},
      {Kind::area, 980, 230, 135, 13, nullptr, "plv_npl_vol_fill_btm_bg.png"},
      {Kind::volume, 795, 243, 320, 23, "plv_npl_seek_bar_scale.png|plv_npl_seek_bar_handle.png", "plv_npl_seek_bar_bg.png"},
      {Kind::area, 795, 266, 23, 16, nullptr, "plv_npl_pos_fill_lf_bg.png"},
      {Kind::label, 818, 266, 60, 16, nullptr, "plv_npl_curr_pos_bg.png", {"01:42", 11.5, 400, true}},
      {Kind::area, 878, 266, 161, 16, nullptr, "plv_npl_pos_fill_mid_bg.png"},
      {Kind::label, 1039, 266, 60, 16, nullptr, "plv_npl_dur_bg.png", {"04:05", 11.5, 400, true, PANGO_ALIGN_RIGHT}},
      {Kind::area, 1099, 266, 16, 16, nullptr, "plv_npl_pos_fill_rt_bg.png"},
      {Kind::area, 795, 282, 320, 17, nullptr, "plv_npl_pos_fill_btm_bg.png"},
      {Kind::label, 795, 285, 320, 40, nullptr, "plv_npl_meta_top_bg.png", {"Harbour Lights", 20, 600, false, PANGO_ALIGN_CENTER, 0, 40}},
      {Kind::label, 795, 325, 320, 30, nullptr, "plv_npl_meta_middle_bg.png", {"Northern Tides", 16, 400, false, PANGO_ALIGN_CENTER, 0, 40, false, true}},
      {Kind::label, 795, 355, 320, 31, nullptr, "plv_npl_meta_btm_bg.png", {"The Lanterns", 16, 400, false, PANGO_ALIGN_CENTER, 0, 10, false, true}},
      {Kind::button, 1076, 289, 24, 24, "plv_npl_add_lib_plus.png", "plv_npl_add_lib_plus_bg1.png"},
      {Kind::button, 1076, 327, 24, 24, "plv_npl_add_lib_plus.png", "plv_npl_add_lib_plus_bg2.png"},
      {Kind::separator, 806, 69, 174, 174, nullptr, "plv_art_bg.png"},
      {Kind::art, 816, 79, 155, 155, "plv_art_def.png", nullptr},
      {Kind::label, 998, 79, 117, 22, nullptr, "plv_rate_track_bg.png", {"Rate track", 14, 400, false, PANGO_ALIGN_LEFT, 10}},
      {Kind::button, 986, 101, 20, 20, "plv_rate_no_empty.png", "plv_npl_mute_btn_bg.png"},
      {Kind::button, 1006, 101, 20, 20, "plv_rate_star_fill.png", "plv_npl_mute_btn_bg.png"},
      {Kind::button, 1026, 101, 20, 20, "plv_rate_star_fill.png", "plv_npl_mute_btn_bg.png"},
      {Kind::button, 1046, 101, 20, 20, "plv_rate_star_fill.png", "plv_npl_mute_btn_bg.png"},
      {Kind::button, 1066, 101, 20, 20, "plv_rate_star_empty.png", "plv_npl_mute_btn_bg.png"},
      {Kind::button, 1086, 101, 20, 20, "plv_rate_star_empty.png", "plv_npl_mute_btn_bg.png"},
      {Kind::area, 795, 386, 12, 67, nullptr, "plv_rew_lt_fill_bg.png"},
      {Kind::button, 807, 386, 79, 67, "plv_rew_btn_sens.png", "plv_rew_btn_bg.png"},
      {Kind::button, 886, 386, 77, 67, "plv_pause_btn_sens.png", "plv_play_btn_bg.png"},
      {Kind::button, 963, 386, 77, 67, "plv_stop_btn_sens.png", "plv_stop_btn_bg.png"},
      {Kind::button, 1040, 386, 75, 67, "plv_fwd_btn_ins.png", "plv_fwd_btn_bg.png"},
      {Kind::area, 1129, 0, 72, 39, nullptr, "plv_npl_close_btn_bg.png"},
      {Kind::area, 1140, 38, 16, 60, nullptr, "plv_album_view_now_pl_bt_abv.png"},
      {Kind::area, 1140, 397, 16, 85, nullptr, "plv_album_view_now_pl_bt_blw.png"},
      {Kind::area, 1155, 0, 317, 39, nullptr, "plv_pls_top_bg.png"},
      {Kind::button, 1108, 94, 48, 306, "plv_album_button.png", "plv_album_button_bg.png"},
      // The album page (page coordinates moved onto the canvas), seen in view 2.
      {Kind::area, 1472, 0, 388, 39, nullptr, "plv_album_view_top_frame_bg.png"},
      {Kind::area, 1156, 471, 720, 9, nullptr, "plv_album_view_bottom_frame.png"},
      {Kind::area, 1156, 41, 197, 39, nullptr, "plv_album_view_abv_art.png"},
      {Kind::area, 1156, 80, 42, 380, nullptr, "plv_album_view_left_art.png"},
      {Kind::area, 1198, 235, 155, 220, nullptr, "plv_album_view_blw_art.png"},
      {Kind::area, 1353, 41, 510, 430, nullptr, "plv_album_view_bg.png"},
      {Kind::image, 1198, 80, 155, 155, "plv_art_def.png", nullptr},
      {Kind::label, 1198, 256, 320, 36, nullptr, "plv_album_view_artist_bg.png", {"The Lanterns", 18, 600, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 1198, 308, 320, 36, nullptr, "plv_album_view_album_bg.png", {"Northern Tides", 18, 600, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 1198, 344, 320, 30, nullptr, "plv_album_view_record_bg.png", {"Record Label: Quay Street", 16, 400, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 1198, 374, 320, 30, nullptr, "plv_album_view_release_bg.png", {"Originally released: 2019", 16, 400, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::page_button, 1198, 422, 156, 39, "plv_album_review_btn.png", nullptr},
      {Kind::area, 1538, 41, 3, 430, nullptr, "plv_album_view_white_line.png"},
      {Kind::track_list, 1541, 41, 297, 428, nullptr, nullptr},
      {Kind::scroll, 1838, 51, 25, 418, "plv_album_view_scr_scale.png", "plv_album_view_tree_scroll_bg.png"},
      {Kind::button, 1800, 0, 29, 39, "plv_min_btn.png", "plv_npl_min_btn_bg.png"},
      {Kind::button, 1830, 0, 45, 39, "plv_close_btn.png", "plv_npl_close_btn_bg.png"},
      // The artist strip and the artist page (content coordinates moved onto the canvas), view 3.
      {Kind::area, 1874, 0, 52, 39, nullptr, "plv_npl_close_btn_bg.png"},
      {Kind::area, 1863, 400, 48, 80, nullptr, "plv_album_view_art_btn_blw.png"},
      {Kind::area, 1863, 38, 48, 56, nullptr, "plv_album_view_art_btn_abv.png"},
      {Kind::button, 1870, 0, 49, 39, "plv_menu_btn.png", "plv_srv_menu_btn_bg.png"},
      {Kind::area, 2236, 0, 409, 39, nullptr, "plv_album_view_top_frame_bg.png"},
      {Kind::area, 1911, 471, 750, 9, nullptr, "plv_album_view_bottom_frame.png"},
      {Kind::area, 2629, 39, 35, 440, nullptr, "plv_artist_view_right_frame.png"},
      {Kind::area, 1919, 0, 317, 39, nullptr, "plv_pls_top_bg.png"},
      {Kind::button, 1863, 94, 48, 306, "plv_album_button.png", "plv_artist_button_bg.png"},
      {Kind::scroll, 2614, 41, 25, 430, "plv_artist_view_scr_scale.png", "plv_artist_view_scroll_bg.png"},
      {Kind::area, 2185, 41, 429, 428, nullptr, "plv_album_view_bg.png"},
      {Kind::image, 1953, 80, 232, 155, "plv_def_artist.png", nullptr},
      {Kind::area, 1911, 41, 274, 39, nullptr, "plv_album_view_abv_art.png"},
      {Kind::area, 1911, 80, 42, 389, nullptr, "plv_album_view_left_art.png"},
      {Kind::area, 1953, 235, 232, 234, nullptr, "plv_album_view_blw_art.png"},
      {Kind::label, 1953, 256, 300, 36, nullptr, "plv_album_view_artist_bg.png", {"The Lanterns", 18, 600, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 1953, 292, 380, 30, nullptr, "plv_artist_view_genre_bg.png", {"Primary genre: Folk", 16, 400, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 1953, 322, 480, 30, nullptr, "plv_artist_view_available_bg.png", {"Available on Tunelark: 12 albums", 16, 400, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 1912, 376, 701, 105, nullptr, "plv_artist_view_bio_bg.png", {"A four-piece from the harbour towns of the north coast, known for close harmonies and songs about weather, boats and the people who wait for them.", 16, 400, false, PANGO_ALIGN_LEFT, 41, 10, true}},
      {Kind::labelled, 2211, 80, 165, 30, "plv_artist_view_main.png", "plv_artist_view_main_bg.png", {"Main release"}},
      {Kind::labelled, 2406, 80, 165, 30, "plv_artist_view_website_bt_press.png", "plv_artist_view_website_bg.png", {"Website"}},
      {Kind::labelled, 2211, 110, 165, 30, "plv_artist_view_single_ep.png", "plv_artist_view_single_ep_bg.png", {"Single & EP's"}},
      {Kind::labelled, 2406, 110, 165, 30, "plv_artist_view_contemp.png", "plv_artist_view_contemp_bg.png", {"Contemporaries"}},
      {Kind::labelled, 2211, 140, 165, 30, "plv_artist_view_comp.png", "plv_artist_view_comp_bg.png", {"Compilations"}},
      {Kind::labelled, 2406, 140, 165, 30, "plv_artist_view_infl.png", "plv_artist_view_infl_bg.png", {"Influences"}},
      {Kind::labelled, 2211, 170, 165, 30, "plv_artist_view_others.png", "plv_artist_view_others_bg.png", {"Others"}},
      {Kind::button, 2592, 0, 29, 39, "plv_min_btn.png", "plv_npl_min_btn_bg.png"},
      {Kind::button, 2621, 0, 45, 39, "plv_close_btn.png", "plv_npl_close_btn_bg.png"},
      // The review page at its parking place (content coordinates moved onto the canvas).
      {Kind::area, 2700, 39, 683, 430, nullptr, "plv_album_review_bg.png"},
      {Kind::label, 2700, 44, 683, 36, nullptr, "plv_album_review_album_name_bg.png", {"Northern Tides", 18, 600, false, PANGO_ALIGN_CENTER}},
      {Kind::label, 2700, 80, 683, 36, nullptr, "plv_artist_view2_artist_bg.png", {"Review", 18, 600, false, PANGO_ALIGN_CENTER}},
      {Kind::label, 2720, 165, 320, 32, nullptr, "plv_album_review_author_bg.png", {"by Morwenna Hale", 16, 600, false, PANGO_ALIGN_LEFT, 0, 10}},
      {Kind::label, 2701, 214, 683, 100, nullptr, "plv_album_review_detail_bg.png", {"Quiet, patient and often beautiful: the band's third record trades the brass of its debut for two guitars, a harmonium and a great deal of air.", 16, 400, false, PANGO_ALIGN_LEFT, 19, 10, true}},
      {Kind::area, 3383, 39, 25, 10, nullptr, "plv_album_review_abv_scroll.png"},
      {Kind::scroll, 3383, 49, 25, 410, "plv_album_review_scr_scale.png", "plv_album_review_scroll_bg.png"},
      // The artist sub-list page at its parking place.
      {Kind::area, 4300, 39, 728, 100, nullptr, "plv_artist_view2_bg.png"},
      {Kind::label, 4300, 44, 725, 36, nullptr, "plv_artist_view2_artist_bg.png", {"The Lanterns", 18, 600, false, PANGO_ALIGN_CENTER, 0, 10}},
      {Kind::label, 4300, 80, 725, 36, nullptr, "plv_artist_view2_artist_bg.png", {"Main Release", 18, 600, false, PANGO_ALIGN_CENTER, 0, 10}},
      {Kind::busy, 4310, 49, 25, 23, nullptr, "plv_artist_view2_busy_bg.png"},
      {Kind::sub_list, 4300, 121, 700, 347, nullptr, nullptr},
      {Kind::scroll, 5000, 121, 25, 347, "plv_artist_view2_scr_scale.png", "plv_artist_view2_scr_bg.png"},
  };
  return pieces;
}
// clang-format on

GdkColor colour(bool white) {
  GdkColor c;
  // Both names are standard colour names, so the result of the parse needs no check.
  gdk_color_parse(white ? "white" : "black", &c);
  return c;
}

// Applies each field of the row to a label that starts empty. The text comes last, as it depends
// on whether an icon has been set.
GtkWidget *make_label(const Text &text) {
  GtkWidget *label = plovan_label_new(nullptr);
  GdkColor c = colour(text.white);
  plovan_label_set_color(PLOVAN_LABEL(label), &c);
  // Pango counts 1024 units to a point, so 11.5 points become 11776. Multiplying before the cast
  // keeps the half point.
  plovan_label_set_size(PLOVAN_LABEL(label), static_cast<int>(text.points * PANGO_SCALE));
  plovan_label_set_weight(PLOVAN_LABEL(label), static_cast<PangoWeight>(text.weight));
  plovan_label_set_alignment(PLOVAN_LABEL(label), text.align);
  plovan_label_set_left_margin(PLOVAN_LABEL(label), text.left_margin);
  plovan_label_set_right_margin(PLOVAN_LABEL(label), text.right_margin);
  if (text.link) {
    GdkPixbuf *link = skin_test::load("plv_www_link.png");
    plovan_label_set_icon(PLOVAN_LABEL(label), link);
    // Drops the reference that came with loading; from here on the label's own hold on the icon
    // keeps it alive.
    g_object_unref(link);
  }
  // A label either wraps or is cut short, never both. The two rows that wrap are the biography and
  // the review text.
  if (text.wrap)
    plovan_label_set_wrap(PLOVAN_LABEL(label), PANGO_WRAP_WORD);
  else
    plovan_label_set_ellipsize(PLOVAN_LABEL(label), PANGO_ELLIPSIZE_END);
  plovan_label_set_text(PLOVAN_LABEL(label), text.text);  // after the icon, which takes a leading space
  return label;
}

GdkPixbuf *icon(const char *name) {
  // Gives a new reference that the caller must drop, or null if the theme has no such icon. With
  // no error argument the reason is lost, so callers must cope with null. The flag rules out SVG
  // files even where the theme has them.
  return gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, 16, GTK_ICON_LOOKUP_NO_SVG, nullptr);
}

// A list as the program makes it: an icon cell and a title cell of fixed sizes over selection skins.
GtkWidget *make_list(Kind kind) {
  // The playlist has no flag of its own: it is what remains when all three are false, and it takes
  // the last branch of each choice below.
  const bool browse = kind == Kind::browse_list, tracks = kind == Kind::track_list, sub = kind == Kind::sub_list;
  // Column 0 holds the picture and column 1 the title. The attributes set near the end of this
  // function use the same numbers.
  GtkListStore *store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  struct Row {
    // The icon is null in the track list and the sub-list, where all rows share one picture taken
    // from the skin.
    const char *icon, *title;
  };
  std::vector<Row> rows =
      sub ? std::vector<Row>{{nullptr, "Northern Tides"}, {nullptr, "Harbour Lights (Live)"}, {nullptr, "Paper Boats"}}
      : tracks ? std::vector<Row>{{nullptr, "1. Harbour Lights"},    {nullptr, "2. Northern Tides"},
                                  {nullptr, "3. Paper Boats"},       {nullptr, "4. Salt on the Window"},
                                  {nullptr, "5. Low Clouds & Rain"}, {nullptr, "6. Lantern Song"}}
      : browse ? std::vector<Row>{{"qgn_list_gene_music_tunelark_my_library", "My Library"},
                                  {"qgn_list_gene_music_tunelark_genre", "Genres"},
                                  {"qgn_list_gene_music_tunelark_all_artists", "Artists"},
                                  {"qgn_list_gene_music_tunelark_albums", "Albums"},
                                  {"qgn_list_gene_music_tunelark_station_root", "Radio Stations"},
                                  {"qgn_list_gene_music_tunelark_charts", "Charts"},
                                  {"qgn_list_gene_music_tunelark_staffpicks", "Staff Picks"},
                                  {"qgn_list_gene_music_tunelark_search", "Search"},
                                  {"qgn_list_gene_fldr_cls", "Local music"}}
               : std::vector<Row>{{"qgn_list_gene_music_tunelark_track", "1. Harbour Lights"},
                                  {"qgn_list_gene_forward", "2. Northern Tides"},
                                  {"qgn_list_gene_music_tunelark_track", "3. Paper Boats"},
                                  {"qgn_list_gene_music_tunelark_station", "4. Coastline Radio"},
                                  {"qgn_list_gene_music_file", "5. Low Clouds & Rain"}};
  for (const Row &row : rows) {
    GtkTreeIter iter;
    // The sub-list scales the cover to fit 120 by 120 and keeps its proportions, so the square 155
    // by 155 picture comes out at exactly 120 by 120. All three ways give a reference that belongs
    // to this loop.
    GdkPixbuf *pixbuf =
        sub      ? gdk_pixbuf_new_from_file_at_scale(skin_file("plv_art_def.png").c_str(), 120, 120, TRUE, nullptr)
        : tracks ? skin_test::load("plv_album_view_track_plus.png")
                 : icon(row.icon);
    gtk_list_store_append(store, &iter);
    // The store takes a reference of its own to the picture and copies the title. The -1 ends the
    // list of column and value pairs.
    gtk_list_store_set(store, &iter, 0, pixbuf, 1, row.title, -1);
    // An icon that the theme lacks leaves its cell empty rather than failing, and null must not be
    // unreferenced.
    if (pixbuf != nullptr)
      g_object_unref(pixbuf);
  }
  GtkWidget *list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view now holds the model, so after this the store lives exactly as long as the view.
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list), FALSE);
  GtkCellRenderer *pixbuf = plovan_cell_renderer_pixbuf_new();
  GtkCellRenderer *text = plovan_cell_renderer_new();
  // The padding for all lists but the sub-list, which sets its own 30 further down.
  g_object_set(text, "xpad", 10, nullptr);
  // The size is in Pango units, like a label's: 15 * 1024 = 15360.
  plovan_cell_renderer_set_size(PLOVAN_CELL_RENDERER(text), 15 * PANGO_SCALE);
  // White titles for the browse list, black for the other three.
  GdkColor c = colour(browse);
  plovan_cell_renderer_set_color(PLOVAN_CELL_RENDERER(text), &c);
  if (sub) {
    GdkColor base;
    gdk_color_parse("#52869c", &base);
    gtk_widget_modify_base(list, GTK_STATE_NORMAL, &base);
    g_object_set(pixbuf, "xpad", 15, nullptr);
    g_object_set(text, "xpad", 30, nullptr);
    // The text cell begins where the picture cell ends. The cells are 120 and 580 wide, which
    // together make the 700 pixels of the list. The origin, the fixed sizes and the selection
    // images all depend on these numbers, so change them together.
    PLOVAN_CELL_RENDERER(text)->x_origin = 120;
    // The selection images are as large as the cells, 120 by 140 here and 580 by 140 for the text,
    // so that the two halves join into one bar across the row.
    gtk_cell_renderer_set_fixed_size(pixbuf, 120, 140);
    gtk_cell_renderer_set_fixed_size(text, 580, 140);
    // The picture cell gets no image for the unfocused state, as the skin has none for it; the
    // text cell gets both.
    plovan_cell_renderer_pixbuf_set_focus_file(PLOVAN_CELL_RENDERER_PIXBUF(pixbuf),
                                               skin_file("plv_artist_view2_fcs_act.png").c_str());
    plovan_cell_renderer_set_focus_file(PLOVAN_CELL_RENDERER(text),
                                        skin_file("plv_artist_view2_fcs_act_2.png").c_str());
    plovan_cell_renderer_set_nofocus_file(PLOVAN_CELL_RENDERER(text),
                                          skin_file("plv_artist_view2_fcs_psv_2.png").c_str());
  } else if (browse || tracks) {
    // The browse and track lists share their cell sizes and selection images and differ here in
    // the base colour alone.
    GdkColor base;
    gdk_color_parse(browse ? "#5A92A5" : "#52869c", &base);
    gtk_widget_modify_base(list, GTK_STATE_NORMAL, &base);
    g_object_set(pixbuf, "xpad", 10, nullptr);
    PLOVAN_CELL_RENDERER_PIXBUF(pixbuf)->x_origin = 0;
    // Matches the picture cell's width of 40. The text cell's 289 is the width of its selection
    // image, so the row is 40 + 289 = 329 wide and runs past the right edge of both lists, which
    // are 296 and 297 wide.
    PLOVAN_CELL_RENDERER(text)->x_origin = 40;
    gtk_cell_renderer_set_fixed_size(pixbuf, 40, 32);
    gtk_cell_renderer_set_fixed_size(text, 289, 32);
    plovan_cell_renderer_pixbuf_set_focus_file(PLOVAN_CELL_RENDERER_PIXBUF(pixbuf),
                                               skin_file("plv_srv_fcs_act.png").c_str());
    plovan_cell_renderer_pixbuf_set_nofocus_file(PLOVAN_CELL_RENDERER_PIXBUF(pixbuf),
                                                 skin_file("plv_srv_fcs_psv.png").c_str());
    plovan_cell_renderer_set_focus_file(PLOVAN_CELL_RENDERER(text), skin_file("plv_srv_fcs_act_2.png").c_str());
    plovan_cell_renderer_set_nofocus_file(PLOVAN_CELL_RENDERER(text), skin_file("plv_srv_fcs_psv_2.png").c_str());
  } else {
    // The playlist is the other way round, with the title on the left and the icon on the right.
    // The icon's origin is the title's width, and 279 + 40 = 319 fills the list exactly.
    PLOVAN_CELL_RENDERER(text)->x_origin = 0;
    PLOVAN_CELL_RENDERER_PIXBUF(pixbuf)->x_origin = 279;
    gtk_cell_renderer_set_fixed_size(text, 279, 32);
    gtk_cell_renderer_set_fixed_size(pixbuf, 40, 32);
    plovan_cell_renderer_set_focus_file(PLOVAN_CELL_RENDERER(text), skin_file("plv_pls_fcs_act.png").c_str());
    plovan_cell_renderer_set_nofocus_file(PLOVAN_CELL_RENDERER(text), skin_file("plv_pls_fcs_psv.png").c_str());
    plovan_cell_renderer_pixbuf_set_focus_file(PLOVAN_CELL_RENDERER_PIXBUF(pixbuf),
                                               skin_file("plv_pls_fcs_act_2.png").c_str());
    plovan_cell_renderer_pixbuf_set_nofocus_file(PLOVAN_CELL_RENDERER_PIXBUF(pixbuf),
                                                 skin_file("plv_pls_fcs_psv_2.png").c_str());
  }
  // The order of the columns must agree with the origins set above: the playlist puts its text at
  // 0 and its icon at 279, and the other lists begin with the picture.
  GtkCellRenderer *first = kind != Kind::play_list ? pixbuf : text, *second = first == pixbuf ? text : pixbuf;
  // Each cell gets a column of its own, and the column takes over the renderer's floating
  // reference.
  for (GtkCellRenderer *cell : {first, second}) {
    GtkTreeViewColumn *column = gtk_tree_view_column_new();
    gtk_tree_view_column_pack_start(column, cell, FALSE);
    // Binds the renderer to the store: the picture cell reads column 0 and the text cell column 1.
    gtk_tree_view_column_add_attribute(column, cell, cell == pixbuf ? "pixbuf" : "text", cell == pixbuf ? 0 : 1);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
  }
  // The path {1} is the second row, and the -1 ends the indices. The row is selected so that the
  // selection images show in the pictures. Even the shortest list has three rows, so it always
  // exists.
  GtkTreePath *second_row = gtk_tree_path_new_from_indices(1, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), second_row);
  // The selection does not take the path over, so it is freed here.
  gtk_tree_path_free(second_row);
  return list;
}

// Builds the widget for one row, without the row's background. The size and position of the result
// are left to show_canvas(), so a kind that wraps a widget in another must see to the inner one
// itself. Kinds that load a face need a file name there, not null.
GtkWidget *make(const Piece &piece) {
  switch (piece.kind) {
    case Kind::area:
      return gtk_drawing_area_new();
    case Kind::button: {
      GtkWidget *button = plovan_button_new();
      plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_file(piece.face).c_str());
      return button;
    }
    case Kind::label:
      return make_label(piece.text);
    case Kind::busy:
      return plovan_animation_new();
    case Kind::scroll: {
      // The numbers are value, lower, upper, step, page step and page size. A page of 10 out of 30
      // leaves positions from 0 to 20, so a value of 4 puts the thumb a fifth of the way down,
      // clear of both ends.
      GtkWidget *bar = plovan_scroll_bar_new(GTK_ADJUSTMENT(gtk_adjustment_new(4, 0, 30, 1, 10, 10)));
      plovan_scroll_bar_set_pixbuf_file(bar, skin_file(piece.face).c_str());
      // All scroll bars share one thumb: a top cap, a middle part and a bottom cap.
      plovan_scroll_bar_set_part_pixbuf_files(bar, skin_file("plv_scr_handle_top.png").c_str(),
                                              skin_file("plv_scr_handle_mid.png").c_str(),
                                              skin_file("plv_scr_handle_btm.png").c_str());
      return bar;
    }
    case Kind::volume: {
      std::string files = piece.face;
      GtkWidget *bar = plovan_volume_bar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0.4, 0, 1, 0.05, 0.1, 1)));
      // The part before '|' is the bar and the part after it the knob. Without a '|' both calls
      // would get the whole string, as find() then gives npos, and npos + 1 wraps round to 0.
      plovan_volume_bar_set_bar_pixbuf_file(bar, skin_file(files.substr(0, files.find('|'))).c_str());
      plovan_volume_bar_set_knob_pixbuf_file(bar, skin_file(files.substr(files.find('|') + 1)).c_str());
      return bar;
    }
    case Kind::separator:
      return plovan_separator_new();
    case Kind::page_button: {
      // A button without a skin of its own shows its page's ground: it lies in the page's GtkFixed.
      GtkWidget *page = gtk_fixed_new(), *button = plovan_button_new();
      plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_file(piece.face).c_str());
      // show_canvas() sets the size of the widget returned, which is the page, so the button
      // inside gets its size here.
      gtk_widget_set_size_request(button, piece.width, piece.height);
      gtk_fixed_put(GTK_FIXED(page), button, 0, 0);
      return page;
    }
    case Kind::image: {
      // An image has no window of its own. The event box gives it one, so that it stacks with the
      // other pieces and can carry a background.
      GtkWidget *box = gtk_event_box_new();
      gtk_container_add(GTK_CONTAINER(box), gtk_image_new_from_file(skin_file(piece.face).c_str()));
      return box;
    }
    case Kind::art: {
      // The album art with its zoom mark in the corner, as the art widget draws them.
      GdkPixbuf *art = skin_test::load(piece.face), *zoom = skin_test::load("plv_thmb_zoom.png");
      // The mark goes 10 pixels in from the top and right edges. For a mark 25 wide on the
      // 155-wide cover, x is 155 - 25 - 10 = 120. The area drawn on must lie inside the cover,
      // which is why the manifest limits the mark to 145 by 145.
      int w = gdk_pixbuf_get_width(zoom), h = gdk_pixbuf_get_height(zoom);
      // The area's corner and the offset are the same point, so the mark's own top-left pixel
      // lands there at its natural size. The 255 adds no transparency beyond the mark's own. This
      // draws into the cover itself, so it has to come before the image widget is made.
      gdk_pixbuf_composite(zoom, art, piece.width - w - 10, 10, w, h, piece.width - w - 10, 10, 1, 1,
                           GDK_INTERP_NEAREST, 255);
      GtkWidget *box = gtk_event_box_new();
      gtk_container_add(GTK_CONTAINER(box), gtk_image_new_from_pixbuf(art));
      // The image widget keeps the cover alive, while the mark has already been copied into its
      // pixels.
      g_object_unref(art);
      g_object_unref(zoom);
      return box;
    }
    case Kind::labelled: {
      GdkColor ground;
      gdk_color_parse("#d8e2e7", &ground);
      // The colour is for the ground around the button's face, and the size is passed in because
      // the button fits its image to it.
      GtkWidget *button = plovan_button_new_with_label(piece.text.text, piece.width, piece.height, &ground);
      // The face is set after the button is made, because a labelled button already comes with an
      // image, which this one replaces.
      plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_file(piece.face).c_str());
      return button;
    }
    case Kind::browse_list:
    case Kind::play_list:
    case Kind::track_list:
    case Kind::sub_list:
      return make_list(piece.kind);
  }
  // All kinds return from the switch, so this is not reached today. show_canvas() uses the result
  // without a check, so a new kind needs its case above.
  return nullptr;
}

// Gives the tests below the finished window, so that each of them only has to choose where to
// look.
class ScreenshotTest : public GtkTest {
 protected:
  // The canvas seen from `view_x`, as the main window's viewport shows it.
  GtkWidget *show_canvas(int view_x) {
    GtkWidget *window = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The window sits at the screen's top-left corner and is 800 by 480, the same rectangle that
    // the dialog test reads from the screen.
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 480);
    GtkWidget *viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    // Fixes the visible part at 800 by 480, however wide the canvas inside becomes.
    gtk_widget_set_size_request(viewport, 800, 480);
    gtk_container_add(GTK_CONTAINER(window), viewport);
    GtkWidget *fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(viewport), fixed);
    // Remembers which row each widget came from for the second pass. The pointers stay valid
    // because canvas() returns the same static vector each time.
    std::vector<std::pair<GtkWidget *, const Piece *>> made;
    for (const Piece &piece : canvas()) {
      GtkWidget *widget = make(piece);
      gtk_widget_set_size_request(widget, piece.width, piece.height);
      gtk_fixed_put(GTK_FIXED(fixed), widget, piece.x, piece.y);
      made.emplace_back(widget, &piece);
    }
    gtk_widget_show_all(window);
    // This function returns a value, so it can't use ASSERT, which leaves the function with a
    // plain return. A window that fails to appear is recorded, and the code goes on.
    EXPECT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(window); }));
    // Must follow the mapping: the viewport learns the canvas's width when it is laid out, and a
    // value set before that would be cut back to the empty range it starts with.
    gtk_adjustment_set_value(gtk_viewport_get_hadjustment(GTK_VIEWPORT(viewport)), view_x);
    for (auto [widget, piece] : made) {
      // The rest of the loop is skipped as well, including the animation of a busy piece.
      if (piece->skin == nullptr)
        continue;
      std::string file = skin_file(piece->skin);
      // These two lists show a picture behind their rows. A tree view draws its rows on an inner
      // window, so the picture has to go there, and that window exists only once the view is
      // realized.
      if (piece->kind == Kind::browse_list || piece->kind == Kind::play_list) {
        GdkPixbuf *image = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
        GdkPixmap *pixmap = nullptr;
        // Turns the picture into a pixmap on the display's side. No mask is asked for, so the
        // alpha threshold of 128 has no mask to shape.
        gdk_pixbuf_render_pixmap_and_mask(image, &pixmap, nullptr, 128);
        // FALSE means that the pixmap given is used, rather than the parent window's background.
        gdk_window_set_back_pixmap(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget)), pixmap, FALSE);
        g_object_unref(pixmap);
        g_object_unref(image);
      } else {
        plovan_widget_set_background_file(widget, file.c_str(), FALSE);
      }
      if (piece->kind == Kind::busy) {
        // C++ does not turn the number 0 into an enum by itself, hence the cast for "no flags".
        GtkIconInfo *info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), busy_icon_name, 16,
                                                       static_cast<GtkIconLookupFlags>(0));
        EXPECT_NE(info, nullptr);
        // EXPECT records a missing icon but does not stop, so the calls below still need this
        // guard.
        if (info != nullptr) {
          // The file name belongs to the icon info, so it must be used before the info is freed.
          plovan_animation_set_file(widget, gtk_icon_info_get_filename(info));
          plovan_animation_set_playing(widget, TRUE);
          gtk_icon_info_free(info);
        }
      }
    }
    // The window has been drawn once without its backgrounds. It is drawn again, and settle() lets
    // that finish before a caller takes a picture.
    gtk_widget_queue_draw(window);
    settle();
    return window;
  }
};

TEST_F(ScreenshotTest, NowPlayingView) {
  // From 356 the view reaches to 1155, which takes in the playlist from 403 and the now-playing
  // panel from 795 to 1115.
  GtkWidget *window = show_canvas(356);
  std::string path = save_screenshot(window, "widgets.png");
  // Reads the picture back from disk, so that the test also fails if the file was not written or
  // is no readable image.
  GdkPixbuf *saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(saved, nullptr) << path;
  EXPECT_EQ(gdk_pixbuf_get_width(saved), 800);
  EXPECT_EQ(gdk_pixbuf_get_height(saved), 480);
  g_object_unref(saved);
}

// The other views, and a dialog over the browse view.
TEST_F(ScreenshotTest, OtherViews) {
  // Where a view starts on the canvas, and the name of its picture.
  struct View {
    int x;
    const char *file;
  };
  // The album view starts at 1109, just before its page at 1156, and the artist view at 1863 with
  // the strip beside its page. The last two start 47 pixels before pages that begin at 2700 and
  // 4300.
  for (const View &view :
       {View{0, "widgets-browse.png"}, View{1109, "widgets-album.png"}, View{1863, "widgets-artist.png"},
        View{2653, "widgets-review.png"}, View{4253, "widgets-sublist.png"}}) {
    GtkWidget *window = show_canvas(view.x);
    // The list cells have different selection images with and without focus. A test window can't
    // count on getting the focus, so it is told that it has it.
    send_focus(window, true);
    settle();
    save_screenshot(window, view.file);
    // Each view builds a new window in the same place, so the old one is hidden before the next
    // appears.
    gtk_widget_hide(window);
  }
}

TEST_F(ScreenshotTest, DialogOverTheBrowseView) {
  GtkWidget *window = show_canvas(0);
  // Comes before the dialog is made, so that its widgets take their styles from the skin's
  // resource file. The canvas behind it is already up by then.
  gtk_rc_parse(skin_file("tunelark.rc").c_str());
  GtkWidget *dialog = keep(skinned_dialog_new(GTK_WINDOW(window), "Sign in"));
  gtk_widget_set_size_request(dialog, 500, 320);
  // The same colour as the dialog colour in kit_test.cc. The first field is the pixel value, and
  // the other three are red, green and blue with 16 bits each.
  const GdkColor teal{0, 0x5999, 0x91EB, 0xA666};
  GtkWidget *big = plovan_button_new_with_label("Use an existing account", 406, 84, &teal);
  gtk_widget_set_size_request(big, 406, 84);
  GtkWidget *box = gtk_vbox_new(FALSE, 10);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Choose how to sign in to the service."), FALSE, FALSE, 10);
  GtkWidget *entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), "member@example.org");
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  // The halves centre the button, and the zero scales keep it at the 406 by 84 it asked for.
  // Packed straight into the box it would be stretched to the full width.
  GtkWidget *centre = gtk_alignment_new(0.5, 0.5, 0, 0);
  gtk_container_add(GTK_CONTAINER(centre), big);
  gtk_box_pack_start(GTK_BOX(box), centre, FALSE, FALSE, 0);
  // The contents take all the spare room, which pushes the row of buttons to the bottom of the
  // dialog.
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), box, TRUE, TRUE, 0);
  // Three buttons of 120 need 360 of the dialog's 500 pixels, which leaves 140 for the gaps and
  // borders.
  for (const char *text : {"Previous", "Next", "Cancel"}) {
    GtkWidget *button = plovan_button_new_with_label(text, 120, 35, &teal);
    gtk_widget_set_size_request(button, 120, 35);
    gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->action_area), button, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(dialog);
  ASSERT_TRUE(spin_until([&] { return GTK_WIDGET_MAPPED(dialog); }));
  settle();
  // The screen, dialog and all.
  GdkPixbuf *shot = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, 0, 0, 0, 0, 800, 480);
  // The dialog is a top-level window of its own, so a picture of the main window would lack it;
  // the root window has both. The grab gives null if it fails, and saving needs an image.
  ASSERT_NE(shot, nullptr);
  gdk_pixbuf_save(shot, (std::string(TUNELARK_ARTIFACTS_DIR) + "/widgets-dialog.png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

}  // namespace
