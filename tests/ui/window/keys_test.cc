// The hardware keys, sent through XTest to the real window: one row per key and state.
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/fake_calls.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/interface.h"
#include "ui/widgets/plovan_album_art.h"

namespace window_test {
namespace {

using namespace gtk_test;
using tunelark::test::fake_calls_named;
using tunelark::test::fake_set_result;

constexpr guint phone_key = 0x1008FF6E;

// The smallest item description that carries a class, for the tests where the kind of media
// decides what a key does. The class is pasted in unescaped, so it must hold no XML markup.
std::string didl_of_class(const char *upnp_class) {
  return std::string("<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
                     "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\"><item id=\"a\"><upnp:class>") +
         upnp_class + "</upnp:class></item></DIDL-Lite>";
}

// A list store of `count` rows set on `view`.
void fill(GtkWidget *view, int count) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  for (int i = 0; i < count; ++i) {
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, "row", -1);
  }
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
  // The view took its own reference when the model was set; dropping this one leaves the store to
  // live and die with the view.
  g_object_unref(store);
}

// True if the request is anywhere in the waiting list; how many times it is there does not matter.
bool pending(RendererRequestCode code) {
  std::vector<RendererRequestCode> codes = renderer_transport_pending();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Every test starts from the initial view, with its slides finished, so that a position or focus
// read later comes from the test's own keys.
class Keys : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    build();
    interface_init_view(app_);
    finish_slides();
  }
  void press(guint keyval) { key_tap(keyval); }
  // Where a page lies on the canvas, not on the screen: the result stays the same however far the
  // view has slid, so it tells moved pages from a moved view.
  gint page_x(GtkWidget *page) {
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(page, app_->canvas, 0, 0, &x, &y);
    return x;
  }
};

TEST_F(Keys, UpAndDownMoveTheFocusedListsSelectionAndStopAtItsEnds) {
  add_rows(3);
  gtk_widget_grab_focus(app_->playlist_view);
  // Grabbing the focus may select a row by itself; cleared here so that the first Down starts from
  // no selection.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(app_->playlist_view)));
  struct Step {
    guint key;
    int row;
  };
  // Nothing selected: the first row, without moving on; at the last row the selection stays.
  for (const Step &step : {Step{GDK_Down, 0}, Step{GDK_Down, 1}, Step{GDK_Down, 2}, Step{GDK_Down, 2},
                           Step{GDK_Up, 1}, Step{GDK_Up, 0}, Step{GDK_Up, 0}}) {
    // Each step goes on from the row the one before left selected, so the order of the table
    // matters.
    press(step.key);
    EXPECT_EQ(selected_row(app_->playlist_view), step.row);
  }
  // The album's tracks move only in view 2 with the review away.
  fill(app_->album_tracks_view, 2);
  gtk_widget_grab_focus(app_->album_tracks_view);
  press(GDK_Down);
  // The list has the focus and two rows, but view 2 is not current yet, so Down selects nothing.
  EXPECT_EQ(selected_row(app_->album_tracks_view), -1);
  look_at(INTERFACE_VIEW_ALBUM);
  press(GDK_Down);
  EXPECT_EQ(selected_row(app_->album_tracks_view), 0);
  app_->review_shown = TRUE;
  press(GDK_Down);
  // Row 1 exists and would be next, so staying on row 0 shows that the review blocks the key.
  EXPECT_EQ(selected_row(app_->album_tracks_view), 0);
}

TEST_F(Keys, ReturnActsOnTheFocusedList) {
  struct Case {
    const char *name;
    std::function<void(AppWidgets *)> set;
    const char *call;  // nullptr: nothing
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"browse list", [](AppWidgets *a) { gtk_widget_grab_focus(a->browse_view); }, "server_activate_selected"},
      {"album tracks in view 2", [](AppWidgets *a) { gtk_widget_grab_focus(a->album_tracks_view); a->current_view = INTERFACE_VIEW_ALBUM; }, "album_view_rocker_select"},
      {"album tracks under the review", [](AppWidgets *a) { a->review_shown = TRUE; }, nullptr},
      {"sub-list shown", [](AppWidgets *a) { a->review_shown = FALSE; gtk_widget_grab_focus(a->sublist_view); a->sublist_shown = TRUE; }, "artist_view2_rocker_select"},
      {"sub-list away", [](AppWidgets *a) { a->sublist_shown = FALSE; }, nullptr},
  };
  // clang-format on
  for (const Case &c : cases) {
    // The cases share one window and build on each other: the one under the review keeps the focus
    // and view set just before it, and the last keeps the focus on the sub-list. Reordering them
    // would change what they test.
    SCOPED_TRACE(c.name);
    // Forgets the calls of the previous case, so the counts below belong to this key press alone.
    tunelark::test::fake_reset();
    c.set(app_);
    press(GDK_Return);
    // All three calls are counted each time, so a key that also reached a second list would fail;
    // where nothing is expected, all three must be 0.
    for (const char *call : {"server_activate_selected", "album_view_rocker_select", "artist_view2_rocker_select"})
      EXPECT_EQ(fake_calls_named(call).size(), c.call != nullptr && std::string(call) == c.call ? 1u : 0u) << call;
  }
}

