// The play queue's index bookkeeping, as sequences of edits applied to a list of rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/playlist/playlist_edit.h"

namespace {

// A queue as the store holds it: rows, current index, selected row.
struct Queue {
  std::vector<std::string> rows;
  // -1 stands for no current row, and likewise for no selected row below.
  int current = -1;
  int selected = -1;

  // The plan is made from the size before the insert. With five rows, current 2 and selected 0,
  // the new row goes to 1 and current becomes 3. The new row ends up selected, so the next add
  // follows it.
  void add(const std::string &row) {
    PlaylistAdd add = playlist_plan_add(size(), current, selected);
    rows.insert(rows.begin() + add.row, row);
    current = add.current;
    selected = add.row;
  }
  // Needs a selected row, as the erase uses the index directly. The old selection has to be erased
  // before the planned one replaces it.
  void remove() {
    PlaylistRemove remove = playlist_plan_remove(size(), current, selected);
    rows.erase(rows.begin() + selected);
    current = remove.current;
    selected = remove.select;
  }
  // Direction is -1 for up and +1 for down. At either end the plan gives the same row for from and
  // to, so the swap changes nothing.
  void move(int direction) {
    PlaylistMove move = playlist_plan_move(size(), current, selected, direction);
    std::swap(rows[move.from], rows[move.to]);
    current = move.current;
    selected = move.to;
  }
  int size() const { return static_cast<int>(rows.size()); }
  // "-" matches no row name used here, so a lost current index fails the comparison instead of
  // reading outside the rows.
  std::string current_row() const { return current >= 0 && current < size() ? rows[current] : "-"; }
};

struct EditCase {
  const char *name;
  std::vector<std::string> rows;  // the queue before
  int current;
  int selected;
  std::string edits;  // a: add "N", r: remove, u: up, d: down
  std::vector<std::string> rows_after;
  int current_after;
  int selected_after;
};

void PrintTo(const EditCase &c, std::ostream *out) {
  *out << c.name;
}

class EditTest : public testing::TestWithParam<EditCase> {};

// Plays the edits in order on one queue, each starting from the indexes the one before it left,
// and compares only the final state.
TEST_P(EditTest, KeepsTheCurrentRow) {
  const EditCase &c = GetParam();
  Queue queue{c.rows, c.current, c.selected};
  for (char edit : c.edits) {
    switch (edit) {
      case 'a':
        queue.add("N");
        break;
      case 'r':
        queue.remove();
        break;
      case 'u':
        queue.move(-1);
        break;
      case 'd':
        queue.move(+1);
        break;
    }
  }
  EXPECT_EQ(queue.rows, c.rows_after);
  EXPECT_EQ(queue.current, c.current_after);
  EXPECT_EQ(queue.selected, c.selected_after);
}

// In three_adds_into_empty_keep_order the first add makes row 0 both current and selected; the
// next two go to rows 1 and 2, so current stays 0 and the selection ends at 2. In
// move_row_below_current_up, C goes from 2 to 1 and pushes the current B to 2.
const EditCase edit_cases[] = {
    {"three_adds_into_empty_keep_order", {}, -1, -1, "aaa", {"N", "N", "N"}, 0, 2},
    {"add_before_current_moves_it", {"A", "B", "C", "D", "E"}, 2, 0, "a", {"A", "N", "B", "C", "D", "E"}, 3, 1},
    {"add_after_current_keeps_it", {"A", "B", "C"}, 0, 1, "a", {"A", "B", "N", "C"}, 0, 2},
    {"add_without_selection_appends", {"A", "B"}, 1, -1, "a", {"A", "B", "N"}, 1, 2},
    {"remove_current_middle_next_takes_over", {"A", "B", "C"}, 1, 1, "r", {"A", "C"}, 1, 1},
    {"remove_current_last_previous_takes_over", {"A", "B", "C"}, 2, 2, "r", {"A", "B"}, 1, 1},
    {"remove_before_current", {"A", "B", "C"}, 2, 0, "r", {"B", "C"}, 1, 0},
    {"remove_after_current", {"A", "B", "C"}, 0, 2, "r", {"A", "B"}, 0, 1},
    {"remove_only_row", {"A"}, 0, 0, "r", {}, -1, -1},
    {"move_current_up", {"A", "B", "C"}, 1, 1, "u", {"B", "A", "C"}, 0, 0},
    {"move_row_below_current_up", {"A", "B", "C"}, 1, 2, "u", {"A", "C", "B"}, 2, 1},
    {"move_current_down", {"A", "B", "C"}, 1, 1, "d", {"A", "C", "B"}, 2, 2},
    {"move_row_above_current_down", {"A", "B", "C"}, 1, 0, "d", {"B", "A", "C"}, 0, 1},
    {"move_first_up_changes_nothing", {"A", "B"}, -1, 0, "u", {"A", "B"}, -1, 0},
    {"move_last_down_changes_nothing", {"A", "B"}, 1, 1, "d", {"A", "B"}, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Edits, EditTest, testing::ValuesIn(edit_cases),
                         [](const testing::TestParamInfo<EditCase> &info) { return info.param.name; });

// Whatever the edits, the current row stays the row it was until that row itself is removed.
TEST(EditSequence, CurrentRowFollowsItsItem) {
  Queue queue;
  // Each add goes below the one before it, so the rows read A, B, C, D with D selected.
  for (const char *row : {"A", "B", "C", "D"}) {
    queue.add(row);
  }
  queue.current = 2;  // "C"
  // The first two moves carry D above C and then above B: current goes from 2 to 3 at the first
  // and stays there at the second. The next two bring D back down, and current is 2 again. The
  // third d finds D at the bottom and moves nothing.
  const std::string edits = "uuddduauddaurdu";
  for (char edit : edits) {
    if (edit == 'a') {
      queue.add("N");
    } else if (edit == 'u' || edit == 'd') {
      queue.move(edit == 'u' ? -1 : +1);
    } else if (queue.rows[queue.selected] != "C") {
      queue.remove();
    }
    // Checked after each edit, so a failure points at the first one that lost the row.
    ASSERT_EQ(queue.current_row(), "C") << "after " << edit;
  }
}

struct StepCase {
  int count, current, n, repeat;
  // The row to go to, or -1 when there is none.
  int expected;
};

TEST(Step, ByRepeatMode) {
  // Only repeat 2 wraps: from row 2 of 3 one step forward gives 0, and from row 0 one step back
  // gives 2. Repeat 1 ends at the edges just as 0 does.
  const StepCase cases[] = {
      {3, 2, 1, 0, -1},  {3, 2, 1, 1, -1},  {3, 2, 1, 2, 0},    // forward from the last row
      {3, 0, -1, 0, -1}, {3, 0, -1, 1, -1}, {3, 0, -1, 2, 2},   // back from the first row
      {3, 0, 1, 0, 1},   {3, 1, -1, 0, 0},  {0, -1, 1, 2, -1},  // inside; no rows
      {3, -1, 1, 0, 0},                                         // no current row: the first
  };
  for (const StepCase &c : cases) {
    EXPECT_EQ(playlist_plan_step(c.count, c.current, c.n, c.repeat), c.expected)
        << c.count << " rows, current " << c.current << ", step " << c.n << ", repeat " << c.repeat;
  }
}

// With no current row both answers are true, even when there are rows, as in 3/-1. A single
// current row is start and end at once.
TEST(Ends, WithoutShuffle) {
  struct {
    int count, current;
    bool at_start, at_end;
  } cases[] = {{0, -1, true, true},  {1, 0, true, true},  {3, 0, true, false},
               {3, 1, false, false}, {3, 2, false, true}, {3, -1, true, true}};
  for (const auto &c : cases) {
    EXPECT_EQ(playlist_plan_is_at_start(c.count, c.current), c.at_start) << c.count << "/" << c.current;
    EXPECT_EQ(playlist_plan_is_at_end(c.count, c.current), c.at_end) << c.count << "/" << c.current;
  }
}

}  // namespace
