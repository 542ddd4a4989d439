// The browse worker with recording calls that hold it: requests queued once, cancelling between
// pages, waiting for the running page, dropping queued requests at stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/server/browse_worker.h"
#include "tests/app/server/browse_fixture.h"
#include "tests/app/server/recording_calls.h"
#include "tests/support/app/fake_calls.h"

namespace browse_test {
namespace {

using namespace std::chrono_literals;
using gtk_test::spin;

// Holds the calls from the `hold`-th on until released; counts the calls entered.
class Gate {
 public:
  explicit Gate(int hold) : hold_(hold), released_(release_.get_future().share()) {}

  TunelarkMetadataList *pass(int rows) {
    int n = ++entered_;
    if (n == hold_)
      entered_hold_.set_value();
    if (n >= hold_)
      released_.wait();
    return make_list(TUNELARK_METADATA_ARTIST, rows);
  }
  void wait_entered() { entered_hold_.get_future().wait(); }
  void release() { release_.set_value(); }
  int entered() const { return entered_; }

 private:
  int hold_;
  std::atomic<int> entered_{0};
  std::promise<void> entered_hold_;
  std::promise<void> release_;
  std::shared_future<void> released_;
};

class BrowseWorkerTest : public BrowseStoreTest {
 protected:
  void SetUp() override {
    BrowseStoreTest::SetUp();
    root_ = add_node(nullptr, "Service", ITEM_KIND_SERVICE_ROOT, "TunelarkService", "TunelarkOnline", "udnroot", 1);
    ASSERT_TRUE(browse_worker_start(&app_));
  }
  void TearDown() override {
    browse_worker_stop();
    gtk_tree_path_free(root_);
    BrowseStoreTest::TearDown();
  }

  GtkTreePath *node(int kind, const char *id) { return add_node(root_, "Node", kind, id); }

  bool request(GtkTreePath *path, const char *id, int offset = 0) {
    return server_request_browse(&app_, path, "TunelarkOnline", id, offset, 0, FALSE);
  }