TEST_F(Keys, LeftAndRightMoveTheFocusAndSlide) {
  add_rows(2);
  ASSERT_TRUE(focused(app_->browse_view));
  // With the focus in the browse list, Right only moves it to the queue; the view stays where it
  // is, and it takes the second Right to slide.
  press(GDK_Right);
  EXPECT_TRUE(focused(app_->playlist_view));
  EXPECT_EQ(app_->current_view, INTERFACE_VIEW_BROWSE);
  press(GDK_Right);  // the now-playing strip button leads on
  finish_slides();
  EXPECT_EQ(view_x(), 356);
  EXPECT_TRUE(focused(app_->playlist_view));
  press(GDK_Left);
  finish_slides();
  EXPECT_EQ(view_x(), 0);
  EXPECT_TRUE(focused(app_->browse_view));

  // View 3 with the review standing in for the album page: Left puts it back and slides to view 2.
  look_at(INTERFACE_VIEW_ARTIST);
  // Sets the swapped layout by hand: the review in the album page's place at 1156 and the album
  // page parked at 3500. Left must undo both moves, sending the review to 2700 and the album page
  // back to 1156.
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->review_page, 1156, 41);
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->album_page, 3500, 41);
  app_->review_shown = TRUE;
  press(GDK_Left);
  finish_slides();
  EXPECT_EQ(view_x(), 1109);
  EXPECT_FALSE(app_->review_shown);
  EXPECT_EQ(page_x(app_->review_page), 2700);
  EXPECT_EQ(page_x(app_->album_page), 1156);
  EXPECT_TRUE(focused(app_->album_tracks_view));

  // View 2 with the sub-list shown: Right puts the artist page back, slides, asks once for its fill.
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->sublist_page, 1911, 41);
  gtk_fixed_move(GTK_FIXED(app_->canvas), app_->artist_page, 4300, 41);
  // The same arrangement one view further on: the sub-list holds the artist page's place at 1911
  // until Right sends it to 5100.
  app_->sublist_shown = TRUE;
  // Clears the calls made by the slides above, so that the single fill counted at the end is the
  // one this Right asked for.
  tunelark::test::fake_reset();
  press(GDK_Right);
  finish_slides();
  EXPECT_EQ(view_x(), 1863);
  EXPECT_FALSE(app_->sublist_shown);
  EXPECT_EQ(page_x(app_->sublist_page), 5100);
  EXPECT_EQ(page_x(app_->artist_page), 1911);
  spin();
  EXPECT_EQ(fake_calls_named("artist_view2_set_data_idle").size(), 1u);
}

TEST_F(Keys, EscapeGoesUpOneFolderPerPress) {
  ASSERT_TRUE(focused(app_->browse_view));
  press(GDK_Escape);
  EXPECT_EQ(fake_calls_named("server_go_up").size(), 1u);
  look_at(INTERFACE_VIEW_PLAYING);
  press(GDK_Escape);
  // Still one in total: in the playing view Escape does not go up a folder.
  EXPECT_EQ(fake_calls_named("server_go_up").size(), 1u);
}

