// The page builder over the node kinds, with recording service calls.
#include <gtest/gtest.h>

#include "app/server/browse_builder.h"
#include "app/server/browse_worker.h"
#include "app/server/refresh_flags.h"
#include "client/library.h"
#include "client/metadata.h"
#include "tests/app/server/browse_fixture.h"
#include "tests/app/server/recording_calls.h"

// Two calls are equal when all four slots hold the same function, so a function reached through a
// different signature counts as a different call. The arguments passed to it are not compared.
bool operator==(const PageCall &a, const PageCall &b) {
  return a.none == b.none && a.id == b.id && a.range == b.range && a.id_range == b.id_range;
}

namespace browse_test {
namespace {

using gtk_test::spin;
using What = RecordedCall::What;

// Compared word for word with the text in the banner log, so it has to match what the builder
// shows.
constexpr const char *kNotAvailable = "plovan_contents_not_available";

// Runs the builder directly on the test's thread; no worker is started. The builder's rows wait in
// the main loop until spin() delivers them to the store, so a test builds, spins, and then reads
// the rows with children().
class PageBuilderTest : public BrowseStoreTest {
 protected:
  // A node of `kind` with `id` under a service root, and a browse request for it at `offset`.
  ServerRequest request_for(int kind, const char *id, int offset = 0, int total = 0) {
    // The service root is added by the first request and shared by later ones. A test that clears
    // the store must also reset root_ to null, so that the next request adds a new root.
    if (root_ == nullptr)
      root_ = add_node(nullptr, "Service", ITEM_KIND_SERVICE_ROOT, "TunelarkService", "TunelarkOnline", "udnroot", 1);
    // A new node is appended even for a kind and id used before, so a request starts with an empty
    // node: the first is at 0:0, the next at 0:1.
    GtkTreePath *path = add_node(root_, "Node", kind, id);
    ServerRequest request;
    // The request takes ownership of the path. Tests borrow it with get() and must not free it.
    request.path.reset(path);
    request.name = "TunelarkOnline";
    request.id = id;
    request.kind = kind;
    request.offset = offset;
    request.total = total;
    return request;
  }

  // Builds one page and lets its rows arrive.
  int build(const ServerRequest &request) {
    // The count comes from the builder before any row is in the store, so it can be checked apart
    // from the rows that arrive.
    int count = server_build_page(&app_, request, browse_calls());
    spin();
    return count;
  }

  // Runs a whole browse as the worker does and lets its rows arrive.
  void browse(ServerRequest &request) {
    // No worker is there to mark the browse as running, so the helper sets the flag around the
    // call and clears it before the rows are delivered.
    browse_set_active(true);
    // The browse advances the request's own offset as pages come in: after one list of 150 rows,
    // offset 0 has become 150.
    server_browse(&app_, request);
    browse_set_active(false);
    spin();
  }

  // Leaves out station look-ups and searches, which the recorder logs as well. The log grows
  // through the whole test, so callers compare its size before and after a build. The result is a
  // copy and stays valid when more calls are recorded.
  std::vector<RecordedCall> list_calls() const {
    std::vector<RecordedCall> lists;
    for (const auto &call : recorder_.calls()) {
      if (call.what == What::list)
        lists.push_back(call);
    }
    return lists;
  }

  // root_ is still null in a test that made no request. The path is the fixture's own and is freed
  // here; the store itself is released by the base class.
  void TearDown() override {
    if (root_ != nullptr)
      gtk_tree_path_free(root_);
    BrowseStoreTest::TearDown();
  }