  Recorder recorder_;
  GtkTreePath *root_ = nullptr;
};

TEST_F(BrowseWorkerTest, ANodeWhoseBrowseIsQueuedIsNotQueuedAgain) {
  Gate gate(1);
  recorder_.answer([&gate](const RecordedCall &) { return gate.pass(10); });
  GtkTreePath *album = node(ITEM_KIND_ALBUM, "AL1");
  GtkTreePath *other = node(ITEM_KIND_ALBUM, "AL2");
  EXPECT_TRUE(request(album, "AL1"));
  gate.wait_entered();
  EXPECT_TRUE(request(album, "AL1"));  // running: refused quietly
  EXPECT_TRUE(request(other, "AL2"));  // another node queues behind it
  EXPECT_TRUE(request(other, "AL2"));  // and only once
  gate.release();
  server_cancel_browse(TRUE);  // also waits for the queued one, whose path is the last claimed
  spin();
  EXPECT_EQ(recorder_.calls().size(), 2u);
  EXPECT_EQ(children(album).size(), 10u);
  EXPECT_EQ(children(other).size(), 10u);
  // Once it ended, the node can be browsed again (from its rows on: an album asks nothing more).
  EXPECT_TRUE(request(album, "AL1", 10));
  server_cancel_browse(TRUE);
  EXPECT_EQ(recorder_.calls().size(), 2u);
  EXPECT_FALSE(server_request_browse(&app_, nullptr, "TunelarkOnline", "AL1", 0, 0, FALSE));
  EXPECT_FALSE(server_request_browse(&app_, album, nullptr, "AL1", 0, 0, FALSE));
  EXPECT_FALSE(server_request_browse(&app_, album, "TunelarkOnline", nullptr, 0, 0, FALSE));
  gtk_tree_path_free(album);
  gtk_tree_path_free(other);
}

TEST_F(BrowseWorkerTest, CancellingKeepsThePagesFetchedAndThePageInProgress) {
  Gate gate(2);
  recorder_.answer([&gate](const RecordedCall &) { return gate.pass(100); });
  GtkTreePath *top = node(ITEM_KIND_TOP_ARTISTS, "T");
  ASSERT_TRUE(request(top, "T"));
  gate.wait_entered();
  server_cancel_browse(FALSE);
  gate.release();
  server_cancel_browse(TRUE);
  spin();
  EXPECT_EQ(gate.entered(), 2);
  std::vector<Row> rows = children(top);
  ASSERT_EQ(rows.size(), 200u);
  EXPECT_EQ(rows[199].title, "200 . Row 100");
  gtk_tree_path_free(top);
}

TEST_F(BrowseWorkerTest, CancelWithWaitReturnsWhenTheRunningPageHasEnded) {
  Gate gate(1);
  std::atomic<bool> page_done{false};
  recorder_.answer([&](const RecordedCall &) {
    TunelarkMetadataList *list = gate.pass(100);
    page_done = true;
    return list;
  });
  GtkTreePath *top = node(ITEM_KIND_TOP_TRACKS, "T");
  ASSERT_TRUE(request(top, "T"));
  gate.wait_entered();
  std::thread releaser([&gate] {
    std::this_thread::sleep_for(100ms);
    gate.release();
  });
  server_cancel_browse(TRUE);
  EXPECT_TRUE(page_done);
  releaser.join();
  EXPECT_EQ(gate.entered(), 1);  // cancelled: no second page
  gtk_tree_path_free(top);
}

TEST_F(BrowseWorkerTest, StoppingDropsQueuedRequestsAndEndsTheRunningBrowse) {
  Gate gate(1);
  recorder_.answer([&gate](const RecordedCall &) { return gate.pass(100); });
  GtkTreePath *top = node(ITEM_KIND_TOP_ALBUMS, "T");
  GtkTreePath *picks = node(ITEM_KIND_STAFF_PICKS, "S");
  ASSERT_TRUE(request(top, "T"));
  gate.wait_entered();
  ASSERT_TRUE(request(picks, "S"));
  server_request_library(ITEM_KIND_TRACK, "tr1", "Song");
  std::thread releaser([&gate] {
    std::this_thread::sleep_for(50ms);
    gate.release();
  });
  browse_worker_stop();
  releaser.join();
  EXPECT_EQ(gate.entered(), 1);
  spin();
  EXPECT_EQ(children(top).size(), 100u);
  EXPECT_TRUE(children(picks).empty());
  // The path of the dropped browse is forgotten with it.
  server_cancel_browse(TRUE);
  gtk_tree_path_free(top);
  gtk_tree_path_free(picks);
}

TEST_F(BrowseWorkerTest, ASignInRunsOnTheWorker) {
  tunelark::test::fake_reset();
  server_request_login("alice", "s3cret");
  EXPECT_TRUE(tunelark::test::fake_wait_for("stunelark_login(alice, *)"));
  tunelark::test::fake_reset();
}

// A browse that ends forgets only its own claim: a browse queued meanwhile, for another node or
// for the same node again, keeps it, so that node is not queued twice.
TEST(BrowsePath, ABrowseThatEndsKeepsALaterClaim) {
  unsigned first = browse_path_claim("0:0");
  ASSERT_NE(first, 0u);
  unsigned other = browse_path_claim("0:1");
  ASSERT_NE(other, 0u);
  browse_path_release("0:0", first);
  EXPECT_EQ(browse_path_claim("0:1"), 0u);
  unsigned again = browse_path_claim("0:0");
  EXPECT_GT(again, other) << "each claim is a newer generation";
  browse_path_release("0:0", first);
  EXPECT_EQ(browse_path_claim("0:0"), 0u) << "the older browse of the node released the newer one's claim";
  browse_path_release("0:0", again);
  EXPECT_NE(browse_path_claim("0:0"), 0u);
  server_set_browse_path(nullptr);
}

}  // namespace
}  // namespace browse_test
