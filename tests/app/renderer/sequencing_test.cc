// Replaying the current item and moving on at the end of a track, over the real play queue.
#include <gtest/gtest.h>

#include <string>

#include "app/core/app_record.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "tests/support/app/fake_calls.h"

namespace tunelark::test {
namespace {

// Checks which requests a replay or an end of track puts in the transport queue, and in what
// order, without executing them. The fixture fills a play queue, picks the current row, then
// starts and pauses the transport thread, so the requests stay listed and can be compared as
// names. Repeat mode, state and the ended flag outlive a test, so teardown sets them back.
std::string names(const std::vector<RendererRequestCode> &codes) {
  std::string text;
  for (RendererRequestCode code : codes) {
    text += std::string(text.empty() ? "" : " ") + renderer_code(code)->name;
  }
  return text;
}

// A play queue of `rows` service tracks without a view, and a transport thread that only queues.
class SequencingTest : public testing::Test {
 protected:
  void make_queue(int rows, int current) {
    widgets_.playlist_store =
        gtk_tree_store_new(PLAYLIST_COL_COUNT, G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING);
    for (int i = 0; i < rows; i++) {
      std::string id = "Tra." + std::to_string(i);
      playlist_add_item(&widgets_, id.c_str(), "TunelarkOnline", id.c_str(), 72, FALSE);
    }
    // Set once the rows exist, so the index refers to a row already there. The empty queue uses 0
    // rows and -1.
    playlist_set_current_index(current);
    ASSERT_TRUE(renderer_transport_start(&widgets_));
    // Paused before any request is made, so none can be taken from the queue before it is listed.
    renderer_transport_pause();
  }
  void TearDown() override {
    // Stopping comes before the rows are freed, and also frees the requests the test left queued.
    renderer_transport_stop();
    playlist_model_free(&widgets_);
    playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_OFF);
    renderer_set_state_value(RENDERER_STOPPED);
    renderer_set_ended(TRUE);
    fake_reset();
  }
  AppWidgets widgets_;
};

struct PlayCurrentCase {
  RendererState state;
  gboolean ended;
  const char *queued;
};

// PLAY is left out only when the renderer is stopped and the ended flag is set. A playing renderer
// with the same flag still gets it.
TEST_F(SequencingTest, PlayCurrentByStateAndEndedFlag) {
  const PlayCurrentCase cases[] = {
      {RENDERER_STOPPED, TRUE, "STOP SET_MEDIA NEXT_INFO"},
      {RENDERER_STOPPED, FALSE, "STOP SET_MEDIA PLAY NEXT_INFO"},
      {RENDERER_PLAYING, TRUE, "STOP SET_MEDIA PLAY NEXT_INFO"},
      {RENDERER_PAUSED, FALSE, "STOP SET_MEDIA PLAY NEXT_INFO"},
  };
  make_queue(2, 0);
  for (const PlayCurrentCase &c : cases) {
    renderer_set_state_value(c.state);
    renderer_set_ended(c.ended);
    EXPECT_TRUE(renderer_play_current(&widgets_));
    EXPECT_EQ(names(renderer_transport_pending()), c.queued) << "state " << c.state << ", ended " << c.ended;
    // A restart empties the queue, so the next case lists only its own requests. The new thread
    // has to be paused again.
    renderer_transport_stop();
    ASSERT_TRUE(renderer_transport_start(&widgets_));
    renderer_transport_pause();
  }
}

// Row 1 is the last of two, so no row follows to give information about.
TEST_F(SequencingTest, PlayCurrentOnTheLastRowHasNoNextInfo) {
  make_queue(2, 1);
  renderer_set_ended(FALSE);
  renderer_play_current(&widgets_);
  EXPECT_EQ(names(renderer_transport_pending()), "STOP SET_MEDIA PLAY");
}

struct AdvanceCase {
  const char *name;
  int repeat, rows, current;
  gboolean result;
  int current_after;
  gboolean ended_after;
  const char *queued;
};

// GoogleTest finds this overload by the argument's type and shows the case's name in failures
// instead of its raw bytes.
void PrintTo(const AdvanceCase &c, std::ostream *out) {
  *out << c.name;
}

class AutoAdvanceTest : public SequencingTest, public testing::WithParamInterface<AdvanceCase> {};

TEST_P(AutoAdvanceTest, ByRepeatMode) {
  const AdvanceCase &c = GetParam();
  make_queue(c.rows, c.current);
  playlist_set_repeat(&widgets_, c.repeat);
  renderer_set_state_value(RENDERER_PLAYING);
  // Starts as false, so a true value afterwards can come only from the advance.
  renderer_set_ended(FALSE);
  EXPECT_EQ(renderer_auto_advance(&widgets_), c.result);
  EXPECT_EQ(playlist_get_current_index(), c.current_after);
  EXPECT_EQ(renderer_get_ended(), c.ended_after);
  EXPECT_EQ(names(renderer_transport_pending()), c.queued);
}

// Repeat is 0 for off, 1 for one and 2 for all. With all, row 2 of three wraps to 0 and queues
// NEXT_INFO because row 1 follows, while row 1 moves to 2 without it, since the wrap is not
// counted as a next row.
const AdvanceCase advance_cases[] = {
    {"empty_queue", 0, 0, -1, FALSE, -1, FALSE, ""},
    {"off_in_the_middle", 0, 3, 0, TRUE, 1, FALSE, "STOP SET_MEDIA PLAY NEXT_INFO"},
    {"off_at_the_last_row", 0, 3, 2, FALSE, 2, TRUE, ""},
    {"one_replays", 1, 3, 2, TRUE, 2, FALSE, "STOP SET_MEDIA PLAY"},
    {"all_single_row_replays", 2, 1, 0, TRUE, 0, FALSE, "STOP SET_MEDIA PLAY"},
    {"all_wraps_from_the_last_row", 2, 3, 2, TRUE, 0, FALSE, "STOP SET_MEDIA PLAY NEXT_INFO"},
    {"all_in_the_middle", 2, 3, 1, TRUE, 2, FALSE, "STOP SET_MEDIA PLAY"},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AutoAdvanceTest, testing::ValuesIn(advance_cases),
                         [](const testing::TestParamInfo<AdvanceCase> &info) { return info.param.name; });

}  // namespace
}  // namespace tunelark::test
