// The play queue over a real store and view: adding, removing, moving, stepping, shuffling and
// playing, with the requests each queues to the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "app/playlist/playlist.h"
#include "app/playlist/playlist_state.h"
#include "app/renderer/renderer.h"
#include "tests/app/playlist/queue_fixture.h"
#include "tests/support/app/fake_calls.h"

namespace tunelark::test {
namespace {

struct FirstAddCase {
  const char *name;
  int kind;
  const char *queued;
};

void PrintTo(const FirstAddCase &c, std::ostream *out) {
  *out << c.name;
}

// QueueTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would add a second copy of that base.
class FirstAddTest : public QueueTest, public testing::WithParamInterface<FirstAddCase> {};

TEST_P(FirstAddTest, AnInteractiveAddIntoAnEmptyQueuePlays) {
  add("A", GetParam().kind, TRUE);
  EXPECT_EQ(playlist_get_current_index(), 0);
  EXPECT_EQ(queued(), GetParam().queued);
}

// An image is set as media like the others, but no PLAY follows.
const FirstAddCase first_add_cases[] = {
    {"service_track", 72, "STOP SET_MEDIA PLAY"},
    {"audio", 2, "STOP SET_MEDIA PLAY"},
    {"image", 1, "STOP SET_MEDIA"},
};
INSTANTIATE_TEST_SUITE_P(Kinds, FirstAddTest, testing::ValuesIn(first_add_cases),
                         [](const testing::TestParamInfo<FirstAddCase> &info) { return info.param.name; });

TEST_F(QueueTest, AddsWithoutStartKeepOrderAndPlayNothing) {
  for (const char *title : {"A", "B", "C"}) {
    add(title);
  }
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(playlist_get_current_index(), 0);
  EXPECT_EQ(playlist_get_count(), 3);
  EXPECT_EQ(queued(), "");
  // Counted once for each added row, even though nothing starts to play.
  EXPECT_EQ(fake_calls_named("stunelark_reset_play_counter").size(), 3u);
  // The third of five current and the first selected: a new row goes second, current becomes 3.
  add("D");
  add("E");
  playlist_set_current_index(2);
  select(0);
  add("N");
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "N", "B", "C", "D", "E"}));
  EXPECT_EQ(playlist_get_current_index(), 3);
  EXPECT_EQ(selected(), 1);
}

TEST_F(QueueTest, RemovingTheCurrentRowPlaysTheOneTakingItsPlace) {
  for (const char *title : {"A", "B", "C"}) {
    add(title);
  }
  playlist_set_current_index(1);
  select(1);
  // This flag decides whether the row taking over is played: FALSE here gives PLAY, TRUE further
  // down leaves it out.
  renderer_set_ended(FALSE);
  ASSERT_TRUE(playlist_remove_selected(&widgets_));
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(playlist_get_current_index(), 1) << "the former third row";
  EXPECT_EQ(queued(), "STOP SET_MEDIA PLAY");
  // The last row, current, after a stop by the user: the row before it, without PLAY.
  drop_queued();
  renderer_set_ended(TRUE);
  select(1);
  ASSERT_TRUE(playlist_remove_selected(&widgets_));
  EXPECT_EQ(playlist_get_current_index(), 0);
  EXPECT_EQ(queued(), "STOP SET_MEDIA");
}

