// The shuffle order with a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/playlist/playlist_order.h"

namespace {

bool is_permutation_of_rows(const std::vector<int> &order, int rows) {
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(rows);
  std::iota(expected.begin(), expected.end(), 0);
  return sorted == expected;
}

TEST(ShuffleOrder, BuildStartsWithTheCurrentRow) {
  ShuffleOrder order;
  order.seed(7);
  order.build(3, 6);
  EXPECT_EQ(order.elements().front(), 3);
  EXPECT_TRUE(is_permutation_of_rows(order.elements(), 6));
  EXPECT_EQ(order.current(), 3);
  order.build(-1, 1);
  EXPECT_EQ(order.elements(), std::vector<int>{0});
  order.build(9, 3);  // a current index past the rows starts at the first row
  EXPECT_EQ(order.elements().front(), 0);
  EXPECT_TRUE(is_permutation_of_rows(order.elements(), 3));
  order.build(0, 0);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(order.current(), -1);
}

// A restored queue's order at once equals the one its rows added one by one make, and the
// generator is left where the inserts leave it.
TEST(ShuffleOrder, FillEqualsInsertingOneByOne) {
  for (int rows : {0, 1, 2, 3, 4, 17, 1000}) {
    for (guint32 seed : {1u, 99u}) {
      ShuffleOrder filled;
      ShuffleOrder inserted;
      filled.seed(seed);
      inserted.seed(seed);
      filled.fill(rows);
      for (int n = 0; n < rows; n++) {
        inserted.insert(n, 0);
      }
      EXPECT_EQ(filled.elements(), inserted.elements()) << rows << " rows, seed " << seed;
      EXPECT_FALSE(filled.has_cursor());
      filled.build(0, 5);
      inserted.build(0, 5);
      EXPECT_EQ(filled.elements(), inserted.elements()) << "the next draws, " << rows << " rows";
    }
  }
}

TEST(ShuffleOrder, TwoRowsNeedNoDraw) {
  ShuffleOrder two;
  ShuffleOrder untouched;
  two.seed(42);
  untouched.seed(42);
  two.build(1, 2);
  EXPECT_EQ(two.elements(), (std::vector<int>{1, 0}));
  // The generator was not used: both give the same order for the next build.
  two.build(0, 8);
  untouched.build(0, 8);
  EXPECT_EQ(two.elements(), untouched.elements());
}

TEST(ShuffleOrder, StepsAndWraps) {
  ShuffleOrder order;
  order.seed(1);
  order.build(0, 4);
  std::vector<int> walk = {order.current()};
  for (int i = 0; i < 3; i++) {
    walk.push_back(order.step(1, false));
  }
  EXPECT_EQ(walk, order.elements());
  EXPECT_FALSE(order.has_next());
  EXPECT_EQ(order.step(1, false), -1);
  EXPECT_EQ(order.current(), walk.back()) << "the cursor stays at the end";
  EXPECT_EQ(order.peek_next(), -1);
  EXPECT_EQ(order.step(1, true), walk.front());
  EXPECT_FALSE(order.has_previous());
  EXPECT_EQ(order.step(-1, true), walk.back());
  EXPECT_EQ(order.first(), walk.front());
  EXPECT_EQ(order.peek_next(), walk[1]);
  EXPECT_EQ(order.last(), walk.back());
  order.sync(walk[2], 4);
  EXPECT_EQ(order.current(), walk[2]);
  order.sync(99, 4);
  EXPECT_EQ(order.current(), walk.front()) << "a row not in the order puts the cursor first";
}

TEST(ShuffleOrder, InsertGoesAfterTheCurrentItem) {
  for (guint32 seed = 0; seed < 50; seed++) {
    ShuffleOrder order;
    order.seed(seed);
    order.build(2, 5);
    order.step(2, false);
    int current_row = order.current();
    // Row 1 is inserted: rows from 1 on move down by one, the current one with them.
    int current_after = current_row >= 1 ? current_row + 1 : current_row;
    order.insert(1, current_after);
    const std::vector<int> &elements = order.elements();
    auto current_at = std::find(elements.begin(), elements.end(), current_after);
    auto new_at = std::find(elements.begin(), elements.end(), 1);
    ASSERT_TRUE(is_permutation_of_rows(elements, 6));
    EXPECT_GT(new_at, current_at) << "seed " << seed;
    EXPECT_EQ(order.current(), current_after) << "seed " << seed;
  }
}

TEST(ShuffleOrder, RemovingTheCurrentItemMovesTheCursorBack) {
  ShuffleOrder order;
  order.seed(3);
  order.build(0, 4);
  order.step(2, false);
  std::vector<int> before = order.elements();
  int removed = order.current();
  order.remove(removed);
  int expected = before[1] > removed ? before[1] - 1 : before[1];
  EXPECT_EQ(order.current(), expected);
  // The first element: the cursor goes to the next one; the only one: no cursor.
  order.build(0, 2);
  order.remove(0);
  EXPECT_EQ(order.elements(), std::vector<int>{0});
  EXPECT_EQ(order.current(), 0);
  order.remove(0);
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(order.has_cursor());
}

// Rows named by letters; whatever is inserted, removed or moved, the order names every row once
// and the cursor keeps naming the same row.
TEST(ShuffleOrder, EditsKeepEveryRowOnceAndTheCursorOnItsRow) {
  for (guint32 seed = 0; seed < 20; seed++) {
    ShuffleOrder order;
    order.seed(seed);
    GRand *edits = g_rand_new_with_seed(seed + 1000);
    std::vector<std::string> rows = {"a", "b", "c", "d", "e"};
    int next_name = 0;
    order.build(2, 5);
    std::string current = rows[order.current()];
    for (int step = 0; step < 200; step++) {
      int n = static_cast<int>(rows.size());
      int what = g_rand_int_range(edits, 0, 4);
      if (what == 0 || n < 3) {
        int e = g_rand_int_range(edits, 0, n + 1);
        rows.insert(rows.begin() + e, "r" + std::to_string(next_name++));
        int current_index = static_cast<int>(std::find(rows.begin(), rows.end(), current) - rows.begin());
        order.insert(e, current_index);
      } else if (what == 1) {
        int k = g_rand_int_range(edits, 0, n);
        if (rows[k] == current) {
          continue;
        }
        rows.erase(rows.begin() + k);
        order.remove(k);
      } else if (what == 2) {
        int a = g_rand_int_range(edits, 0, n - 1);
        std::swap(rows[a], rows[a + 1]);
        order.swap_rows(a, a + 1);
      } else {
        current = rows[order.step(1, true)];
      }
      ASSERT_TRUE(is_permutation_of_rows(order.elements(), static_cast<int>(rows.size()))) << "seed " << seed;
      ASSERT_EQ(rows[order.current()], current) << "seed " << seed << " step " << step;
    }
    g_rand_free(edits);
  }
}

}  // namespace
