// The rows of the main window: the browse panel, the add strip and play queue, the now-playing
// strip and panel, then the album strip and pages and the artist strip and pages.
#include "ui/window/window_table.h"

#include "app/playlist/playlist.h"
#include "app/server/server.h"
#include "ui/interface.h"
#include "ui/window_handlers.h"

namespace window {

namespace {

using W = AppWidgets;

// Short names for the containers that rows pass as `in`. Each is a pointer to a member, so it
// names a slot in AppWidgets and can be formed before any widget exists. A box is measured from
// its container: album_page sits at canvas x 1156, so album_page_art with x 42 lands at canvas x
// 1198. The row that fills a container slot has to stand before the rows placed in it, because the
// rows are worked through in order.
constexpr Field canvas = &W::canvas, album = &W::album_page, review = &W::review_page,
                review_in = &W::review_content, artist = &W::artist_page, artist_in = &W::artist_content,
                sublist = &W::sublist_page;

// Label styles: size, weight, white, alignment, left and right margins, flow, link icon.
const LabelStyle header{15, 700, true, PANGO_ALIGN_LEFT, 10, 0, Flow::none, false};
// The elapsed time keeps to the left end of its box, so the digits start at x 818 however wide the
// text is.
const LabelStyle elapsed{11.5, 400, true, PANGO_ALIGN_LEFT, 0, 0, Flow::none, false};
// Mirror of elapsed: aligned right, so the text ends at the right edge of its box, 1039 + 60 =
// 1099, and grows leftwards.
const LabelStyle duration{11.5, 400, true, PANGO_ALIGN_RIGHT, 0, 0, Flow::none, false};
// The right margin of 40 leaves room for the add button drawn over the same strip. The label spans
// 795 to 1115, so its text stops at 1075, one pixel before add_track_button at 1076. Move that
// button or resize the label and this margin has to follow. A longer title is cut with an
// ellipsis.
const LabelStyle title{20, 600, false, PANGO_ALIGN_CENTER, 0, 40, Flow::ellipsis, false};
// Keeps the margin of 40 for the same reason as title: add_album_button also starts at x 1076,
// over this label's right end.
const LabelStyle album_link{16, 400, false, PANGO_ALIGN_CENTER, 0, 40, Flow::ellipsis, true};
// No add button lies over the artist line, so a margin of 10 is enough and the text may run on to
// x 1105.
const LabelStyle artist_link{16, 400, false, PANGO_ALIGN_CENTER, 0, 10, Flow::ellipsis, true};
// With the label at x 998, the left margin of 10 starts the text at 1008. Flow::none means that a
// translation too long for the box is neither shortened nor wrapped.
const LabelStyle rate{14, 400, false, PANGO_ALIGN_LEFT, 10, 0, Flow::none, false};
// Name lines of the album and artist pages. There is no left margin, so the text starts at the
// box's own x of 42, level with the picture above it. On the album page it ends by 42 + 320 - 10 =
// 352, clear of the divider at 382.
const LabelStyle page_name{18, 600, false, PANGO_ALIGN_LEFT, 0, 10, Flow::ellipsis, false};
// Detail lines under the names. The margins equal those of page_name, which keeps both kinds of
// line on the same left edge.
const LabelStyle page_detail{16, 400, false, PANGO_ALIGN_LEFT, 0, 10, Flow::ellipsis, false};
// Both margins are zero, so the review page's two headings are centred on their full 688 pixels,
// the width of review_bg behind them.
const LabelStyle page_heading{18, 600, false, PANGO_ALIGN_CENTER, 0, 0, Flow::ellipsis, false};
// Like page_heading but for the sub-list page, with 10 pixels kept free at the right: a box 725
// wide gives the text 715.
const LabelStyle list_heading{18, 600, false, PANGO_ALIGN_CENTER, 0, 10, Flow::ellipsis, false};
// The reviewer's name starts at its box's x of 20. That matches the first column of the review
// text below, which gets to 20 by another route; see review_text.
const LabelStyle author{16, 600, false, PANGO_ALIGN_LEFT, 0, 10, Flow::ellipsis, false};
// The label's box starts at x 1, and 1 + 19 = 20 puts the text under the reviewer's name. Change
// the box and the margin together or the two lose their common edge. Wrapping rather than an
// ellipsis keeps the whole review readable, with the page's scrolled window taking what doesn't
// fit.
const LabelStyle review_text{16, 400, false, PANGO_ALIGN_LEFT, 19, 10, Flow::wrap, false};
// The same arrangement as review_text on the artist page: 1 + 41 = 42, the left edge of the
// artist's picture, name and detail lines. On the right the text stops at 1 + 701 - 10 = 692,
// inside the 703 pixels of the scrolled window.
const LabelStyle bio{16, 400, false, PANGO_ALIGN_LEFT, 41, 10, Flow::wrap, false};

// Covers the common connection, made before the default handler and on the widget itself. The two
// rows that need something else, the "changed" handler of browse_view and the "style-set" handler
// of sublist_scrollbar, spell out a Connection to set on_selection or after.
Connection on(const char *signal, GCallback callback, Data data = Data::widgets) {
  // GCallback carries no signature, so the compiler can't tell whether a callback suits its
  // signal. The function's parameters must match what the signal passes, with the user data picked
  // by `data` as the last one.
  return {signal, callback, data};
}
// Used for labels, the album art and the rating row as well as for buttons. The handler gets the
// application record, which lets several rows share one callback, as the four menu buttons do.
Connection clicked(GCallback callback) {
  return on("clicked", callback);
}

// A piece of background with no handlers. These rows fill the gaps around the working widgets, so
// their boxes have to be adjusted when a neighbour is moved or resized.
WidgetRow area(Field field, Field in, Box box, const char *skin) {
  // All these helpers fill WidgetRow by position. The three null pointers are face, text and
  // style, then come flags and insensitive_message, then skin. Since many members are pointers to
  // char, swapping two of them in the struct would still compile and put a file name in the wrong
  // place.
  return {field, Kind::area, in, box, nullptr, nullptr, nullptr, 0, nullptr, skin};
}
// Takes one handler; playing_button and forward_button need two and are written out as full rows
// instead. `face` may be null, as for the library, repeat and shuffle buttons, and so may `skin`,
// as for review_button. Flags and message come last here so that a plain button can omit them,
// although WidgetRow holds them before the skin.
WidgetRow button(Field field, Field in, Box box, const char *face, const char *skin, Connection handler,
                 unsigned flags = 0, const char *message = nullptr) {
  // `{handler}` fills the first of the four slots. The other three are value-initialised, and a
  // null signal is what marks a slot as unused.
  return {field, Kind::button, in, box, face, nullptr, nullptr, flags, message, skin, {handler}};
}
// One of the artist page's labelled buttons, whose face swaps while it is held.
WidgetRow labelled(Field field, Box box, const char *text, const char *face, const char *skin, GCallback callback) {
  // One callback does both swaps and only its user data differs: the press gets the "_bt_press"
  // name and the release gets the plain one. For "plv_artist_view_main.png" the held face is
  // "plv_artist_view_main_bt_press.png", so each face used here needs a second picture under that
  // name. The container is fixed to the artist page's content, and the boxes form two columns at x
  // 300 and 495 with rows 30 pixels apart.
  return {field, Kind::labelled, artist_in, box, face, text, nullptr, 0, nullptr, skin,
          {clicked(callback), on("button-press-event", G_CALLBACK(interface_button_image_swap), Data::pressed_face),
           on("button-release-event", G_CALLBACK(interface_button_image_swap), Data::face)}};
}
// `text` may be null for a label that starts with nothing to show, such as title_label. Leaving
// out `handler` gives an empty Connection, which looks just like an unused slot, so the label gets
// no click handling.
WidgetRow label(Field field, Field in, Box box, const char *text, const LabelStyle &style, const char *skin,
                Connection handler = {}) {
  // The row keeps the address of `style`, not a copy. Pass one of the constants above, which live
  // as long as the program; a LabelStyle built in the call would be gone once the table is made
  // and leave the pointer dangling.
  return {field, Kind::label, in, box, nullptr, text, &style, 0, nullptr, skin, {handler}};
}
// Needs no face, since the icon comes from the theme. The one in the browse panel fits between the
// header, which ends at 54 + 275 = 329, and the panel's edge at 354.
WidgetRow busy(Field field, Field in, Box box, const char *skin) {
  // Only the skin is set, and it shows behind the icon.
  return {field, Kind::busy, in, box, nullptr, nullptr, nullptr, 0, nullptr, skin};
}
// Each scroll bar's row follows that of the widget it lends its adjustment to, and that order has
// to be kept. The helper takes no handlers, which is why sublist_scrollbar, with its "style-set"
// handler, is a full row.
WidgetRow scroll(Field field, Field in, Box box, const char *trough, const char *skin, Field lends_to) {
  // The trough picture travels in `face`. The list stops at the skin, so the handlers stay empty.
  WidgetRow row{field, Kind::scroll, in, box, trough, nullptr, nullptr, 0, nullptr, skin};
  // Null stands for the scrolled window made last. The artist page relies on it: its scrolled
  // window has no field to name, so artist_scrollbar must come after that row and before any other
  // scrolled one.
  row.lends_to = lends_to;
  return row;
}
// `skin` has two meanings, told apart by its form: browse_view and playlist_view give a picture,
// while the album tracks and the sub-list give "#52869c", a colour for their rows. The handlers
// come as a whole array of at most four, and browse_view uses all of them; a fifth needs a larger
// array in WidgetRow.
WidgetRow tree(Field field, Field in, Box box, const char *base, const char *skin, unsigned flags,
               std::array<Connection, 4> handlers) {
  // `base` goes into `face`, which for a tree view holds a colour and not a file name. Null leaves
  // it unset.
  return {field, Kind::tree, in, box, base, nullptr, nullptr, flags, nullptr, skin, handlers};
}
// Serves both the volume and the playing position. Both run from 0 to 1, so the position is a
// fraction of the track and not a time. The step is on that scale too: 0.05 crosses the volume bar
// in 20 steps and 0.1 the position bar in 10.
WidgetRow value_bar(Field field, Box box, const char *bar_and_knob, const char *skin, double step,
                    std::array<Connection, 4> handlers) {
  // Both pictures share the one `face` string, bar first and knob second, with "|" between them.
  // Neither file name may contain that character.
  WidgetRow row{field, Kind::volume, canvas, box, bar_and_knob, nullptr, nullptr, 0, nullptr, skin, handlers};
  // Set by name because `step` is the last member, behind `lends_to`, which stays null here.
  row.step = step;
  return row;
}
// For the containers: fixed pages, scrolled windows and their contents. A content row passes null
// for `in` and goes into the scrolled window made last, so it must follow its own scrolled row
// with no other between them. A null `field`, as for the artist page's scrolled window, means no
// later row can name that widget. That row's handler also asks for its scroll bar, which is
// described by a later row.
WidgetRow page(Field field, Kind kind, Field in, Box box, Connection handler = {}) {
  // No face and no skin: what shows on a page comes from the rows placed inside it.
  return {field, kind, in, box, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {handler}};
}
// The picture is a starting one and goes into `face`. artist_image passes keep_pixbuf, the only
// use of that flag in the table.
WidgetRow image(Field field, Field in, Box box, const char *picture, unsigned flags = 0) {
  // The list ends at the flags, so message, skin and handlers take their defaults and an image row
  // reacts to no signal.
  return {field, Kind::image, in, box, picture, nullptr, nullptr, flags};
}

// A catalogue id, not the text itself, given to buttons that may be pressed while insensitive.
// playing_button and forward_button leave the message null and handle "insensitive-press"
// themselves.
const char *const unavailable = "plovan_not_available";

// One row per widget reads better than wrapped rows.
// clang-format off
std::vector<WidgetRow> make_rows() {
  // Several boxes overlap on purpose, so moving a row can hide a widget. add_track_button must
  // stay after title_label, whose strip it lies on, and nowplaying_art after art_frame, which
  // shows as a border of about 10 pixels around it. The rating row covers 986 to 1106, six buttons
  // of 20 pixels, over art_fill_right. The last view starts at 1863 and is 800 wide, so it ends at
  // 2663; review_page waits beyond that, at 2700.
  return {
    // Window edges and browse panel.
    area(&W::left_edge, canvas, {0, 0, 14, 480}, "plv_lt_bg.png"),
    area(&W::right_edge, canvas, {1108, 35, 35, 445}, "plv_rt_bg.png"),
    button(&W::browse_menu_button, canvas, {14, 0, 31, 39}, "plv_menu_btn.png", "plv_srv_menu_btn_bg.png", clicked(G_CALLBACK(interface_menu_button_clicked))),
    area(&W::browse_top, canvas, {45, 0, 309, 39}, "plv_srv_top_bg.png"),
    area(&W::browse_top_frame, canvas, {14, 39, 340, 11}, "plv_srv_top_frame_bg.png"),
    area(&W::browse_left_margin, canvas, {14, 50, 11, 358}, "plv_srv_left_margin_1_bg.png"),
    button(&W::browse_back_button, canvas, {25, 50, 29, 23}, "plv_srv_back_btn.png", "plv_srv_back_btn_bg.png", clicked(G_CALLBACK(server_go_up)), no_draw),
    label(&W::browse_header, canvas, {54, 50, 275, 23}, "plovan_server_servers", header, "plv_srv_cont_name_bg.png", clicked(G_CALLBACK(server_go_up))),
    busy(&W::browse_busy, canvas, {329, 50, 25, 23}, "plv_srv_busy_bg.png"),
    area(&W::browse_left_margin2, canvas, {25, 73, 10, 335}, "plv_srv_left_margin_2_bg.png"),
    area(&W::browse_top_margin, canvas, {35, 73, 296, 10}, "plv_srv_top_margin_bg.png"),
    tree(&W::browse_view, canvas, {35, 83, 296, 325}, "#5A92A5", "plv_srv_bg.png", 0,
         {Connection{"changed", G_CALLBACK(server_selection_changed), Data::widgets, false, true},
          on("test-expand-row", G_CALLBACK(server_test_expand_row)),
          on("key-press-event", G_CALLBACK(interface_key_press)),
          on("button-press-event", G_CALLBACK(server_button_release))}),
    scroll(&W::browse_scrollbar, canvas, {331, 73, 23, 335}, "plv_srv_scr_scale.png", "plv_srv_scr_bg.png", &W::browse_view),
    area(&W::browse_search_area, canvas, {14, 408, 340, 44}, "plv_search_area_bg.png"),
    area(&W::browse_bottom, canvas, {14, 452, 340, 28}, "plv_srv_btm_bg.png"),
    button(&W::library_button, canvas, {75, 431, 230, 39}, nullptr, "plv_srv_btn_bg.png", clicked(G_CALLBACK(server_library_clicked))),

    // Add strip and play queue.
    button(&W::playlist_menu_button, canvas, {354, 0, 49, 39}, "plv_menu_btn.png", "plv_pls_menu_btn_bg.png", clicked(G_CALLBACK(interface_menu_button_clicked)), insensitive | no_draw),
    area(&W::add_top, canvas, {354, 39, 49, 46}, "plv_adt_btn_top_bg.png"),
    button(&W::add_button, canvas, {354, 85, 49, 317}, "plv_adt_btn.png", "plv_adt_btn_bg.png", clicked(G_CALLBACK(interface_adt_button_clicked)), 0, unavailable),
    area(&W::add_bottom, canvas, {354, 402, 49, 78}, "plv_adt_btn_btm_bg.png"),
    area(&W::playlist_top, canvas, {403, 0, 317, 39}, "plv_pls_top_bg.png"),
    button(&W::minimize_button, canvas, {720, 0, 27, 39}, "plv_min_btn.png", "plv_pls_min_btn_bg.png", clicked(G_CALLBACK(interface_minimize_clicked))),
    button(&W::close_button, canvas, {747, 0, 48, 39}, "plv_close_btn.png", "plv_pls_close_btn_bg.png", clicked(G_CALLBACK(interface_exit_clicked))),
    area(&W::playlist_top_frame, canvas, {403, 39, 317, 18}, "plv_pls_top_frame_bg.png"),
    tree(&W::playlist_view, canvas, {403, 57, 319, 373}, nullptr, "plv_pls_bg.png", can_focus,
         {on("key-press-event", G_CALLBACK(interface_key_press)),
          on("button-press-event", G_CALLBACK(playlist_button_release))}),
    scroll(&W::playlist_scrollbar, canvas, {722, 57, 25, 373}, "plv_pls_scr_scale.png", "plv_pls_scr_bg.png", &W::playlist_view),
    area(&W::playlist_scroll_top, canvas, {720, 39, 27, 18}, "plv_pls_scr_top_bg.png"),
    button(&W::playlist_up_button, canvas, {403, 430, 104, 39}, "plv_pls_up_btn_ins.png", "plv_pls_up_btn_bg.png", clicked(G_CALLBACK(playlist_up_clicked)), insensitive, unavailable),
    button(&W::playlist_remove_button, canvas, {507, 430, 135, 39}, "plv_pls_rmv_btn_ins.png", "plv_pls_rmv_btn_bg.png", clicked(G_CALLBACK(playlist_remove_clicked)), insensitive, unavailable),
    button(&W::playlist_down_button, canvas, {642, 430, 105, 39}, "plv_pls_dn_btn_ins.png", "plv_pls_dn_btn_bg.png", clicked(G_CALLBACK(playlist_down_clicked)), insensitive, unavailable),
    area(&W::playlist_bottom, canvas, {403, 469, 344, 11}, "plv_pls_btm_bg.png"),

    // Now-playing strip and panel.
    area(&W::playing_top, canvas, {747, 39, 49, 55}, "plv_npl_btn_top_bg.png"),
    {&W::playing_button, Kind::button, canvas, {747, 94, 48, 306}, "plv_npl_btn_ins.png", nullptr, nullptr, insensitive, nullptr, "plv_npl_btn_bg.png",
     {clicked(G_CALLBACK(interface_playing_button_clicked)), on("insensitive-press", G_CALLBACK(interface_playing_insensitive_press))}},
    area(&W::playing_bottom, canvas, {747, 400, 48, 80}, "plv_npl_btn_btm_bg.png"),
    area(&W::nowplaying_top, canvas, {795, 0, 281, 42}, "plv_npl_top_bg.png"),
    area(&W::nowplaying_bottom, canvas, {795, 453, 320, 27}, "plv_npl_btm_bg.png"),
    button(&W::nowplaying_minimize_button, canvas, {1056, 0, 29, 35}, "plv_min_btn.png", "plv_npl_min_btn_bg.png", clicked(G_CALLBACK(interface_minimize_clicked))),
    area(&W::nowplaying_minimize_bottom, canvas, {1076, 35, 39, 7}, "plv_npl_min_btn_btm_bg.png"),
    button(&W::nowplaying_close_button, canvas, {1085, 0, 45, 35}, "plv_close_btn.png", "plv_npl_close_btn_bg.png", clicked(G_CALLBACK(interface_exit_clicked))),
    area(&W::art_fill_left, canvas, {795, 69, 11, 174}, "plv_art_fill_lt_bg.png"),
    area(&W::art_fill_top, canvas, {795, 42, 320, 27}, "plv_art_fill_top_bg.png"),
    area(&W::art_fill_right, canvas, {980, 69, 135, 99}, "plv_art_fill_rt_bg.png"),
    area(&W::repeat_fill_left, canvas, {980, 157, 25, 38}, "plv_npl_rpt_fill_lt_bg.png"),
    button(&W::repeat_button, canvas, {1005, 157, 38, 38}, nullptr, "plv_npl_rpt_btn_bg.png", clicked(G_CALLBACK(interface_repeat_clicked))),
    area(&W::repeat_fill_right, canvas, {1043, 157, 20, 38}, "plv_npl_rpt_fill_lt_bg.png"),
    button(&W::shuffle_button, canvas, {1063, 157, 38, 38}, nullptr, "plv_npl_shf_btn_bg.png", clicked(G_CALLBACK(interface_shuffle_clicked))),
    area(&W::shuffle_fill_right, canvas, {1101, 157, 14, 38}, "plv_npl_shf_fill_rt_bg.png"),
    area(&W::volume_fill_top, canvas, {980, 195, 135, 8}, "plv_npl_vol_fill_top_bg.png"),
    button(&W::mute_button, canvas, {980, 203, 27, 27}, "plv_npl_mute_btn_off.png", "plv_npl_mute_btn_bg.png", clicked(G_CALLBACK(nowplaying_mute_clicked))),
    value_bar(&W::volume_bar, {1007, 203, 108, 27}, "plv_npl_vol_bar_scale.png|plv_npl_vol_bar_handle.png", "plv_npl_vol_bar_bg.png", 0.05,
              {on("button_release", G_CALLBACK(nowplaying_volume_changed))}),
    area(&W::volume_fill_bottom, canvas, {980, 230, 135, 13}, "plv_npl_vol_fill_btm_bg.png"),
    value_bar(&W::position_bar, {795, 243, 320, 23}, "plv_npl_seek_bar_scale.png|plv_npl_seek_bar_handle.png", "plv_npl_seek_bar_bg.png", 0.1,
              {on("dragged", G_CALLBACK(nowplaying_position_moved)), on("button_release", G_CALLBACK(nowplaying_position_released))}),
    area(&W::position_fill_left, canvas, {795, 266, 23, 16}, "plv_npl_pos_fill_lf_bg.png"),
    label(&W::elapsed_label, canvas, {818, 266, 60, 16}, "00:00", elapsed, "plv_npl_curr_pos_bg.png"),
    area(&W::position_fill_middle, canvas, {878, 266, 161, 16}, "plv_npl_pos_fill_mid_bg.png"),
    label(&W::duration_label, canvas, {1039, 266, 60, 16}, "00:00", duration, "plv_npl_dur_bg.png"),
    area(&W::position_fill_right, canvas, {1099, 266, 16, 16}, "plv_npl_pos_fill_rt_bg.png"),
    area(&W::position_fill_bottom, canvas, {795, 282, 320, 17}, "plv_npl_pos_fill_btm_bg.png"),
    label(&W::title_label, canvas, {795, 285, 320, 40}, nullptr, title, "plv_npl_meta_top_bg.png", clicked(G_CALLBACK(interface_meta_top_clicked))),
    label(&W::album_label, canvas, {795, 325, 320, 30}, nullptr, album_link, "plv_npl_meta_middle_bg.png", clicked(G_CALLBACK(interface_meta_middle_clicked))),
    label(&W::artist_label, canvas, {795, 355, 320, 31}, nullptr, artist_link, "plv_npl_meta_btm_bg.png", clicked(G_CALLBACK(interface_meta_bottom_clicked))),
    button(&W::add_track_button, canvas, {1076, 289, 24, 24}, "plv_npl_add_lib_plus.png", "plv_npl_add_lib_plus_bg1.png", clicked(G_CALLBACK(interface_add_to_library_clicked))),
    button(&W::add_album_button, canvas, {1076, 327, 24, 24}, "plv_npl_add_lib_plus.png", "plv_npl_add_lib_plus_bg2.png", clicked(G_CALLBACK(interface_add_to_library_clicked))),
    {&W::art_frame, Kind::separator, canvas, {806, 69, 174, 174}, nullptr, nullptr, nullptr, 0, nullptr, "plv_art_bg.png"},
    {&W::nowplaying_art, Kind::art, canvas, {816, 79, 155, 155}, "plv_art_def.png", nullptr, nullptr, insensitive, nullptr, nullptr,
     {clicked(G_CALLBACK(nowplaying_art_button_press))}},
    label(&W::rate_label, canvas, {998, 79, 117, 22}, "plovan_rate_track", rate, "plv_rate_track_bg.png"),
    {nullptr, Kind::rating, canvas, {986, 101, 20, 20}, nullptr, nullptr, nullptr, 0, nullptr, "plv_npl_mute_btn_bg.png",
     {clicked(G_CALLBACK(interface_rate_clicked))}},
    area(&W::transport_fill_left, canvas, {795, 386, 12, 67}, "plv_rew_lt_fill_bg.png"),
    button(&W::rewind_button, canvas, {807, 386, 79, 67}, "plv_rew_btn_sens.png", "plv_rew_btn_bg.png", clicked(G_CALLBACK(nowplaying_prev)), 0, unavailable),
    button(&W::play_button, canvas, {886, 386, 77, 67}, "plv_play_btn_sens.png", "plv_play_btn_bg.png", clicked(G_CALLBACK(nowplaying_play_pause_clicked)), 0, unavailable),
    button(&W::stop_button, canvas, {963, 386, 77, 67}, "plv_stop_btn_sens.png", "plv_stop_btn_bg.png", clicked(G_CALLBACK(nowplaying_stop)), 0, unavailable),
    {&W::forward_button, Kind::button, canvas, {1040, 386, 75, 67}, "plv_fwd_btn_sens.png", nullptr, nullptr, 0, nullptr, "plv_fwd_btn_bg.png",
     {clicked(G_CALLBACK(nowplaying_next)), on("insensitive-press", G_CALLBACK(interface_next_insensitive_press), Data::none)}},

    // Album strip, album page and review page.
    area(&W::album_top_fill, canvas, {1129, 0, 72, 39}, "plv_npl_close_btn_bg.png"),
    button(&W::album_menu_button, canvas, {1110, 0, 45, 39}, "plv_menu_btn.png", "plv_srv_menu_btn_bg.png", clicked(G_CALLBACK(interface_menu_button_clicked))),
    area(&W::album_top_frame, canvas, {1472, 0, 388, 39}, "plv_album_view_top_frame_bg.png"),
    area(&W::album_bottom_frame, canvas, {1156, 471, 720, 9}, "plv_album_view_bottom_frame.png"),
    area(&W::album_button_top, canvas, {1140, 38, 16, 60}, "plv_album_view_now_pl_bt_abv.png"),
    area(&W::album_button_bottom, canvas, {1140, 397, 16, 85}, "plv_album_view_now_pl_bt_blw.png"),
    area(&W::album_top, canvas, {1155, 0, 317, 39}, "plv_pls_top_bg.png"),
    button(&W::album_button, canvas, {1108, 94, 48, 306}, "plv_album_button.png", "plv_album_button_bg.png", clicked(G_CALLBACK(interface_album_button_clicked)), 0, unavailable),
    page(&W::album_page, Kind::fixed, canvas, {album_page_x, 41, 0, 0}),
    area(&W::album_art_top, album, {0, 0, 197, 39}, "plv_album_view_abv_art.png"),
    area(&W::album_art_left, album, {0, 39, 42, 380}, "plv_album_view_left_art.png"),
    area(&W::album_art_below, album, {42, 194, 155, 220}, "plv_album_view_blw_art.png"),
    area(&W::album_page_bg, album, {197, 0, 510, 430}, "plv_album_view_bg.png"),
    image(&W::album_page_art, album, {42, 39, 155, 155}, "plv_art_def.png"),
    label(&W::album_artist_label, album, {42, 215, 320, 36}, "Artist", page_name, "plv_album_view_artist_bg.png"),
    label(&W::album_name_label, album, {42, 267, 320, 36}, "Album name", page_name, "plv_album_view_album_bg.png"),
    label(&W::album_record_label, album, {42, 303, 320, 30}, "Record Label:", page_detail, "plv_album_view_record_bg.png"),
    label(&W::album_release_label, album, {42, 333, 320, 30}, "Originally released:", page_detail, "plv_album_view_release_bg.png"),
    button(&W::review_button, album, {42, 381, 156, 39}, "plv_album_review_btn.png", nullptr, clicked(G_CALLBACK(interface_review_button_clicked))),
    area(&W::album_divider, album, {382, 0, 3, 430}, "plv_album_view_white_line.png"),
    tree(&W::album_tracks_view, album, {385, 0, 297, 428}, nullptr, "#52869c", can_focus,
         {on("button-press-event", G_CALLBACK(album_view_tree_press_event)), on("key-press-event", G_CALLBACK(interface_key_press))}),
    scroll(&W::album_tracks_scrollbar, album, {682, 10, 25, 418}, "plv_album_view_scr_scale.png", "plv_album_view_tree_scroll_bg.png", &W::album_tracks_view),
    page(&W::review_page, Kind::fixed, canvas, {review_parked_x, 39, 0, 0}),
    page(&W::review_scrolled, Kind::scrolled, review, {0, 0, 683, 430}),
    scroll(&W::review_scrollbar, review, {683, 10, 25, 410}, "plv_album_review_scr_scale.png", "plv_album_review_scroll_bg.png", &W::review_scrolled),
    area(&W::review_scroll_top, review, {683, 0, 25, 10}, "plv_album_review_abv_scroll.png"),
    page(&W::review_content, Kind::content, nullptr, {0, 0, 0, 0}),
    area(&W::review_bg, review_in, {0, 0, 688, 430}, "plv_album_review_bg.png"),
    label(&W::review_title_label, review_in, {0, 5, 688, 36}, nullptr, page_heading, "plv_album_review_album_name_bg.png",
          on("button-release-event", G_CALLBACK(interface_review_title_released))),
    label(&W::review_heading_label, review_in, {0, 41, 688, 36}, "Review", page_heading, "plv_artist_view2_artist_bg.png"),
    // As wide as the review below it, so that a reviewer's whole name fits; a longer one ends in an ellipsis.
    label(&W::review_author_label, review_in, {20, 126, 648, 32}, "", author, "plv_album_review_author_bg.png"),
    label(&W::review_text_label, review_in, {1, 175, 683, 100}, nullptr, review_text, "plv_album_review_detail_bg.png"),
    button(&W::album_minimize_button, canvas, {1800, 0, 29, 39}, "plv_min_btn.png", "plv_npl_min_btn_bg.png", clicked(G_CALLBACK(interface_minimize_clicked))),
    button(&W::album_close_button, canvas, {1830, 0, 45, 39}, "plv_close_btn.png", "plv_npl_close_btn_bg.png", clicked(G_CALLBACK(interface_exit_clicked))),

    // Artist strip, artist page and sub-list page.
    area(&W::artist_top_fill, canvas, {1874, 0, 52, 39}, "plv_npl_close_btn_bg.png"),
    area(&W::artist_button_bottom, canvas, {1863, 400, 48, 80}, "plv_album_view_art_btn_blw.png"),
    area(&W::artist_button_top, canvas, {1863, 38, 48, 56}, "plv_album_view_art_btn_abv.png"),
    button(&W::artist_menu_button, canvas, {1870, 0, 49, 39}, "plv_menu_btn.png", "plv_srv_menu_btn_bg.png", clicked(G_CALLBACK(interface_menu_button_clicked))),
    area(&W::artist_top_frame, canvas, {2236, 0, 409, 39}, "plv_album_view_top_frame_bg.png"),
    area(&W::artist_bottom_frame, canvas, {1911, 471, 750, 9}, "plv_album_view_bottom_frame.png"),
    area(&W::artist_right_frame, canvas, {2629, 39, 35, 440}, "plv_artist_view_right_frame.png"),
    area(&W::artist_top, canvas, {1919, 0, 317, 39}, "plv_pls_top_bg.png"),
    button(&W::artist_button, canvas, {1863, 94, 48, 306}, "plv_artist_button.png", "plv_artist_button_bg.png", clicked(G_CALLBACK(interface_artist_button_clicked))),
    page(&W::artist_page, Kind::fixed, canvas, {artist_page_x, 41, 0, 0}),
    page(nullptr, Kind::scrolled, artist, {0, 0, 703, 430}, on("scroll-child", G_CALLBACK(interface_artist_scroll_child), Data::scroll_bar)),
    scroll(&W::artist_scrollbar, artist, {703, 0, 25, 430}, "plv_artist_view_scr_scale.png", "plv_artist_view_scroll_bg.png", nullptr),
    page(&W::artist_content, Kind::content, nullptr, {0, 0, 0, 0}),
    area(&W::artist_page_bg, artist_in, {274, 0, 429, 428}, "plv_album_view_bg.png"),
    image(&W::artist_image, artist_in, {42, 39, 232, 155}, "plv_def_artist.png", keep_pixbuf),
    area(&W::artist_art_top, artist_in, {0, 0, 274, 39}, "plv_album_view_abv_art.png"),
    area(&W::artist_art_left, artist_in, {0, 39, 42, 389}, "plv_album_view_left_art.png"),
    area(&W::artist_art_below, artist_in, {42, 194, 232, 234}, "plv_album_view_blw_art.png"),
    label(&W::artist_name_label, artist_in, {42, 215, 300, 36}, "Artist Name", page_name, "plv_album_view_artist_bg.png"),
    label(&W::artist_genre_label, artist_in, {42, 251, 380, 30}, "Primary genre: ", page_detail, "plv_artist_view_genre_bg.png"),
    label(&W::artist_available_label, artist_in, {42, 281, 480, 30}, "Available on Tunelark: ", page_detail, "plv_artist_view_available_bg.png"),
    label(&W::artist_bio_label, artist_in, {1, 335, 701, 105}, nullptr, bio, "plv_artist_view_bio_bg.png"),
    labelled(&W::artist_main_button, {300, 39, 165, 30}, "Main release", "plv_artist_view_main.png", "plv_artist_view_main_bg.png", G_CALLBACK(interface_artist_main_clicked)),
    labelled(&W::artist_website_button, {495, 39, 165, 30}, "Website", "plv_artist_view_website.png", "plv_artist_view_website_bg.png", G_CALLBACK(interface_artist_website_clicked)),
    labelled(&W::artist_singles_button, {300, 69, 165, 30}, "Single & EP's", "plv_artist_view_single_ep.png", "plv_artist_view_single_ep_bg.png", G_CALLBACK(interface_artist_singles_clicked)),
    labelled(&W::artist_contemporaries_button, {495, 69, 165, 30}, "Contemporaries", "plv_artist_view_contemp.png", "plv_artist_view_contemp_bg.png", G_CALLBACK(interface_artist_contemporaries_clicked)),
    labelled(&W::artist_compilations_button, {300, 99, 165, 30}, "Compilations", "plv_artist_view_comp.png", "plv_artist_view_comp_bg.png", G_CALLBACK(interface_artist_compilations_clicked)),
    labelled(&W::artist_influences_button, {495, 99, 165, 30}, "Influences", "plv_artist_view_infl.png", "plv_artist_view_infl_bg.png", G_CALLBACK(interface_artist_influences_clicked)),
    labelled(&W::artist_others_button, {300, 129, 165, 30}, "Others", "plv_artist_view_others.png", "plv_artist_view_others_bg.png", G_CALLBACK(interface_artist_others_clicked)),
    button(&W::artist_minimize_button, canvas, {2592, 0, 29, 39}, "plv_min_btn.png", "plv_npl_min_btn_bg.png", clicked(G_CALLBACK(interface_minimize_clicked))),
    button(&W::artist_close_button, canvas, {2621, 0, 45, 39}, "plv_close_btn.png", "plv_npl_close_btn_bg.png", clicked(G_CALLBACK(interface_exit_clicked))),
    page(&W::sublist_page, Kind::fixed, canvas, {4300, 39, 0, 0}),
    area(&W::sublist_header_bg, sublist, {0, 0, 728, 100}, "plv_artist_view2_bg.png"),
    label(&W::sublist_title_label, sublist, {0, 5, 725, 36}, "Artist Name", list_heading, "plv_artist_view2_artist_bg.png",
          on("button-release-event", G_CALLBACK(artist_view2_title_released))),
    label(&W::sublist_heading_label, sublist, {0, 41, 725, 36}, "View", list_heading, "plv_artist_view2_artist_bg.png"),
    busy(&W::sublist_busy, sublist, {10, 10, 25, 23}, "plv_artist_view2_busy_bg.png"),
    tree(&W::sublist_view, sublist, {0, 82, 700, 347}, nullptr, "#52869c", 0,
         {on("button-press-event", G_CALLBACK(artist_view2_tree_press_event)), on("key-press-event", G_CALLBACK(interface_key_press))}),
    {&W::sublist_scrollbar, Kind::scroll, sublist, {700, 82, 25, 347}, "plv_artist_view2_scr_scale.png", nullptr, nullptr, 0, nullptr, "plv_artist_view2_scr_bg.png",
     {Connection{"style-set", G_CALLBACK(interface_style_set), Data::widgets, true}}, &W::sublist_view},
  };
}
// clang-format on

}  // namespace

// Every caller gets the same vector, so the builder and the skin pass see the same rows in the
// same order. It is const and lives until the program exits, so references to its rows stay valid.
const std::vector<WidgetRow> &window_rows() {
  // The table is built on the first call and kept; later calls only return it.
  static const std::vector<WidgetRow> rows = make_rows();
  return rows;
}

}  // namespace window
