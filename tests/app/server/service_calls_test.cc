// The builder and the library requests through the real client calls, against the shared test
// service: one call of each shape, a search, and the library change of every kind.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/server/browse_builder.h"
#include "app/server/browse_worker.h"
#include "app/server/library_requests.h"
#include "tests/app/server/browse_fixture.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"

namespace browse_test {
namespace {

using namespace tunelark::test;
using namespace std::chrono_literals;
using gtk_test::spin;

// An array result as the catalogue services send it.
std::string array_result(const char *array, const char *type, const std::string &items, int count) {
  // `count` goes out twice, as the full size and as the array bound, so it must equal the number
  // of items in `items`. For albums with a count of 2 the type reads "ct:LiteAlbumMetadata[2]".
  return "<r><fullArraySize>" + std::to_string(count) + "</fullArraySize><" + array + " SOAP-ENC:arrayType=\"" +
         type + "[" + std::to_string(count) + "]\">" + items + "</" + array + "></r>";
}

// name and displayName are equal, so the expected titles hold whichever of them the client reads.
const std::string kTwoAlbums =
    "<item><albumId>al1</albumId><name>First</name><displayName>First</displayName>"
    "<albumArt162x162Url>http://art/1</albumArt162x162Url></item>"
    "<item><albumId>al2</albumId><name>Second</name><displayName>Second</displayName>"
    "<albumArt162x162Url>http://art/2</albumArt162x162Url></item>";
const std::string kTwoArtists =
    "<item><artistId>a1</artistId><name>Ann</name></item><item><artistId>a2</artistId><name>Bo</name></item>";

// Runs page builds against the test service through the real client. build() works on the test's
// own thread; only the library test starts the worker.
class ServiceCallsTest : public BrowseStoreTest {
 protected:
  void SetUp() override {
    BrowseStoreTest::SetUp();
    app_.tunelark = test_.client();
    root_ = add_node(nullptr, "Service", ITEM_KIND_SERVICE_ROOT, "TunelarkService", "TunelarkOnline", "udnroot", 1);
  }
  void TearDown() override {
    // The worker stops first, so none of its jobs can run while the path and the store are being
    // torn down.
    browse_worker_stop();
    gtk_tree_path_free(root_);
    BrowseStoreTest::TearDown();
  }

  // Adds a fresh node below the root, builds its page and returns its children. A new node for
  // each call keeps the rows of one table case out of the next. The main loop runs before the
  // children are read, so rows handed to it have landed.
  std::vector<Row> build(int kind, const char *id) {
    ServerRequest request;
    // The request owns the path and frees it on return; until then the path also serves to find
    // the children.
    request.path.reset(add_node(root_, "Node", kind, id));
    request.id = id;
    request.kind = kind;
    server_build_page(&app_, request, browse_client_calls());
    spin();
    return children(request.path.get());
  }

