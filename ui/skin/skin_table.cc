/*
 * Describes the skin's images and the list icons as two tables that pair a name with the painter
 * that draws it; image rows also carry a size and an alpha role. Building a table only calls
 * painter factories such as button() and chrome(); drawing happens later, when a user of the table
 * calls the stored painter with a cairo context and a size. Each accessor at the end builds its
 * table on the first call and returns the same vector from then on. Image sizes depend on one
 * another, because pieces that share a row of the window add up to a common width.
 */
#include "ui/skin/skin_table.h"

using namespace paint;
using look::Colour;

namespace {

// The role must suit the painter. badge() and overlay() draw translucent shapes and need face,
// since bg makes every pixel opaque; selection() and dialog() have rounded outlines that must
// survive as plain on or off pixels, hence mask. pic serves the two default pictures.
constexpr Role bg = Role::background, face = Role::face, pic = Role::picture, mask = Role::mask;
using enum State;

// Sizes shared by families of faces.
constexpr int window_face = 25;                       // menu, minimize and close: inside 27 x 35
// The ground shows around these faces: 48 x 306 leaves 8 pixels across and 178 down, and the add
// strip's 49 x 317 leaves 9 and 189. Normal and dimmed images share the size, so one can replace
// the other in place.
constexpr int strip_face_w = 40, strip_face_h = 128;  // the tall view buttons of 48 x 306
// Fitted to the narrowest ground, that of the forward button: 75 - 68 leaves 7 pixels across and
// 67 - 58 leaves 9 down. The other grounds are 77 or 79 wide and only gain margin, so check a
// larger face against 75 x 67.
constexpr int transport_w = 68, transport_h = 58;     // inside the smallest transport button, 75 x 67
// The scroll-bar beds are 23 pixels wide in the browse panel and 25 elsewhere, so 12 or 14 pixels
// of bed remain beside the trough. Each trough has the height of its bed, for example 373 in the
// playlist; change the two together.
constexpr int trough_w = 11;
// Two pixels wider than the trough, so a centred thumb stands out by one pixel on each side. The
// three parts share this width so that their edges line up; one of each makes 6 + 4 + 6 = 16
// pixels of height.
constexpr int thumb_w = 13;

// Used for the link mark alone; the other marks take their colours from look. It is set during
// static initialisation, before make_images() reads it on a call made from main() onwards.
const Colour link_blue = look::hex(0x2a6f88);

// The seven labelled buttons of the artist page: each has a face, its pressed form and its ground.
void add_artist_buttons(std::vector<SkinImage> &images) {
  // These are stems, not file names: the loop below adds three endings to each, so seven stems
  // become 21 images. A stem added here brings its face, pressed face and ground along.
  static const std::vector<std::string> names = {
      "plv_artist_view_main", "plv_artist_view_website", "plv_artist_view_single_ep", "plv_artist_view_contemp",
      "plv_artist_view_comp", "plv_artist_view_infl",    "plv_artist_view_others",
  };
  // For example, plv_artist_view_main gives plv_artist_view_main.png,
  // plv_artist_view_main_bt_press.png and plv_artist_view_main_bg.png. All are 165 x 30, so the
  // pressed face can take the normal one's place and the ground covers the whole area behind
  // either.
  for (const std::string &name : names) {
    images.push_back({name + ".png", 165, 30, face, blank_button(normal)});
    // The other buttons in the table come as normal, off or on; only these have a pressed form.
    images.push_back({name + "_bt_press.png", 165, 30, face, blank_button(pressed)});
    // The same paper as the page backgrounds, so the page seems to continue where the face is
    // transparent.
    images.push_back({name + "_bg.png", 165, 30, bg, paper()});
  }
}

// Lists the images by the part of the window they belong to. Widths in a row must add up: the
// transport grounds make 12 + 79 + 77 + 77 + 75 = 320, the position row 23 + 60 + 161 + 60 + 16 =
// 320, and the playlist buttons 104 + 135 + 105 = 344, the width of the edge image
// plv_pls_btm_bg.png. Selected rows follow the same rule: 279 + 40 = 319, the width of the
// playlist bed. A new width for one piece therefore needs a matching change in its neighbours.
std::vector<SkinImage> make_images() {
  // Each row that uses one of these stores a copy, so the colour of the list beds is chosen here
  // for the browse panel and the playlist alike. The scroll beds use the unmarked strip(), the
  // painter of the tall strips between the views.
  Painter teal_bed = bed(look::teal), scroll_bed = strip();
  // Two kinds of row need care when sizes change. A crop must name the full size of the image it
  // continues: the first plus ground takes 24 x 24 from (281, 4) of a 320 x 40 plate, the size of
  // plv_npl_meta_top_bg.png, and so covers x 281 to 304 and y 4 to 27. A value bar is shorter than
  // its ground by the knob's width, 108 - 17 = 91 for volume and 320 - 15 = 305 for position,
  // which leaves half a knob free at each end when centred.
  std::vector<SkinImage> images = {
      // Window edges and the browse panel.
      {"plv_lt_bg.png", 14, 480, bg, chrome()},
      {"plv_rt_bg.png", 35, 445, bg, strip()},
      {"plv_srv_menu_btn_bg.png", 49, 39, bg, top_bar()},
      {"plv_menu_btn.png", window_face, window_face, face, button(Glyph::menu, normal)},
      {"plv_srv_top_bg.png", 309, 39, bg, top_bar()},
      {"plv_srv_top_frame_bg.png", 340, 11, bg, frame_below()},
      {"plv_srv_left_margin_1_bg.png", 11, 358, bg, chrome()},
      {"plv_srv_back_btn.png", 23, 19, face, button(Glyph::back, normal)},
      {"plv_srv_back_btn_bg.png", 29, 23, bg, dark_plate()},
      {"plv_srv_cont_name_bg.png", 275, 23, bg, dark_plate()},
      {"plv_srv_busy_bg.png", 25, 23, bg, dark_plate()},
      {"plv_srv_left_margin_2_bg.png", 10, 335, bg, teal_bed},
      {"plv_srv_top_margin_bg.png", 296, 10, bg, teal_bed},
      {"plv_srv_bg.png", 296, 325, bg, teal_bed},
      {"plv_srv_scr_scale.png", trough_w, 335, face, trough()},
      {"plv_srv_scr_bg.png", 23, 335, bg, scroll_bed},
      {"plv_search_area_bg.png", 340, 44, bg, chrome()},
      {"plv_srv_btm_bg.png", 340, 28, bg, chrome()},
      {"plv_srv_btn_bg.png", 230, 39, bg, chrome()},
      {"plv_srv_btn_add.png", 216, 33, face, word_button("Add", normal)},
      {"plv_srv_btn_del.png", 216, 33, face, word_button("Remove", normal)},
      // Browse list rows: icon cell and title cell, 32 pixels high, 47 for search results.
      {"plv_srv_fcs_act.png", 40, 32, mask, selection(true, Ends::left)},
      {"plv_srv_fcs_psv.png", 40, 32, mask, selection(false, Ends::left)},
      {"plv_srv_fcs_act_2.png", 289, 32, mask, selection(true, Ends::right)},
      {"plv_srv_fcs_psv_2.png", 289, 32, mask, selection(false, Ends::right)},
      {"plv_srv_fcs_act1.png", 40, 47, mask, selection(true, Ends::left)},
      {"plv_srv_fcs_psv2.png", 40, 47, mask, selection(false, Ends::left)},
      {"plv_srv_fcs_act_21.png", 289, 47, mask, selection(true, Ends::right)},
      {"plv_srv_fcs_psv_21.png", 289, 47, mask, selection(false, Ends::right)},

      // The add strip.
      {"plv_pls_menu_btn_bg.png", 49, 39, bg, top_bar()},
      {"plv_adt_btn_top_bg.png", 49, 46, bg, strip()},
      {"plv_adt_btn_bg.png", 49, 317, bg, strip()},
      {"plv_adt_btn_btm_bg.png", 49, 78, bg, strip()},
      {"plv_adt_btn.png", strip_face_w, strip_face_h, face, button(Glyph::add_to_queue, normal, Shape::pill)},
      {"plv_adt_btn_dim.png", strip_face_w, strip_face_h, face, button(Glyph::add_to_queue, off, Shape::pill)},
      {"plv_lib_btn.png", strip_face_w, strip_face_h, face, button(Glyph::library, normal, Shape::pill)},

      // The playlist panel.
      {"plv_pls_top_bg.png", 317, 39, bg, top_bar()},
      {"plv_min_btn.png", window_face, window_face, face, button(Glyph::minimize, normal)},
      {"plv_pls_min_btn_bg.png", 27, 39, bg, top_bar()},
      {"plv_close_btn.png", window_face, window_face, face, button(Glyph::close, normal)},
      {"plv_pls_close_btn_bg.png", 48, 39, bg, top_bar()},
      {"plv_pls_top_frame_bg.png", 317, 18, bg, frame_below()},
      {"plv_pls_bg.png", 319, 373, bg, teal_bed},
      {"plv_pls_scr_scale.png", trough_w, 373, face, trough()},
      {"plv_pls_scr_bg.png", 25, 373, bg, scroll_bed},
      {"plv_pls_scr_top_bg.png", 27, 18, bg, frame_below()},
      {"plv_pls_up_btn.png", 96, 33, face, button(Glyph::arrow_up, normal)},
      {"plv_pls_up_btn_ins.png", 96, 33, face, button(Glyph::arrow_up, off)},
      {"plv_pls_up_btn_bg.png", 104, 39, bg, transport_bed()},
      {"plv_pls_rmv_btn.png", 127, 33, face, button(Glyph::close, normal)},
      {"plv_pls_rmv_btn_ins.png", 127, 33, face, button(Glyph::close, off)},
      {"plv_pls_rmv_btn_bg.png", 135, 39, bg, transport_bed()},
      {"plv_pls_dn_btn.png", 97, 33, face, button(Glyph::arrow_down, normal)},
      {"plv_pls_dn_btn_ins.png", 97, 33, face, button(Glyph::arrow_down, off)},
      {"plv_pls_dn_btn_bg.png", 105, 39, bg, transport_bed()},
      {"plv_pls_btm_bg.png", 344, 11, bg, chrome()},
      // Playlist rows: the title cell comes first, the icon cell at the right end.
      {"plv_pls_fcs_act.png", 279, 32, mask, selection(true, Ends::left)},
      {"plv_pls_fcs_psv.png", 279, 32, mask, selection(false, Ends::left)},
      {"plv_pls_fcs_act_2.png", 40, 32, mask, selection(true, Ends::right)},
      {"plv_pls_fcs_psv_2.png", 40, 32, mask, selection(false, Ends::right)},
      {"qgn_list_shuffle.png", 36, 36, face, button(Glyph::shuffle, on)},
      {"qgn_list_shuffle_off.png", 36, 36, face, button(Glyph::shuffle, normal)},
      {"qgn_list_repeat_off.png", 36, 36, face, button(Glyph::repeat, normal)},
      {"qgn_list_repeat_one.png", 36, 36, face, button(Glyph::repeat_one, on)},
      {"qgn_list_repeat_all.png", 36, 36, face, button(Glyph::repeat, on)},

      // The now-playing strip.
      {"plv_npl_btn_top_bg.png", 49, 55, bg, strip()},
      {"plv_npl_btn_bg.png", 48, 306, bg, strip()},
      {"plv_npl_btn_btm_bg.png", 48, 80, bg, strip()},
      {"plv_npl_btn_sens.png", strip_face_w, strip_face_h, face, button(Glyph::note, normal, Shape::pill)},
      {"plv_npl_btn_ins.png", strip_face_w, strip_face_h, face, button(Glyph::note, off, Shape::pill)},

      // The now-playing panel: top, window buttons, album art and its surroundings.
      {"plv_npl_top_bg.png", 281, 42, bg, top_bar()},
      {"plv_npl_btm_bg.png", 320, 27, bg, chrome()},
      {"plv_npl_min_btn_bg.png", 29, 39, bg, top_bar()},
      {"plv_npl_min_btn_btm_bg.png", 39, 7, bg, crop(top_bar(), 39, 42, 0, 35)},
      {"plv_npl_close_btn_bg.png", 72, 39, bg, top_bar()},
      {"plv_art_fill_lt_bg.png", 11, 174, bg, chrome()},
      {"plv_art_fill_top_bg.png", 320, 27, bg, chrome()},
      {"plv_art_fill_rt_bg.png", 135, 99, bg, chrome()},
      {"plv_art_bg.png", 174, 174, bg, bezel()},
      {"plv_art_def.png", 155, 155, pic, picture(Glyph::disc)},
      {"plv_thmb_zoom.png", 28, 28, face, badge(Glyph::zoom)},
      {"plv_flscr_rew.png", 72, 144, face, overlay(Glyph::previous, true)},
      {"plv_flscr_fwd.png", 72, 144, face, overlay(Glyph::next, false)},
      // Rating.
      {"plv_rate_track_bg.png", 117, 22, bg, tag()},
      {"plv_rate_no_empty.png", 18, 18, face, mark(Glyph::no_rating, look::light)},
      {"plv_rate_no_fill.png", 18, 18, face, mark(Glyph::no_rating, look::amber)},
      {"plv_rate_star_empty.png", 18, 18, face, mark(Glyph::star_outline, look::light)},
      {"plv_rate_star_fill.png", 18, 18, face, mark(Glyph::star, look::amber)},
      // Repeat and shuffle row; the left fill serves the right side as well.
      {"plv_npl_rpt_fill_lt_bg.png", 25, 38, bg, chrome()},
      {"plv_npl_rpt_btn_bg.png", 38, 38, bg, chrome()},
      {"plv_npl_shf_btn_bg.png", 38, 38, bg, chrome()},
      {"plv_npl_shf_fill_rt_bg.png", 14, 38, bg, chrome()},
      // Volume row; the mute button's background also lies under the 20 x 20 rating buttons.
      {"plv_npl_vol_fill_top_bg.png", 135, 8, bg, chrome()},
      {"plv_npl_mute_btn_bg.png", 27, 27, bg, chrome()},
      {"plv_npl_mute_btn_off.png", 23, 23, face, button(Glyph::speaker, normal)},
      {"plv_npl_mute_btn_on.png", 23, 23, face, button(Glyph::speaker_muted, on)},
      {"plv_npl_vol_bar_bg.png", 108, 27, bg, chrome()},
      {"plv_npl_vol_bar_scale.png", 108 - 17, 9, face, bar()},
      {"plv_npl_vol_bar_handle.png", 17, 17, face, knob()},
      {"plv_npl_vol_fill_btm_bg.png", 135, 13, bg, chrome()},
      // Position row and times.
      {"plv_npl_seek_bar_bg.png", 320, 23, bg, chrome()},
      {"plv_npl_seek_bar_scale.png", 320 - 15, 9, face, bar()},
      {"plv_npl_seek_bar_handle.png", 15, 15, face, knob()},
      {"plv_npl_pos_fill_lf_bg.png", 23, 16, bg, chrome()},
      {"plv_npl_curr_pos_bg.png", 60, 16, bg, chrome()},
      {"plv_npl_pos_fill_mid_bg.png", 161, 16, bg, chrome()},
      {"plv_npl_dur_bg.png", 60, 16, bg, chrome()},
      {"plv_npl_pos_fill_rt_bg.png", 16, 16, bg, chrome()},
      {"plv_npl_pos_fill_btm_bg.png", 320, 17, bg, chrome()},
      // Title, album and artist lines, with the add-to-library buttons sitting on them.
      {"plv_npl_meta_top_bg.png", 320, 40, bg, plate()},
      {"plv_npl_meta_middle_bg.png", 320, 30, bg, plate()},
      {"plv_npl_meta_btm_bg.png", 320, 31, bg, plate()},
      {"plv_www_link.png", 20, 16, face, mark(Glyph::link, link_blue)},
      {"plv_npl_add_lib_plus.png", 20, 20, face, button(Glyph::plus, normal)},
      {"plv_npl_add_lib_plus_bg1.png", 24, 24, bg, crop(plate(), 320, 40, 281, 4)},
      {"plv_npl_add_lib_plus_bg2.png", 24, 24, bg, crop(plate(), 320, 30, 281, 2)},
      // Transport row.
      {"plv_rew_lt_fill_bg.png", 12, 67, bg, transport_bed()},
      {"plv_rew_btn_bg.png", 79, 67, bg, transport_bed()},
      {"plv_play_btn_bg.png", 77, 67, bg, transport_bed()},
      {"plv_stop_btn_bg.png", 77, 67, bg, transport_bed()},
      {"plv_fwd_btn_bg.png", 75, 67, bg, transport_bed()},
      {"plv_rew_btn_sens.png", transport_w, transport_h, face, button(Glyph::previous, normal)},
      {"plv_rew_btn_ins.png", transport_w, transport_h, face, button(Glyph::previous, off)},
      {"plv_play_btn_sens.png", transport_w, transport_h, face, button(Glyph::play, normal)},
      {"plv_play_btn_ins.png", transport_w, transport_h, face, button(Glyph::play, off)},
      {"plv_pause_btn_sens.png", transport_w, transport_h, face, button(Glyph::pause, normal)},
      {"plv_pause_btn_ins.png", transport_w, transport_h, face, button(Glyph::pause, off)},
      {"plv_stop_btn_sens.png", transport_w, transport_h, face, button(Glyph::stop, normal)},
      {"plv_stop_btn_ins.png", transport_w, transport_h, face, button(Glyph::stop, off)},
      {"plv_fwd_btn_sens.png", transport_w, transport_h, face, button(Glyph::next, normal)},
      {"plv_fwd_btn_ins.png", transport_w, transport_h, face, button(Glyph::next, off)},

      // Scroll-bar thumb, shared by every list.
      {"plv_scr_handle_top.png", thumb_w, 6, face, thumb(ThumbPart::top)},
      {"plv_scr_handle_mid.png", thumb_w, 4, face, thumb(ThumbPart::middle)},
      {"plv_scr_handle_btm.png", thumb_w, 6, face, thumb(ThumbPart::bottom)},

      // The album strip and the album page.
      {"plv_album_view_top_frame_bg.png", 409, 39, bg, top_bar()},
      {"plv_album_view_bottom_frame.png", 750, 9, bg, chrome()},
      {"plv_album_view_now_pl_bt_abv.png", 16, 60, bg, strip()},
      {"plv_album_view_now_pl_bt_blw.png", 16, 85, bg, strip()},
      {"plv_album_button_bg.png", 48, 306, bg, strip()},
      {"plv_album_button.png", strip_face_w, strip_face_h, face, button(Glyph::disc, normal, Shape::pill)},
      {"plv_album_ins_button.png", strip_face_w, strip_face_h, face, button(Glyph::disc, off, Shape::pill)},
      {"plv_album_view_abv_art.png", 274, 39, bg, paper()},
      {"plv_album_view_left_art.png", 42, 389, bg, paper()},
      {"plv_album_view_blw_art.png", 232, 234, bg, paper()},
      {"plv_album_view_bg.png", 510, 430, bg, paper()},
      {"plv_album_view_artist_bg.png", 320, 36, bg, plate()},
      {"plv_album_view_album_bg.png", 320, 36, bg, plate()},
      {"plv_album_view_record_bg.png", 320, 30, bg, plate()},
      {"plv_album_view_release_bg.png", 320, 30, bg, plate()},
      {"plv_album_review_btn.png", 152, 35, face, word_button("Review", normal)},
      {"plv_album_view_white_line.png", 3, 430, bg, divider()},
      {"plv_album_view_scr_scale.png", trough_w, 418, face, trough()},
      {"plv_album_view_tree_scroll_bg.png", 25, 418, bg, scroll_bed},
      {"plv_album_view_track_plus.png", 16, 16, face, mark(Glyph::plus, look::light)},
      // The review page.
      {"plv_album_review_scr_scale.png", trough_w, 410, face, trough()},
      {"plv_album_review_scroll_bg.png", 25, 410, bg, scroll_bed},
      {"plv_album_review_abv_scroll.png", 25, 10, bg, scroll_bed},
      {"plv_album_review_bg.png", 688, 430, bg, paper()},
      {"plv_album_review_album_name_bg.png", 688, 36, bg, plate()},
      {"plv_artist_view2_artist_bg.png", 725, 36, bg, plate()},
      {"plv_album_review_author_bg.png", 320, 32, bg, plate()},
      {"plv_album_review_detail_bg.png", 683, 100, bg, plate()},

      // The artist strip and the artist page.
      {"plv_album_view_art_btn_blw.png", 48, 80, bg, strip()},
      {"plv_album_view_art_btn_abv.png", 48, 56, bg, strip()},
      {"plv_artist_view_right_frame.png", 35, 440, bg, chrome()},
      {"plv_artist_button_bg.png", 48, 306, bg, strip()},
      {"plv_artist_button.png", strip_face_w, strip_face_h, face, button(Glyph::person, normal, Shape::pill)},
      {"plv_artist_view_scr_scale.png", trough_w, 430, face, trough()},
      {"plv_artist_view_scroll_bg.png", 25, 430, bg, scroll_bed},
      {"plv_def_artist.png", 232, 155, pic, picture(Glyph::person)},
      {"plv_artist_view_genre_bg.png", 380, 30, bg, plate()},
      {"plv_artist_view_available_bg.png", 480, 30, bg, plate()},
      {"plv_artist_view_bio_bg.png", 701, 105, bg, plate()},
      // The artist sub-list page.
      {"plv_artist_view2_bg.png", 728, 100, bg, paper()},
      {"plv_artist_view2_busy_bg.png", 25, 23, bg, crop(plate(), 725, 36, 10, 5)},
      {"plv_artist_view2_scr_scale.png", trough_w, 347, face, trough()},
      {"plv_artist_view2_scr_bg.png", 25, 347, bg, scroll_bed},
      {"plv_artist_view2_fcs_act.png", 120, 140, mask, selection(true, Ends::left)},
      {"plv_artist_view2_fcs_act_2.png", 580, 140, mask, selection(true, Ends::right)},
      {"plv_artist_view2_fcs_psv_2.png", 580, 140, mask, selection(false, Ends::right)},
      // The artist strip while the review or the sub-list stands in for a page: a marked edge.
      {"plv_album_review_art_btn_blw.png", 48, 80, bg, strip(true)},
      {"plv_artist_button_bg_review.png", 48, 306, bg, strip(true)},
      {"plv_artist_view2_art_btn_blw.png", 48, 80, bg, strip(true)},
      {"plv_artist_button_bg_art_view2.png", 48, 306, bg, strip(true)},
      {"plv_artist_view2_right_frame.png", 35, 440, bg, chrome()},

      // The skinned dialog and its buttons.
      {"search_dlg_small_bg.png", 500, 320, mask, dialog()},
      {"search_dlg_close_btn.png", 23, 23, face, button(Glyph::close, normal)},
      {"search_dlg_empty_btn.png", 140, 35, face, blank_button(normal)},
      {"search_dlg_empty_big_btn.png", 406, 84, face, blank_button(normal)},
  };
  // Appends to the finished list, which is why the vector is not const. Growth may move the rows,
  // so take no pointer or reference to a row before this call.
  add_artist_buttons(images);
  return images;
}

// Icon rows hold neither size nor role, since the icons are all meant for 16 pixels. Their names
// have no file ending, unlike those in make_images(), and point to string literals, which last as
// long as the program, so nothing has to be freed.
std::vector<ThemeIcon> make_icons() {
  // The platform's generic icons in light, the service's own in amber.
  auto generic = [](Glyph glyph) { return list_icon(glyph, false); };
  // The flag is needed because note, playlist and discs occur in both groups. Glyph::note, for
  // example, stands for a music file through generic() and for a track through own(), and the
  // colour sets the two apart.
  auto own = [](Glyph glyph) { return list_icon(glyph, true); };
  // Eight generic rows come first and the service's sixteen follow. A further icon needs one line
  // here, with the helper chosen by whose item it marks.
  return {
      {"qgn_list_gene_cds_cls", generic(Glyph::discs)},
      {"qgn_list_gene_fldr_cls", generic(Glyph::folder)},
      {"qgn_list_gene_music_file", generic(Glyph::note)},
      {"qgn_list_gene_video_file", generic(Glyph::film)},
      {"qgn_list_gene_image_file", generic(Glyph::picture)},
      {"qgn_list_gene_playlist", generic(Glyph::playlist)},
      {"qgn_list_gene_notsupported", generic(Glyph::unknown)},
      {"qgn_list_gene_forward", generic(Glyph::play)},
      {"qgn_list_tunelark_service", own(Glyph::service)},
      {"qgn_list_gene_music_tunelark_playlist", own(Glyph::playlist)},
      {"qgn_list_gene_music_tunelark_genre", own(Glyph::tag)},
      {"qgn_list_gene_music_tunelark_track", own(Glyph::note)},
      {"qgn_list_gene_music_tunelark_station_root", own(Glyph::radio)},
      {"qgn_list_gene_music_tunelark_station", own(Glyph::waves)},
      {"qgn_list_gene_music_tunelark_artist", own(Glyph::person)},
      {"qgn_list_gene_music_tunelark_all_artists", own(Glyph::people)},
      {"qgn_list_gene_music_tunelark_sampler", own(Glyph::sampler)},
      {"qgn_list_gene_music_tunelark_staffpicks", own(Glyph::star)},
      {"qgn_list_gene_music_tunelark_album", own(Glyph::disc)},
      {"qgn_list_gene_music_tunelark_albums", own(Glyph::discs)},
      {"qgn_list_gene_music_tunelark_charts", own(Glyph::chart)},
      {"qgn_list_gene_music_tunelark_search", own(Glyph::search)},
      {"qgn_list_gene_music_tunelark_my_library", own(Glyph::library)},
      {"qgn_list_gene_music_tunelark_my_tunelark", own(Glyph::heart)},
  };
}

}  // namespace

const std::vector<SkinImage> &skin_images() {
  // Building on the first call means that a run which never asks for the images never pays for
  // them. Initialisation of a local static is thread-safe, so threads that arrive together still
  // get one table; if building throws, the next call tries again.
  static const std::vector<SkinImage> images = make_images();
  return images;
}

// Works as skin_images() does but with a table of its own, so asking for the icons does not build
// the images.
const std::vector<ThemeIcon> &theme_icons() {
  // const keeps callers from altering the shared rows, yet they can still draw, because the call
  // operator of std::function is const.
  static const std::vector<ThemeIcon> icons = make_icons();
  // The reference stays valid until statics are destroyed at exit, so callers need no copy.
  return icons;
}