  Recorder recorder_;
  GtkTreePath *root_ = nullptr;
};

// Keeps the order of the rows, so comparing the result checks their sequence as well as their
// kinds.
std::vector<int> kinds_of(const std::vector<Row> &rows) {
  std::vector<int> kinds;
  for (const Row &row : rows)
    kinds.push_back(row.kind);
  return kinds;
}

// What one page of each kind asks and posts, typed from the catalogue's page table: the call,
// the kinds of the fixed rows, and the kind of the list's rows (-1: no list). Each list call
// answers one row.
struct KindCase {
  int kind;
  // Empty for a kind that has just fixed rows; the test then expects that no list call was made.
  PageCall call;
  // In display order. The list's rows come after these.
  std::vector<int> fixed;
  int child;
};

// Builds one page per kind and checks the count, the order of the rows, the service function and
// its arguments. Kind 26, for example, must post 27, 28 and 29 and then one list row of kind 31,
// so its build returns 4.
TEST_F(PageBuilderTest, EachKindMakesItsCallAndPostsItsRows) {
  const KindCase cases[] = {
      {7, {}, {8, 10, 26, 9, 58, 34}, -1},
      {8, page_call(tunelark_direct_get_full_root_genre), {36, 22, 48, 21}, 13},
      {9, {}, {47}, -1},
      {13, page_call(tunelark_direct_get_subgenres), {51, 17, 37, 14, 15, 49, 16}, 13},
      {14, page_call(tunelark_direct_get_key_artists_for_genre), {}, 19},
      {15, page_call(tunelark_direct_get_key_albums_for_genre), {}, 24},
      {16, page_call(tunelark_direct_get_new_releases_for_genre), {}, 24},
      {19, {}, {20, 52, 46, 43, 50, 23, 53}, -1},
      {20, page_call(tunelark_direct_get_albums_for_artist), {}, 24},
      {21, page_call(tunelark_direct_get_exclusive_albums), {}, 24},
      {22, page_call(tunelark_direct_get_new_releases), {}, 24},
      {23, page_call(tunelark_direct_get_new_releases_for_artist), {}, 24},
      {24, page_call(tunelark_direct_get_tracks_for_album), {}, 72},
      {25, page_call(tunelark_direct_get_tracks_for_album), {}, 72},
      {26, page_call(tunelark_direct_get_playlists_categories), {27, 28, 29}, 31},
      {27, page_call(tunelark_direct_get_top_playlists), {}, 33},
      {28, page_call(tunelark_direct_get_featured_playlists), {}, 30},
      {29, page_call(tunelark_direct_get_all_dynamic_playlists), {}, 30},
      {30, page_call(tunelark_direct_get_tracks_for_playlist), {}, 72},
      {31, page_call(tunelark_direct_get_playlist_for_category), {}, 30},
      {32, page_call(tunelark_direct_get_tracks_for_playlist), {}, 74},
      {33, page_call(tunelark_direct_get_tracks_for_playlist), {}, 72},
      {34, {}, {35}, -1},
      {35, page_call(tunelark_direct_get_albums_for_you), {}, 24},
      {36, {}, {44, 38, 41}, -1},
      {37, {}, {45, 40, 42}, -1},
      {38, page_call(tunelark_direct_get_top_artists), {}, 39},
      {39, {}, {20, 52, 46, 43, 50, 23, 53}, -1},
      {40, page_call(tunelark_direct_get_top_artists_for_genre), {}, 39},
      {41, page_call(tunelark_direct_get_top_tracks), {}, 75},
      {42, page_call(tunelark_direct_get_top_tracks_genre), {}, 75},
      {43, page_call(tunelark_direct_get_top_tracks_artist), {}, 75},
      {44, page_call(tunelark_direct_get_top_albums), {}, 25},
      {45, page_call(tunelark_direct_get_top_albums_genre), {}, 25},
      {46, page_call(tunelark_direct_get_top_albums_artist), {}, 25},
      {47, page_call(tunelark_direct_get_top_radio_stations), {}, 77},
      {48, page_call(tunelark_direct_get_staff_picks), {}, 24},
      {49, page_call(tunelark_direct_get_staff_picks_for_genre), {}, 24},
      {50, page_call(tunelark_direct_get_staff_picks_for_artist), {}, 24},
      {51, page_call(tunelark_direct_get_tracks_for_genre_sampler), {}, 72},
      {52, page_call(tunelark_direct_get_tracks_for_artist_sampler), {}, 72},
      {53, {}, {54, 55, 56, 57}, -1},
      {54, page_call(tunelark_direct_get_influencing_artists_for_artist), {}, 19},
      {55, page_call(tunelark_direct_get_contemporary_artists_for_artist), {}, 19},
      {56, page_call(tunelark_direct_get_following_artists_for_artist), {}, 19},
      {57, page_call(tunelark_direct_get_related_projects_for_artist), {}, 19},
      {58, {}, {59, 63, 60, 61, 62, 68}, -1},
      {59, page_call(tunelark_direct_get_all_tracks_in_library), {}, 70},
      {60, page_call(tunelark_direct_get_all_artists_in_library), {}, 65},
      {61, page_call(tunelark_direct_get_all_albums_in_library), {}, 66},
      {62, page_call(tunelark_direct_get_all_genres_in_library), {}, 67},
      {63, page_call(tunelark_direct_get_all_stations_in_library), {}, 71},
      {65, page_call(tunelark_direct_get_all_albums_for_artist_in_library), {}, 66},
      {66, page_call(tunelark_direct_get_all_tracks_for_album_in_library), {}, 70},
      {67, page_call(tunelark_direct_get_all_artists_for_genre_in_library), {}, 65},
      {68, page_call(tunelark_direct_get_all_playlists_in_library), {}, 32},
  };
  // The answer is an artist record whatever was asked, so the kind of a list row must come from
  // the node being built and not from the record: kind 24 still posts a row of kind 72.
  recorder_.answer([](const RecordedCall &) { return make_list(TUNELARK_METADATA_ARTIST, 1, "Name "); });
  // Number of list calls made by the earlier cases, as the recorder is not cleared between them.
  size_t seen = 0;
  for (const KindCase &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ServerRequest request = request_for(c.kind, "N7");
    std::vector<int> expected = c.fixed;
    if (c.child >= 0)
      expected.push_back(c.child);
    EXPECT_EQ(build(request), static_cast<int>(expected.size()));
    std::vector<Row> rows = children(request.path.get());
    EXPECT_EQ(kinds_of(rows), expected);
    auto calls = list_calls();
    // Without a list there is no record row at the end, so the id checks below do not apply.
    if (c.call.empty()) {
      EXPECT_EQ(calls.size(), seen);
      continue;
    }
    ASSERT_EQ(calls.size(), seen + 1);
    EXPECT_TRUE(calls.back().call == c.call);
    // The other two signatures take no id, so there is nothing to compare for them.
    if (c.call.id != nullptr || c.call.id_range != nullptr) {
      EXPECT_EQ(calls.back().id, "N7");
    }
    // A page at offset 0 asks for the range 0 to 100.
    if (c.call.range != nullptr || c.call.id_range != nullptr) {
      EXPECT_EQ(calls.back().start, 0);
      EXPECT_EQ(calls.back().end, 100);
    }
    // Fixed rows carry the node's id; list rows their record's.
    for (size_t i = 0; i < c.fixed.size(); ++i)
      EXPECT_EQ(rows[i].id, "N7");
    EXPECT_EQ(rows.back().id, "id1");
    seen = calls.size();
  }
}

TEST_F(PageBuilderTest, KindsWithoutPageBuildNothing) {
  for (int kind : {0, 5, 6, 11, 12, 64, 69, 70, 72, 77, int{ITEM_KIND_NONE}}) {
    ServerRequest request = request_for(kind, "N");
    EXPECT_EQ(build(request), 0) << kind;
    EXPECT_TRUE(children(request.path.get()).empty()) << kind;
  }
  // Checks the full log instead of list_calls(), which rules out station look-ups and searches
  // too.
  EXPECT_TRUE(recorder_.calls().empty());
}

// No answer is set, so the list call brings no rows. The fixed rows must still be posted and
// counted, and no banner may appear, since the page is not empty.
TEST_F(PageBuilderTest, GuideAndGenreKeepTheirFixedRowsWhenTheCallFails) {
  for (auto [kind, fixed] : {std::pair{8, 4}, std::pair{13, 7}}) {
    ServerRequest request = request_for(kind, "G");
    EXPECT_EQ(build(request), fixed);
    EXPECT_EQ(children(request.path.get()).size(), static_cast<size_t>(fixed));
  }
  EXPECT_TRUE(information_banners().empty());
}

TEST_F(PageBuilderTest, EmptyListsShowTheBannerTheTableSays) {
  struct EmptyCase {
    int kind;
    int offset;
    bool banner;
  };
  // Whether an empty page is announced depends on the kind and on the offset: kind 47 shows the
  // banner at offset 0 but not at 100, where earlier rows are already listed.
  const EmptyCase cases[] = {
      {14, 0, true},  {20, 0, true}, {68, 0, true},   {21, 0, false},
      {38, 0, false}, {47, 0, true}, {47, 100, false}, {31, 0, false},
  };
  recorder_.answer([](const RecordedCall &call) {
    // Failed calls and empty lists alike.
    return call.start == 0 ? nullptr : tunelark_direct_metadata_list_new(TUNELARK_METADATA_STATION);
  });
  for (const EmptyCase &c : cases) {
    // A banner left from the previous case would otherwise be counted for this one.
    hildon_banner_log_clear();
    ServerRequest request = request_for(c.kind, "N", c.offset);
    EXPECT_EQ(build(request), 0);
    EXPECT_EQ(information_banners(), c.banner ? std::vector<std::string>{kNotAvailable} : std::vector<std::string>{})
        << "kind " << c.kind << " offset " << c.offset;
  }
}

TEST_F(PageBuilderTest, PlaylistsWithoutCategoriesAreBuiltAgainAtTheirNextOpening) {
  // Taking a flag also clears it. Doing so first makes sure that the flag found after the build
  // was set by that build.
  server_take_refresh(ITEM_KIND_PLAYLISTS);
  ServerRequest request = request_for(ITEM_KIND_PLAYLISTS, "P");
  EXPECT_EQ(build(request), 3);
  EXPECT_TRUE(server_take_refresh(ITEM_KIND_PLAYLISTS));
  EXPECT_FALSE(server_take_refresh(ITEM_KIND_PLAYLISTS));
}

TEST_F(PageBuilderTest, FirstPageKindsAskNothingPastTheirFirstPage) {
  // Each node's whole list; anything asked after it would be a repeat.
  std::string last_id;
  // The first call for an id gets 150 rows, and a second call in a row for the same id gets null.
  // The ids differ between kinds, so each kind starts with a full answer.
  recorder_.answer([&last_id](const RecordedCall &call) -> TunelarkMetadataList * {
    bool repeat = call.id == last_id;
    last_id = call.id;
    return repeat ? nullptr : make_list(TUNELARK_METADATA_ALBUM, 150);
  });
  for (int kind : {ITEM_KIND_ARTIST_ALBUMS, ITEM_KIND_KEY_ARTISTS, ITEM_KIND_KEY_ALBUMS,
                   ITEM_KIND_GENRE_NEW_RELEASES}) {
    SCOPED_TRACE(kind);
    size_t before = list_calls().size();
    // A whole list of 150 rows comes in one call; the page after it asks nothing.
    std::string id = "G" + std::to_string(kind);
    ServerRequest request = request_for(kind, id.c_str());
    browse(request);
    EXPECT_EQ(list_calls().size(), before + 1);
    EXPECT_EQ(children(request.path.get()).size(), 150u);
    // The offset moves by the rows received, not by the page size of 100.
    EXPECT_EQ(request.offset, 150);
    // Reopening the node asks from its 150 rows on: nothing new.
    ServerRequest again = request_for(kind, id.c_str(), 150);
    browse(again);
    EXPECT_EQ(list_calls().size(), before + 1);
  }
}

TEST_F(PageBuilderTest, PagedListsAskAgainAfterAFullPageAndNumberRanksOnward) {
  int pages = 0;
  // The first page is full with 100 rows, so another is asked for; the second has 99, which is
  // short and ends the browse.
  recorder_.answer([&pages](const RecordedCall &) {
    return make_list(TUNELARK_METADATA_ARTIST, ++pages == 1 ? 100 : 99, "Artist ");
  });
  ServerRequest request = request_for(ITEM_KIND_TOP_ARTISTS, "T");
  browse(request);
  auto calls = list_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(std::pair(calls[0].start, calls[0].end), std::pair(0, 100));
  EXPECT_EQ(std::pair(calls[1].start, calls[1].end), std::pair(100, 200));
  std::vector<Row> rows = children(request.path.get());
  ASSERT_EQ(rows.size(), 199u);
  EXPECT_EQ(rows[0], (Row{"1 . Artist 1", ITEM_KIND_RANKED_ARTIST, "id1"}));
  EXPECT_EQ(rows[99].title, "100 . Artist 100");
  // The rank goes on from the offset, 100 + 1 = 101, although the names in the second answer start
  // again at 1.
  EXPECT_EQ(rows[100].title, "101 . Artist 1");
  EXPECT_EQ(rows[198].title, "199 . Artist 99");
}

TEST_F(PageBuilderTest, AKnownChildTotalEndsTheBrowse) {
  // Every answer is a full page, so a short page never ends this browse; the total of 200 has to
  // stop it after two calls.
  recorder_.answer([](const RecordedCall &) { return make_list(TUNELARK_METADATA_ALBUM, 100); });
  ServerRequest request = request_for(ITEM_KIND_STAFF_PICKS, "S", 0, 200);
  browse(request);
  EXPECT_EQ(list_calls().size(), 2u);
  // The service's top node, with child total 1, is built once.
  ServerRequest root = request_for(ITEM_KIND_SERVICE_ROOT, "TunelarkService", 6, 1);
  // Offset 6 is already past the total of 1, so the browse ends without posting a row.
  browse(root);
  EXPECT_TRUE(children(root.path.get()).empty());
}

TEST_F(PageBuilderTest, AllArtistsPostsOneRangePerLetterAndRangesAskTheirArtists) {
  recorder_.answer([](const RecordedCall &call) {
    return call.call.id == tunelark_direct_get_index_of_artists_for_genre ? make_index({{"A", 1}, {"B", 45}})
                                                                           : make_list(TUNELARK_METADATA_ARTIST, 2);
  });
  ServerRequest all = request_for(ITEM_KIND_ALL_ARTISTS, "G");
  EXPECT_EQ(build(all), 2);
  // A range ends one before the next letter's start, so A runs from 1 to 45 - 1 = 44. The last
  // letter has no successor and gets 1000000000 as its end.
  EXPECT_EQ(children(all.path.get()), (std::vector<Row>{{"A", ITEM_KIND_ARTIST_RANGE, "G,1,44"},
                                                        {"B", ITEM_KIND_ARTIST_RANGE, "G,45,1000000000"}}));

  struct RangeCase {
    const char *id;
    int offset;
    const char *genre;
    int start;
    int end;
  };
  // The call starts at the range's start plus the offset and spans 100, cut at the range's end: 45
  // + 100 gives 145 to 245, while 1 to 101 is cut to 44. The two numbers are the last fields of
  // the id, so earlier commas belong to the genre.
  const RangeCase ranges[] = {
      {"G,1,44", 0, "G", 1, 44},
      {"G,45,1000000000", 0, "G", 45, 145},
      {"G,45,1000000000", 100, "G", 145, 245},
      {"Rock, Pop,3,9", 0, "Rock, Pop", 3, 9},  // a genre id holding a comma
  };
  for (const RangeCase &c : ranges) {
    ServerRequest range = request_for(ITEM_KIND_ARTIST_RANGE, c.id, c.offset);
    EXPECT_EQ(build(range), 2) << c.id;
    RecordedCall call = list_calls().back();
    EXPECT_TRUE(call.call == page_call(tunelark_direct_get_artists_for_genre));
    EXPECT_EQ(call.id, c.genre);
    EXPECT_EQ(std::pair(call.start, call.end), std::pair(c.start, c.end)) << c.id;
  }
  size_t before = list_calls().size();
  // An id without the two numbers gives no range to ask for, so the build returns 0 and makes no
  // call.
  ServerRequest broken = request_for(ITEM_KIND_ARTIST_RANGE, "G");
  EXPECT_EQ(build(broken), 0);
  EXPECT_EQ(list_calls().size(), before);
}

TEST_F(PageBuilderTest, AnArtistsStationComesThird) {
  ServerRequest without = request_for(ITEM_KIND_ARTIST, "AR1");
  EXPECT_EQ(build(without), 7);
  recorder_.station([](const std::string &id) {
    return id == "AR2" ? tunelark_direct_station_metadata_new("st9", "Artist Radio") : nullptr;
  });
  // A ranked artist gets the station row just as a plain artist does. It is inserted between the
  // sampler and the top albums, making 7 + 1 = 8 rows.
  ServerRequest with = request_for(ITEM_KIND_RANKED_ARTIST, "AR2");
  EXPECT_EQ(build(with), 8);
  std::vector<Row> rows = children(with.path.get());
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[2], (Row{"Artist Radio", ITEM_KIND_ARTIST_STATION, "st9"}));
  EXPECT_EQ(rows[1].kind, ITEM_KIND_ARTIST_SAMPLER);
  EXPECT_EQ(rows[3].kind, ITEM_KIND_ARTIST_TOP_ALBUMS);
}

TEST_F(PageBuilderTest, TheSearchFolderRunsThePendingSearchOnce) {
  // Nothing pending: only the new-search row.
  ServerRequest idle = request_for(ITEM_KIND_SEARCH, "S");
  EXPECT_EQ(build(idle), 1);
  EXPECT_EQ(kinds_of(children(idle.path.get())), std::vector<int>{ITEM_KIND_NEW_SEARCH});

  // A search that finds nothing.
  server_search_set(SEARCH_TRACKS, "zzz");
  ServerRequest nothing = request_for(ITEM_KIND_SEARCH, "S");
  EXPECT_EQ(build(nothing), 2);
  EXPECT_EQ(kinds_of(children(nothing.path.get())), (std::vector<int>{ITEM_KIND_NEW_SEARCH, ITEM_KIND_NO_RESULTS}));
  // The build has used up the pending search, so opening the folder again does not repeat it.
  EXPECT_EQ(server_search_type(), SEARCH_NONE);

  // A search of artists.
  recorder_.answer([](const RecordedCall &) { return make_list(TUNELARK_METADATA_ARTIST, 3, "Blue "); });
  server_search_set(SEARCH_ARTISTS, "blue");
  ServerRequest artists = request_for(ITEM_KIND_SEARCH, "S");
  EXPECT_EQ(build(artists), 4);
  EXPECT_EQ(kinds_of(children(artists.path.get())),
            (std::vector<int>{ITEM_KIND_NEW_SEARCH, ITEM_KIND_ARTIST, ITEM_KIND_ARTIST, ITEM_KIND_ARTIST}));
  // Searches are not list calls, so this reads the full log.
  RecordedCall search = recorder_.calls().back();
  EXPECT_EQ(search.what, What::search);
  EXPECT_EQ(search.type, SEARCH_ARTISTS);
  EXPECT_EQ(search.id, "blue");
  EXPECT_EQ(std::pair(search.start, search.end), std::pair(0, 100));
  EXPECT_EQ(server_search_type(), SEARCH_NONE);
}

TEST_F(PageBuilderTest, RowsForANodeThatWentAwayAreDropped) {
  recorder_.answer([](const RecordedCall &) { return make_list(TUNELARK_METADATA_TRACK, 3); });
  ServerRequest gone = request_for(ITEM_KIND_ALBUM, "AL1");
  // Calls the builder without spinning, so the rows are still pending when the node is removed.
  // The count is 3 even though none of them will be stored.
  EXPECT_EQ(server_build_page(&app_, gone, browse_calls()), 3);
  gtk_tree_store_clear(app_.browse_store);
  gtk_tree_path_free(root_);
  root_ = nullptr;
  spin();
  EXPECT_TRUE(children(nullptr).empty());

  // Another node now at the same path gets none of them.
  ServerRequest first = request_for(ITEM_KIND_ALBUM, "AL1");
  EXPECT_EQ(server_build_page(&app_, first, browse_calls()), 3);
  GtkTreeIter iter;
  gtk_tree_model_get_iter(GTK_TREE_MODEL(app_.browse_store), &iter, first.path.get());
  // The path still leads to a row, but its id is no longer the AL1 the rows were built for.
  // Matching the path alone would put them under the wrong node.
  gtk_tree_store_set(app_.browse_store, &iter, SERVER_COL_ID, "AL2", -1);
  spin();
  EXPECT_TRUE(children(first.path.get()).empty());
}

}  // namespace
}  // namespace browse_test
