// Browses that a newer browse of the same node supersedes, over the real service calls against
// the shared test service, which holds the first answer back: the older browse's rows never land
// and each opening fetches the node's rows once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "tests/app/server/view_fixture.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"

namespace browse_test {
namespace {

using namespace gtk_test;
using namespace std::chrono_literals;
using namespace tunelark::test;

constexpr int kSearchFolder = 1;
constexpr size_t kAlbumsButton = 1;

// Answers `operation` with what `result` makes of the request; the first answer (or the first
// few, see hold) is held back until released, each in turn (all of them at the latest when the
// holder goes, so that no worker stays blocked).
class HeldAnswer {
 public:
  using Result = std::function<std::string(const HttpRequest &)>;

  HeldAnswer(AppTestService &service, const std::string &urn, const std::string &operation, Result result)
      : state_(std::make_shared<State>()) {
    service.service().on_operation(operation, [state = state_, urn, operation, result](const HttpRequest &request) {
      {
        std::unique_lock lock(state->mutex);
        int number = ++state->arrived;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return number > state->held || number <= state->released; });
      }
      return soap_response(response_body(urn, operation, result(request)));
    });
  }
  ~HeldAnswer() { release_all(); }
  HeldAnswer(const HeldAnswer &) = delete;
  HeldAnswer &operator=(const HeldAnswer &) = delete;

  // Holds the first `count` answers (before the first request).
  void hold(int count) {
    std::lock_guard lock(state_->mutex);
    state_->held = count;
  }
  // Whether the `number`-th request arrived (its answer is now held when it is one of those).
  bool wait_held(int number = 1) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, 10s, [&] { return state_->arrived >= number; });
  }
  // Lets the next held answer go; or every answer, now and later.
  void release() { let_go(false); }
  void release_all() { let_go(true); }

 private:
  struct State {
    std::mutex mutex;  // guards the fields below
    std::condition_variable changed;
    int held = 1;
    int arrived = 0;   // requests so far
    int released = 0;  // the answers of the requests up to this one go
  };
  void let_go(bool all) {
    {
      std::lock_guard lock(state_->mutex);
      constexpr int kEvery = std::numeric_limits<int>::max();
      state_->released = all || state_->released == kEvery ? kEvery : state_->released + 1;
    }
    state_->changed.notify_all();
  }
  std::shared_ptr<State> state_;
};

// getAlbum's answer: four tracks "Track 1" to "Track 4".
std::string four_tracks(const HttpRequest &) {
  std::string items;
  for (int n = 1; n <= 4; ++n)
    items += "<item><trackId>t" + std::to_string(n) + "</trackId><name>Track " + std::to_string(n) + "</name></item>";
  return "<r><trackMetadatas SOAP-ENC:arrayType=\"ct:LiteTrackMetadata[4]\">" + items + "</trackMetadatas></r>";
}

// searchAlbumsByName's answer: two albums whose ids name the text searched for.
std::string albums_named_after_the_text(const HttpRequest &request) {
  std::string sent = sent_parameters(request.body);
  size_t open = sent.find("names=[");
  std::string text = open == std::string::npos ? "" : sent.substr(open + 7, sent.find(']', open) - open - 7);
  std::string items;
  for (int n = 1; n <= 2; ++n)
    items += "<item><albumId>" + text + "-" + std::to_string(n) + "</albumId><name>Album " + std::to_string(n) +
             "</name><albumArt162x162Url>http://art/" + std::to_string(n) + "</albumArt162x162Url></item>";
  return "<r><albums SOAP-ENC:arrayType=\"ct:LiteAlbumMetadata[2]\">" + items + "</albums></r>";
}

std::vector<std::string> titles(const std::vector<Row> &rows) {
  std::vector<std::string> out;
  for (const Row &row : rows)
    out.push_back(row.title);
  return out;
}

class SupersededBrowseTest : public BrowseViewTest {
 protected:
  void SetUp() override {
    BrowseViewTest::SetUp();
    browse_set_calls(nullptr);
    app_.tunelark = service_.client();
  }
  void TearDown() override {
    tracks_.release_all();  // the worker is joined next
    BrowseViewTest::TearDown();
    app_.tunelark = nullptr;
  }