TEST_F(QueueTest, RemovingTheLastRowClearsTheViewAndStops) {
  add("A");
  // With the now playing view open, emptying the queue also has to leave it, which the
  // interface_go_back check below confirms.
  widgets_.current_view = INTERFACE_VIEW_PLAYING;
  gtk_widget_set_sensitive(widgets_.album_button, TRUE);
  renderer_set_media("<DIDL-Lite><item id=\"x\"><title>A</title></item></DIDL-Lite>");
  // Forgets the calls made by the add and the media setup, so that the calls checked below come
  // from the removal alone.
  fake_reset();
  select(0);
  ASSERT_TRUE(playlist_remove_selected(&widgets_));
  EXPECT_EQ(playlist_get_count(), 0);
  EXPECT_EQ(playlist_get_current_index(), -1);
  EXPECT_EQ(queued(), "CLEAR_VIEW STOP");
  // Removing the last row also raises the cancel flag for metadata.
  EXPECT_EQ(widgets_.metadata_cancel.load(), 1);
  char *media = nullptr;
  EXPECT_FALSE(renderer_get_media(&media));
  EXPECT_EQ(fake_calls_named("nowplaying_post_media_changed"),
            std::vector<std::string>{"nowplaying_post_media_changed(NULL)"});
  EXPECT_EQ(fake_calls_named("interface_go_back").size(), 1u);
  EXPECT_FALSE(gtk_widget_get_sensitive(widgets_.album_button));
  EXPECT_FALSE(gtk_widget_get_sensitive(widgets_.playlist_remove_button));
  EXPECT_FALSE(playlist_remove_selected(&widgets_)) << "nothing selected";
}

TEST_F(QueueTest, ReturnPlaysPausesOrLeavesAStationAlone) {
  add("A");
  add("B");
  // Kind 76 is the station of this test; the other two rows are tracks of the default kind 72.
  add("S", 76);
  // Another row than the current one: it becomes current and plays.
  select(1);
  playlist_play_selected(&widgets_);
  EXPECT_EQ(playlist_get_current_index(), 1);
  EXPECT_EQ(queued(), "STOP SET_MEDIA PLAY");
  // The current row while it plays: pause; while stopped: play.
  struct {
    RendererState state;
    // A paused renderer is sent PAUSE as well, not PLAY; of these three states only the stopped
    // one gets PLAY.
    const char *queued;
  } cases[] = {{RENDERER_PLAYING, "PAUSE"}, {RENDERER_PAUSED, "PAUSE"}, {RENDERER_STOPPED, "PLAY"}};
  for (const auto &c : cases) {
    // The queue is emptied before each state, so that each comparison sees the requests of one
    // call.
    drop_queued();
    renderer_set_state_value(c.state);
    playlist_play_selected(&widgets_);
    EXPECT_EQ(queued(), c.queued) << "state " << c.state;
  }
  // A current station is left alone.
  select(2);
  // Makes the station both selected and current. Whatever this queues is dropped, so that only the
  // next call is judged.
  playlist_make_selected_current(&widgets_);
  drop_queued();
  // The same state made a current track pause above, so the empty queue below comes from the row's
  // kind.
  renderer_set_state_value(RENDERER_PLAYING);
  playlist_play_selected(&widgets_);
  EXPECT_EQ(queued(), "");
}

