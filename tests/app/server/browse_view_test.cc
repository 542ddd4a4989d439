// The browse view under Xvfb: the service's arrival, taps, activation, the add and library
// buttons, going up, the search folder's rows and the service's departure.
#include <gtest/gtest.h>

#include "app/renderer/renderer.h"
#include "app/server/refresh_flags.h"
#include "client/metadata.h"
#include "tests/app/server/view_fixture.h"

namespace browse_test {
namespace {

using namespace gtk_test;

constexpr int kGuide = 0, kLibrary = 4;

// Answers the catalogue's calls with small lists: genres for the guide, three albums for new
// releases, four tracks per album, three artists for key artists, two library tracks.
void answer_catalogue(Recorder &recorder) {
  recorder.answer([](const RecordedCall &call) -> TunelarkMetadataList * {
    if (call.call.none == tunelark_direct_get_full_root_genre)
      return make_list(TUNELARK_METADATA_GENRE, 2, "Genre ");
    if (call.call.none == tunelark_direct_get_new_releases)
      return make_list(TUNELARK_METADATA_ALBUM, 3, "Album ", "al");
    if (call.call.id == tunelark_direct_get_tracks_for_album)
      return make_list(TUNELARK_METADATA_TRACK, 4, call.id + " track ", call.id + "-t");
    if (call.call.id == tunelark_direct_get_subgenres)
      return make_list(TUNELARK_METADATA_GENRE, 0);
    if (call.call.id == tunelark_direct_get_key_artists_for_genre)
      return make_list(TUNELARK_METADATA_ARTIST, 3, "Artist ", "ar");
    if (call.call.none != nullptr)  // the library's lists
      return make_list(TUNELARK_METADATA_TRACK, 2, "Mine ", "m");
    return nullptr;
  });
}

std::vector<std::string> titles(const std::vector<Row> &rows) {
  std::vector<std::string> out;
  for (const Row &row : rows)
    out.push_back(row.title);
  return out;
}

TEST_F(BrowseViewTest, TheServiceArrivesWithSixRowsAndNoWayUp) {
  sign_in();
  EXPECT_EQ(titles(shown()), (std::vector<std::string>{
                                 "plovan_tunelark_service_music_guide", "plovan_tunelark_service_search",
                                 "plovan_tunelark_service_playlist_root", "plovan_tunelark_service_channel_guide",
                                 "plovan_tunelark_service_library", "plovan_tunelark_service_my_tunelark"}));
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(PLOVAN_BUTTON(app_.browse_back_button)->draw_enabled, 0);
  server_go_up(app_.browse_back_button, &app_);
  settle_worker();
  EXPECT_EQ(shown().size(), 6u);
  save_screenshot(window_, "browse-service.png");
}

TEST_F(BrowseViewTest, AFirstTapSelectsAndASecondOpens) {
  answer_catalogue(recorder_);
  sign_in();
  tap(kGuide + 2);
  settle_worker();
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(shown().size(), 6u);
  tap(kGuide);
  tap(kGuide);
  ASSERT_TRUE(wait_rows(6));  // four fixed rows and two genres
  EXPECT_EQ(shown()[4], (Row{"Genre 1", ITEM_KIND_GENRE, "id1"}));
  EXPECT_EQ(PLOVAN_BUTTON(app_.browse_back_button)->draw_enabled, 1);
  EXPECT_EQ(selected(), 0);
}

TEST_F(BrowseViewTest, ActivatingATrackQueuesItAndMovesOn) {
  answer_catalogue(recorder_);
  sign_in();
  open(kGuide, 6);
  open(1, 3);  // new releases: three albums
  open(0, 4);  // the first album's four tracks
  tap(0);
  settle_worker();
  EXPECT_EQ(queue(), std::vector<std::string>{"al1 track 1"});
  EXPECT_EQ(selected(), 1);
  select(3);
  server_activate_selected(&app_);
  settle_worker();
  EXPECT_EQ(queue().size(), 2u);
  EXPECT_EQ(selected(), 3);  // the last row keeps the selection
}

TEST_F(BrowseViewTest, TheAddButtonFetchesAnUnopenedAlbumAndAddsAnOpenedOneAtOnce) {
  answer_catalogue(recorder_);
  sign_in();
  open(kGuide, 6);
  open(1, 3);
  size_t calls = recorder_.calls().size();
  select(1);  // album 2, not yet opened
  hildon_banner_log_clear();
  server_post_add_selected(&app_);
  ASSERT_TRUE(spin_until([&] { return queue().size() == 4; }));
  EXPECT_EQ(recorder_.calls().size(), calls + 1);
  bool progress = false;
  for (const auto &entry : hildon_banner_log())
    progress = progress || entry.event == HildonBannerEvent::progress;
  EXPECT_TRUE(progress);
  EXPECT_EQ(queue()[0], "al2 track 1");
  EXPECT_EQ(selected(), 2);
  settle_worker();
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(app_.add_button));