  // Signs in and adds an album below the service's top node: the seventh row shown.
  void sign_in_with_album() {
    sign_in();
    GtkTreeIter top, album;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(app_.browse_store), &top));
    gtk_tree_store_append(app_.browse_store, &album, &top);
    gtk_tree_store_set(app_.browse_store, &album, SERVER_COL_TITLE, "Album", SERVER_COL_KIND, ITEM_KIND_ALBUM,
                       SERVER_COL_ID, "al1", -1);
    ASSERT_TRUE(wait_rows(7));
  }

  // Opens the album, whose tracks are held back, and goes up again before they arrive.
  void open_album_and_go_up() {
    select(kAlbum);
    server_activate_selected(&app_);
    ASSERT_TRUE(tracks_.wait_held());
    ASSERT_TRUE(wait_rows(0));  // the album is shown
    server_go_up(app_.browse_back_button, &app_);
    ASSERT_TRUE(wait_rows(7));
  }

  // Waits until the worker has run everything queued so far (a sign-in queued behind it has
  // run), then lets the rows posted arrive.
  void drain_worker() {
    server_request_login("drain", "");
    ASSERT_TRUE(fake_wait_for("stunelark_login(drain, *)"));
    spin();
    settle_worker();
  }

  static constexpr int kAlbum = 6;
  AppTestService service_;
  HeldAnswer tracks_{service_, kMetadataUrn, "getAlbum", four_tracks};
};

const std::vector<std::string> kFourTracks = {"Track 1", "Track 2", "Track 3", "Track 4"};

TEST_F(SupersededBrowseTest, AnAlbumReopenedBeforeItsTracksArriveShowsThemOnce) {
  sign_in_with_album();
  open_album_and_go_up();
  select(kAlbum);
  server_activate_selected(&app_);
  tracks_.release();
  drain_worker();
  EXPECT_EQ(titles(shown()), kFourTracks);
  EXPECT_EQ(service_.count("getAlbum"), 2) << "once per opening";
}

// A second tap on the album before it opens, once its first fetch has ended and the newer one has
// begun, queues no third: the fetch that ended leaves the newer one's claim on the album.
TEST_F(SupersededBrowseTest, ATapWhileTheNewerFetchRunsFetchesNothingMore) {
  tracks_.hold(2);
  sign_in_with_album();
  open_album_and_go_up();
  select(kAlbum);
  server_activate_selected(&app_);  // queued behind the first fetch
  tracks_.release();
  ASSERT_TRUE(tracks_.wait_held(2));  // the first fetch has ended
  server_activate_selected(&app_);    // the album is not shown yet: the main loop has not run
  tracks_.release();
  drain_worker();
  EXPECT_EQ(titles(shown()), kFourTracks);
  EXPECT_EQ(service_.count("getAlbum"), 2) << "the tap fetched the tracks a third time";
}

TEST_F(SupersededBrowseTest, TheAddButtonDuringAnEarlierFetchQueuesEachTrackOnce) {
  sign_in_with_album();
  open_album_and_go_up();
  select(kAlbum);
  server_post_add_selected(&app_);
  spin();  // the add's own fetch is queued behind the held one
  tracks_.release();
  drain_worker();
  EXPECT_EQ(queue(), kFourTracks);
  EXPECT_TRUE(GTK_WIDGET_SENSITIVE(app_.add_button));
}

TEST_F(SupersededBrowseTest, ASecondSearchWhileTheFirstRunsShowsOnlyItsResults) {
  HeldAnswer found(service_, kSearchUrn, "searchAlbumsByName", albums_named_after_the_text);
  sign_in();
  open(kSearchFolder, 1);
  search(kAlbumsButton, "first");
  ASSERT_TRUE(found.wait_held());
  ASSERT_TRUE(wait_rows(1));  // the new-search row
  search(kAlbumsButton, "second");
  found.release();
  drain_worker();
  std::vector<Row> rows = shown();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind, ITEM_KIND_NEW_SEARCH);
  EXPECT_EQ(rows[1].id, "second-1");
  EXPECT_EQ(rows[2].id, "second-2");
  EXPECT_EQ(service_.count("searchAlbumsByName"), 2);
}

}  // namespace
}  // namespace browse_test