TEST_F(QueueTest, MovesCarryTheCurrentRow) {
  for (const char *title : {"A", "B", "C"}) {
    add(title);
  }
  playlist_set_current_index(1);
  select(1);
  EXPECT_TRUE(playlist_move_up(&widgets_));
  EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(playlist_get_current_index(), 0);
  // The result is TRUE even though no row moved, so it cannot be used to tell whether one did.
  EXPECT_TRUE(playlist_move_up(&widgets_)) << "at the top: nothing moves";
  EXPECT_EQ(titles(), (std::vector<std::string>{"B", "A", "C"}));
  // C climbs from row 2 to 1 and then to 0. Only the second move passes the current B, so current
  // changes from 0 to 1 just once.
  select(2);
  EXPECT_TRUE(playlist_move_up(&widgets_));
  EXPECT_TRUE(playlist_move_up(&widgets_));
  EXPECT_EQ(titles(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(playlist_get_current_index(), 1) << "still B";
  // The selection has followed C to the top, so this moves C below B and brings current back to 0.
  EXPECT_TRUE(playlist_move_down(&widgets_));
  EXPECT_EQ(titles(), (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(playlist_get_current_index(), 0);
}

TEST_F(QueueTest, StepsAndEndsInBothModes) {
  for (const char *title : {"A", "B", "C"}) {
    add(title);
  }
  EXPECT_TRUE(playlist_is_at_start(&widgets_));
  EXPECT_EQ(playlist_step(&widgets_, 2), 2);
  EXPECT_TRUE(playlist_is_at_end(&widgets_));
  // Without repeat a step past the end returns -1 and leaves the current row where it is, as the
  // next line checks.
  EXPECT_EQ(playlist_step(&widgets_, 1), -1);
  EXPECT_EQ(playlist_get_current_index(), 2);
  playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_ALL);
  EXPECT_EQ(playlist_step(&widgets_, 1), 0);

  // The seed has to be set before shuffle is turned on, because that is when the order is drawn.
  playlist_shuffle_seed(5);
  playlist_set_shuffle(&widgets_, TRUE);
  playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_OFF);
  std::vector<int> order = playlist_shuffle_order().elements();
  // The order starts with the current row, 0 after the wrap above. The checks that follow count
  // from there, so they would mean nothing otherwise.
  ASSERT_EQ(order.front(), 0);
  EXPECT_TRUE(playlist_is_at_start(&widgets_));
  EXPECT_EQ(playlist_step(&widgets_, 1), order[1]);
  EXPECT_FALSE(playlist_is_at_start(&widgets_));
  EXPECT_EQ(playlist_go_last(&widgets_), order[2]);
  EXPECT_TRUE(playlist_is_at_end(&widgets_));
  EXPECT_EQ(playlist_step(&widgets_, 1), -1);
  EXPECT_EQ(playlist_get_current_index(), order[2]);
  EXPECT_EQ(playlist_go_first(&widgets_), order[0]);
  char *title = nullptr, *server = nullptr, *id = nullptr;
  ASSERT_TRUE(playlist_get_next_item(&widgets_, &title, &server, &id));
  // The next item follows the shuffle order, not the rows: with the cursor on order[0] it is the
  // row order[1]. Its id is built from the title the way the fixture's add does it.
  EXPECT_EQ(std::string(id), "Tra." + titles()[order[1]]);
  // The three strings belong to the caller.
  g_free(title);
  g_free(server);
  g_free(id);
}

TEST_F(QueueTest, RemovingTheCurrentRowInShufflePlaysTheNextShuffledItem) {
  for (const char *title : {"A", "B", "C", "D", "E"}) {
    add(title);
  }
  playlist_shuffle_seed(3);
  playlist_set_shuffle(&widgets_, TRUE);
  // Order and titles are copied before the removal, because it renumbers the rows behind it. If
  // the order were 0 1 3 2 4, removing row 1 would make D current, by then at row 2 instead of 3,
  // so the titles are compared and not the indexes.
  std::vector<int> order = playlist_shuffle_order().elements();
  std::vector<std::string> rows = titles();
  // Puts the cursor on the second item, so that there is an item after it in the order to take
  // over.
  ASSERT_EQ(playlist_step(&widgets_, 1), order[1]);
  select(order[1]);
  renderer_set_ended(FALSE);
  ASSERT_TRUE(playlist_remove_selected(&widgets_));
  EXPECT_EQ(titles()[playlist_get_current_index()], rows[order[2]]);
  EXPECT_EQ(queued(), "STOP SET_MEDIA PLAY");
  // The last item of the order: the one before it.
  drop_queued();
  // Copied again, since the first removal left four rows with new numbers.
  order = playlist_shuffle_order().elements();
  rows = titles();
  playlist_go_last(&widgets_);
  select(order.back());
  ASSERT_TRUE(playlist_remove_selected(&widgets_));
  // Nothing follows the last item, so the second to last takes over.
  EXPECT_EQ(titles()[playlist_get_current_index()], rows[order[order.size() - 2]]);
}

// Adds, removes, moves, steps and picks in shuffle mode, drawn at random: the order names every
// row once, its cursor names the current row, and the current row keeps its item.
TEST_F(QueueTest, ShuffleKeepsOneConsistentCurrentItem) {
  // Fixed seeds repeat the same run each time. The edits draw from their own generator, so they do
  // not disturb the one that makes the shuffle order.
  playlist_shuffle_seed(11);
  GRand *edits = g_rand_new_with_seed(12);
  for (const char *title : {"A", "B", "C", "D"}) {
    add(title);
  }
  playlist_set_shuffle(&widgets_, TRUE);
  int names = 0;
  for (int step = 0; step < 300; step++) {
    int count = playlist_get_count();
    std::string current = titles()[playlist_get_current_index()];
    // Cleared for edits that may change the current row, which turns off the title check at the
    // end of the round; the order and cursor checks still run.
    bool current_kept = true;
    switch (g_rand_int_range(edits, 0, 6)) {
      case 0:
        select(g_rand_int_range(edits, 0, count));
        // The counter keeps titles unique, so that comparing titles is enough to recognise the
        // item.
        add("n" + std::to_string(names++));
        break;
      case 1:
        // At least two rows are left, so the queue never runs empty and the current index can be
        // used on titles().
        if (count > 2) {
          select(g_rand_int_range(edits, 0, count));
          // Has to be read before the removal, which changes both the selection and the current
          // index.
          current_kept = selected() != playlist_get_current_index();
          playlist_remove_selected(&widgets_);
        }
        break;
      case 2:
        select(g_rand_int_range(edits, 0, count));
        playlist_move_up(&widgets_);
        break;
      case 3:
        select(g_rand_int_range(edits, 0, count));
        playlist_move_down(&widgets_);
        break;
      case 4:
        // With repeat all a step past an end wraps around instead of returning -1.
        playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_ALL);
        // The upper bound is exclusive, so the steps run from -2 to 2, with 0 among them.
        playlist_step(&widgets_, g_rand_int_range(edits, -2, 3));
        current_kept = false;
        break;
      default:
        select(g_rand_int_range(edits, 0, count));
        playlist_make_selected_current(&widgets_);
        current_kept = false;
    }
    std::vector<int> order = playlist_shuffle_order().elements();
    // The order is a local copy, so sorting it leaves the queue alone. Sorted, it must read 0, 1,
    // 2 and so on up to the last row; a missing or doubled row breaks that.
    std::sort(order.begin(), order.end());
    std::vector<int> rows(playlist_get_count());
    std::iota(rows.begin(), rows.end(), 0);
    ASSERT_EQ(order, rows) << "step " << step;
    ASSERT_EQ(playlist_shuffle_order().current(), playlist_get_current_index()) << "step " << step;
    if (current_kept) {
      ASSERT_EQ(titles()[playlist_get_current_index()], current) << "step " << step;
    }
  }
  g_rand_free(edits);
}

TEST_F(QueueTest, ClearLaterEmptiesFromTheMainLoop) {
  add("A");
  add("B");
  // A mode other than the default, so that the check at the end can tell whether clearing reset
  // it.
  playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_ONE);
  EXPECT_TRUE(playlist_clear_later(&widgets_));
  EXPECT_EQ(playlist_get_count(), 2) << "not before the main loop runs";
  // Runs the clearing that was put off; until then both rows are still counted.
  gtk_test::spin();
  EXPECT_EQ(titles(), std::vector<std::string>{});
  EXPECT_EQ(playlist_get_count(), 0);
  EXPECT_EQ(playlist_get_current_index(), -1);
  // Only STOP is queued here, while removing the last row by hand in the earlier test also queued
  // CLEAR_VIEW.
  EXPECT_EQ(queued(), "STOP");
  EXPECT_EQ(playlist_get_repeat(), PLAYLIST_REPEAT_ONE) << "the modes stay";
  EXPECT_FALSE(gtk_widget_get_sensitive(widgets_.playing_button));
}

}  // namespace
}  // namespace tunelark::test
