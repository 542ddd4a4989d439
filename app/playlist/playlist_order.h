// The shuffle order of the play queue: row indices in play order with a cursor on the element of
// the current item. Plain arithmetic over GLib's random generator, seedable for tests; the play
// queue keeps one instance on the main thread.
#pragma once

#include <glib.h>

#include <vector>

class ShuffleOrder {
 public:
  ShuffleOrder();
  ~ShuffleOrder();
  ShuffleOrder(const ShuffleOrder &) = delete;
  ShuffleOrder &operator=(const ShuffleOrder &) = delete;

  // Makes the draws repeatable.
  void seed(guint32 seed);

  // A new order of `rows` indices that starts with `current` (0 when -1); the cursor on it.
  void build(int current, int rows);
  void clear();
  bool empty() const { return order_.empty(); }
  const std::vector<int> &elements() const { return order_; }

  // Row `e` was inserted; `current` is the current index after the insert (0 when -1). The new
  // row is placed at a random position after the current item's element.
  void insert(int e, int current);
  // The order that inserting rows 1 to rows - 1 one by one with row 0 current gives, from the
  // same draws, in O(rows log rows) instead of O(rows²); replaces the order, no cursor.
  void fill(int rows);
  // Row `k` was removed (nothing for k < 0).
  void remove(int k);
  // Rows `a` and `b` exchanged places: their elements exchange values, so each keeps naming the
  // row it named and the cursor stays on the current item.
  void swap_rows(int a, int b);

  // The value at the cursor (the cursor goes to the first element when it has none); -1 when empty.
  int current();
  // Moves the cursor n elements on (back for n < 0); past an end, `wrap` continues at the other
  // end, else -1 is returned and the cursor stays. Returns the value at the new cursor.
  int step(int n, bool wrap);
  // The cursor to the first / last element; its value, -1 when empty.
  int first();
  int last();
  // Builds the order when there is none (for `rows` rows), then puts the cursor on the element
  // holding `row`, or on the first element.
  void sync(int row, int rows);
  // The value after the cursor (after the first element when there is no cursor); -1 when none.
  int peek_next() const;
  bool has_next() const;
  bool has_previous() const;
  // Whether a cursor is set; forget_cursor leaves none.
  bool has_cursor() const { return cursor_ >= 0; }
  void forget_cursor() { cursor_ = -1; }

 private:
  int draw(int low, int high);  // uniform in [low, high)

  GRand *rand_;
  std::vector<int> order_;
  int cursor_ = -1;  // position in order_, -1 none
};