  AppTestService test_;
  GtkTreePath *root_ = nullptr;
};

TEST_F(ServiceCallsTest, EachCallShapeReachesTheService) {
  struct ShapeCase {
    int kind;
    const char *urn;
    const char *operation;
    std::string result;
    // Matched as a substring, so a case names only the parameters it cares about.
    std::string sent;  // what the request must hold
    std::vector<Row> rows;
  };
  // Every case is built with the id "ar9", which the artist and genre cases expect back under
  // their own parameter names. The trailing space ends a value: "end=100 " does not match
  // "end=1000 ". Ranked artists get their position put before the name, so the first, Ann, becomes
  // "1 . Ann".
  const ShapeCase cases[] = {
      {ITEM_KIND_NEW_RELEASES, kMetadataUrn, "getAllNewReleases",
       array_result("albums", "ct:LiteAlbumMetadata", kTwoAlbums, 2), "cobrandId=",
       {{"First", ITEM_KIND_ALBUM, "al1"}, {"Second", ITEM_KIND_ALBUM, "al2"}}},
      {ITEM_KIND_ARTIST_ALBUMS, kMetadataUrn, "getArtist",
       array_result("albums", "ct:LiteAlbumMetadata", kTwoAlbums, 2), "artistId=ar9 ",
       {{"First", ITEM_KIND_ALBUM, "al1"}, {"Second", ITEM_KIND_ALBUM, "al2"}}},
      {ITEM_KIND_TOP_ARTISTS, kMetadataUrn, "getTopArtists",
       array_result("artists", "ct:LiteArtistMetadata", kTwoArtists, 2), "start=0 end=100 ",
       {{"1 . Ann", ITEM_KIND_RANKED_ARTIST, "a1"}, {"2 . Bo", ITEM_KIND_RANKED_ARTIST, "a2"}}},
      {ITEM_KIND_GENRE_STAFF_PICKS, kMetadataUrn, "getStaffPicksForGenre",
       array_result("albums", "ct:LiteAlbumMetadata", kTwoAlbums, 2), "genreId=ar9 start=0 end=100 ",
       {{"First", ITEM_KIND_ALBUM, "al1"}, {"Second", ITEM_KIND_ALBUM, "al2"}}},
  };
  for (const ShapeCase &c : cases) {
    SCOPED_TRACE(c.operation);
    // The answer must be in place before build(), which makes the call at once.
    test_.answer(c.urn, c.operation, c.result);
    EXPECT_EQ(build(c.kind, "ar9"), c.rows);
    EXPECT_NE(test_.sent(c.operation).find(c.sent), std::string::npos) << test_.sent(c.operation);
  }
}

TEST_F(ServiceCallsTest, ASearchOfArtistsFillsTheSearchFolder) {
  test_.answer(kSearchUrn, "searchArtistsByName", array_result("artists", "ct:LiteArtistMetadata", kTwoArtists, 2));
  // The genre in an artist's title comes from a request of its own, so the search needs this
  // second answer for "Jazz" to appear.
  test_.answer(kMetadataUrn, "getPrimaryGenreForArtist", "<r><name>Jazz</name></r>");
  // Set before the build, which takes the pending search from here and clears it, as the last
  // check shows.
  server_search_set(SEARCH_ARTISTS, "an, bo");
  std::vector<Row> rows = build(ITEM_KIND_SEARCH, "S");
  ASSERT_EQ(rows.size(), 3u);
  // The new-search row comes first and carries the folder's own id.
  EXPECT_EQ(rows[0], (Row{"plovan_tunelark_search_new", ITEM_KIND_NEW_SEARCH, "S"}));
  EXPECT_EQ(rows[1].kind, ITEM_KIND_ARTIST);
  EXPECT_EQ(rows[1].id, "a1");
  // Name and genre are looked for separately, which leaves the layout of the title open.
  EXPECT_NE(rows[1].title.find("Ann"), std::string::npos);
  EXPECT_NE(rows[1].title.find("Jazz"), std::string::npos);
  // The comma does not split the text: "an, bo" goes out as one request.
  EXPECT_EQ(test_.count("searchArtistsByName"), 1);
  EXPECT_EQ(server_search_type(), SEARCH_NONE);
}

TEST_F(ServiceCallsTest, LibraryChangesOfEveryKindReachTheService) {
  struct LibraryCase {
    int kind;
    const char *operation;
    const char *word;
    std::string sent;
  };
  // Several kinds share an operation. The name "Road" is passed for each of them, but only the
  // cases that copy a playlist expect it in the request.
  const LibraryCase cases[] = {
      {24, "addAlbumToLibrary", "plovan_tunelark_lib_album", "albumId=i1 "},
      {25, "addAlbumToLibrary", "plovan_tunelark_lib_album", "albumId=i1 "},
      {30, "createMemberPlaylistFromPlaylist", "plovan_tunelark_lib_playlist", "playlistId=i1 newPlaylistName=Road "},
      {33, "createMemberPlaylistFromPlaylist", "plovan_tunelark_lib_playlist", "playlistId=i1 newPlaylistName=Road "},
      {72, "addTrackToLibrary", "plovan_tunelark_lib_track", "trackId=i1 "},
      {73, "addTrackToLibrary", "plovan_tunelark_lib_track", "trackId=i1 "},
      {75, "addTrackToLibrary", "plovan_tunelark_lib_track", "trackId=i1 "},
      {76, "addStationToLibrary", "plovan_tunelark_lib_station", "stationId=i1 "},
      {77, "addStationToLibrary", "plovan_tunelark_lib_station", "stationId=i1 "},
      {32, "removePlaylistFromLibrary", "plovan_tunelark_lib_playlist", "playlistId=i1 "},
      {66, "removeAlbumFromLibrary", "plovan_tunelark_lib_album", "albumId=i1 "},
      {70, "removeTrackFromLibrary", "plovan_tunelark_lib_track", "trackId=i1 "},
      {71, "removeStationFromLibrary", "plovan_tunelark_lib_station", "stationId=i1 "},
  };
  ASSERT_TRUE(browse_worker_start(&app_));
  // A running total, because the service keeps the requests of earlier cases: the third case waits
  // for three requests in all.
  int sent = 0;
  for (const LibraryCase &c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_STREQ(library_request_word(c.kind), c.word);
    hildon_banner_log_clear();
    server_request_library(c.kind, "i1", "Road");
    ++sent;
    // The request is awaited before it is read; without this, back() could still be the previous
    // case's request.
    ASSERT_TRUE(test_.service().wait_for_requests(sent, 5s));
    EXPECT_EQ(test_.service().requests().back().soap_operation(), c.operation);
    EXPECT_NE(test_.sent(c.operation).find(c.sent), std::string::npos) << test_.sent(c.operation);
    spin();
    bool adding = stunelark_kind_library_action(c.kind) == LIBRARY_ACTION_ADD;
    EXPECT_EQ(information_banners(), std::vector<std::string>{adding ? "plovan_tunelark_library_add"
                                                                     : "plovan_tunelark_library_remove"});
  }
  // Kinds without library action: no notice, no request.
  hildon_banner_log_clear();
  // The conversion keeps the list all int, as a braced list in a range-for must have a single
  // element type.
  for (int kind : {19, 26, 74, 0, int{ITEM_KIND_NONE}}) {
    EXPECT_EQ(library_request_word(kind), nullptr) << kind;
    server_request_library(kind, "i1", "Road");
  }
  // A request that must not come cannot be waited for, so this gives a wrongly queued one time to
  // arrive. The total must then still be 13, one for each case above.
  std::this_thread::sleep_for(100ms);
  spin();
  EXPECT_TRUE(information_banners().empty());
  EXPECT_EQ(static_cast<int>(test_.service().requests().size()), sent);
}

}  // namespace
}  // namespace browse_test