TEST_F(Keys, MenuFullScreenVolumeAndPhoneKeys) {
  press(GDK_F4);
  EXPECT_EQ(fake_calls_named("interface_popup_main_menu").size(), 1u);
  add_rows(2);
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(app_->browse_view));
  press(GDK_F5);  // swallowed: the list does not see it either
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(selection), 0);

  // F6 zooms only an image or audio item's visible, sensitive art.
  struct Zoom {
    const char *upnp_class;
    bool sensitive;
    size_t zooms;
  };
  for (const Zoom &zoom : {Zoom{"object.item.audioItem", true, 1}, Zoom{"object.item.imageItem", true, 1},
                           Zoom{"object.item.videoItem", true, 0}, Zoom{"object.item.audioItem", false, 0}}) {
    SCOPED_TRACE(zoom.upnp_class);
    // Reset for each row of the table, since a zoom counted for one item would otherwise be added
    // to the next.
    tunelark::test::fake_reset();
    renderer_set_media(didl_of_class(zoom.upnp_class).c_str());
    gtk_widget_set_sensitive(app_->nowplaying_art, zoom.sensitive);
    press(GDK_F6);
    EXPECT_EQ(fake_calls_named("nowplaying_art_clicked").size(), zoom.zooms);
  }

  // At full volume another step up stays at 100, and the next step down gives 90.
  tunelark::test::fake_reset();
  // The fake goes on reporting 100 whatever the keys ask for. Up is therefore 100 + 10 held to
  // 100, and down is 100 - 10 = 90, not a step from an earlier result.
  fake_set_result("nowplaying_get_volume", 100);
  press(GDK_F7);
  press(GDK_F8);
  EXPECT_EQ(fake_calls_named("nowplaying_show_volume"),
            (std::vector<std::string>{"nowplaying_show_volume(100)", "nowplaying_show_volume(90)"}));
  // The new volume is not only shown but also queued as a request to the renderer.
  EXPECT_TRUE(pending(RENDERER_REQ_VOLUME));

  // Checked before the key, so that the pause found afterwards can only come from it.
  EXPECT_FALSE(pending(RENDERER_REQ_PAUSE));
  press(phone_key);
  EXPECT_TRUE(pending(RENDERER_REQ_PAUSE));
}

TEST_F(Keys, WithTheArtZoomedTheKeysDriveTheArt) {
  app_->art_zoomed = TRUE;
  // The browse list keeps the focus throughout, yet the keys go to the art: Escape returns it to
  // its thumbnail instead of going up a folder.
  gtk_widget_grab_focus(app_->browse_view);
  tunelark::test::fake_reset();
  press(GDK_Down);
  EXPECT_EQ(PLOVAN_ALBUM_ART(app_->nowplaying_art)->caption_shown, 1);
  press(GDK_Left);
  press(GDK_Right);
  press(GDK_Escape);
  // Compares the whole log, so it also shows that Down, which brought up the caption, made no
  // recorded call.
  EXPECT_EQ(tunelark::test::fake_calls(),
            (std::vector<std::string>{"nowplaying_art_prev()", "nowplaying_art_next()", "nowplaying_art_thumbnail()"}));
  // Without the art in sight the side keys skip tracks instead.
  tunelark::test::fake_reset();
  // art_zoomed is still set here; hiding the widget is enough to turn Left and Right back into
  // track skips.
  gtk_widget_hide(app_->nowplaying_art);
  press(GDK_Left);
  press(GDK_Right);
  EXPECT_EQ(tunelark::test::fake_calls(), (std::vector<std::string>{"nowplaying_prev()", "nowplaying_next()"}));
}

TEST_F(Keys, TreeUtilitiesHandleMissingPiecesAndFindStrings) {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  GtkTreeIter iter;
  // The row with a null string stands before the matches, so the search has to step over it to
  // reach "two" at row 2; the second "two", at row 3, must not be the one returned.
  for (const char *text : std::initializer_list<const char *>{"one", nullptr, "two", "two"}) {
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, text, -1);
  }
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  ASSERT_TRUE(tree_model_find_string(model, "two", 0, &iter));
  GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
  EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 2);  // the first match
  gtk_tree_path_free(path);
  EXPECT_FALSE(tree_model_find_string(model, "three", 0, &iter));
  // Column 1 was not set in any row, so every string the search reads there is null.
  EXPECT_FALSE(tree_model_find_string(model, "one", 1, &iter));  // a column without strings
  EXPECT_FALSE(tree_model_find_string(nullptr, "one", 0, &iter));
  EXPECT_FALSE(tree_model_find_string(model, nullptr, 0, &iter));
  g_object_unref(store);
  EXPECT_EQ(tree_view_get_selected_path(nullptr), nullptr);
  GtkWidget *view = gtk_tree_view_new();
  // No container takes this view, so the test sinks its floating reference and owns it; destroying
  // it and then dropping that reference frees it.
  g_object_ref_sink(view);
  EXPECT_EQ(tree_view_get_selected_path(GTK_TREE_VIEW(view)), nullptr);  // no model
  // Nothing to compare: with no model, or no view at all, the calls only have to return without
  // harm.
  tree_view_move_selection(GTK_TREE_VIEW(view), 1);
  tree_view_move_selection(nullptr, 1);
  gtk_widget_destroy(view);
  g_object_unref(view);
}

}  // namespace
}  // namespace window_test