  // Now opened: its tracks are added again without a call.
  select(1);
  server_post_add_selected(&app_);
  ASSERT_TRUE(spin_until([&] { return queue().size() == 8; }));
  settle_worker();
  EXPECT_EQ(recorder_.calls().size(), calls + 1);
}

TEST_F(BrowseViewTest, GoingUpReselectsTheRowWeCameFrom) {
  answer_catalogue(recorder_);
  sign_in();
  open(kGuide, 6);
  open(5, 7);  // genre 2: seven fixed rows, no sub-genres
  open(3, 3);  // key artists
  open(2, 7);  // the third artist
  server_go_up(app_.browse_back_button, &app_);
  ASSERT_TRUE(wait_rows(3));
  settle_worker();
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(plovan_label_get_text(PLOVAN_LABEL(app_.browse_header)), std::string("plovan_tunelark_service_key_artists"));
}

TEST_F(BrowseViewTest, RemovingALibraryItemAsksFirst) {
  answer_catalogue(recorder_);
  sign_in();
  open(kLibrary, 6);
  open(0, 2);  // library tracks
  select(1);
  EXPECT_TRUE(GTK_WIDGET_VISIBLE(app_.library_button));
  hildon_note_log_clear();
  hildon_note_push_answer(GTK_RESPONSE_NO);
  server_library_clicked(app_.library_button, &app_);
  ASSERT_EQ(hildon_note_log().size(), 1u);
  EXPECT_EQ(hildon_note_log()[0].description, "plovan_tunelark_library_delete");
  EXPECT_EQ(hildon_note_log()[0].buttons,
            (std::vector<HildonNoteButton>{{"plovan_yes", GTK_RESPONSE_YES}, {"plovan_no", GTK_RESPONSE_NO}}));
  EXPECT_EQ(shown().size(), 2u);
  // A note closed without an answer changes nothing either.
  hildon_note_push_answer(GTK_RESPONSE_DELETE_EVENT);
  server_library_clicked(app_.library_button, &app_);
  EXPECT_EQ(shown().size(), 2u);

  hildon_banner_log_clear();
  hildon_note_push_answer(GTK_RESPONSE_YES);
  server_library_clicked(app_.library_button, &app_);
  settle_worker();
  EXPECT_EQ(titles(shown()), std::vector<std::string>{"Mine 1"});
  EXPECT_EQ(selected(), 0);  // the last row went: the one before it is selected
  EXPECT_EQ(information_banners(), std::vector<std::string>{"plovan_tunelark_library_remove"});
  // The library's lists are built again at their next opening.
  EXPECT_TRUE(server_take_refresh(ITEM_KIND_LIBRARY_ALBUMS));
}

// The height of the view's first row (the cells' height plus the view's fixed margins).
int first_row_height(GtkWidget *view) {
  GdkRectangle cell;
  GtkTreePath *first = gtk_tree_path_new_first();
  gtk_tree_view_get_cell_area(GTK_TREE_VIEW(view), first, nullptr, &cell);
  gtk_tree_path_free(first);
  return cell.height;
}

TEST_F(BrowseViewTest, TheSearchFolderHasTallRows) {
  sign_in();
  int plain = first_row_height(app_.browse_view);
  // The service's search folder, as the catalogue names it.
  GtkTreeIter iter;
  GtkTreePath *path = gtk_tree_path_new_from_string("0:1");
  ASSERT_TRUE(gtk_tree_model_get_iter(GTK_TREE_MODEL(app_.browse_store), &iter, path));
  gtk_tree_store_set(app_.browse_store, &iter, SERVER_COL_TITLE, "Search", -1);
  gtk_tree_path_free(path);
  open(1, 1);
  EXPECT_EQ(first_row_height(app_.browse_view) - plain, 47 - 32);
  save_screenshot(window_, "browse-search-folder.png");
  server_go_up(app_.browse_back_button, &app_);
  ASSERT_TRUE(wait_rows(6));
  settle_worker();
  EXPECT_EQ(first_row_height(app_.browse_view), plain);
}

TEST_F(BrowseViewTest, TheServiceGoingAwayStopsItsTrackAndShowsTheServers) {
  answer_catalogue(recorder_);
  sign_in();
  open(kGuide, 6);
  open(1, 3);
  open(0, 4);
  tap(0);
  settle_worker();
  ASSERT_EQ(queue().size(), 1u);
  renderer_set_state_value(RENDERER_PLAYING);
  server_post_remove_server(&app_, "plovan_tunelark_service_root", "TunelarkOnline", "udnroot");
  ASSERT_TRUE(wait_rows(0));
  settle_worker();
  EXPECT_EQ(renderer_get_state(), RENDERER_STOPPED);
  EXPECT_EQ(plovan_label_get_text(PLOVAN_LABEL(app_.browse_header)), std::string("plovan_server_servers"));
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(app_.browse_store), nullptr), 0);
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(app_.add_button));
}

TEST_F(BrowseViewTest, AChangeFromElsewhereReturnsALibraryListToTheLibrary) {
  answer_catalogue(recorder_);
  sign_in();
  open(kLibrary, 6);
  open(0, 2);
  server_library_changed(&app_, TRUE);
  ASSERT_TRUE(wait_rows(6));
  settle_worker();
  EXPECT_EQ(shown()[0].kind, ITEM_KIND_LIBRARY_TRACKS);
  EXPECT_TRUE(server_take_refresh(ITEM_KIND_LIBRARY_PLAYLISTS));
}

TEST_F(BrowseViewTest, ClearingEmptiesTheListAndShowsTheServers) {
  answer_catalogue(recorder_);
  sign_in();
  open(kGuide, 6);
  server_cancel_browse(TRUE);
  server_clear(&app_, nullptr);
  ASSERT_TRUE(wait_rows(0));
  settle_worker();
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(app_.browse_store), nullptr), 0);
  EXPECT_EQ(plovan_label_get_text(PLOVAN_LABEL(app_.browse_header)), std::string("plovan_server_servers"));
  // The service comes back as after a new sign-in.
  sign_in();
}

}  // namespace
}  // namespace browse_test
