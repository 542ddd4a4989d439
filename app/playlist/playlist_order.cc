#include "app/playlist/playlist_order.h"

#include <algorithm>

ShuffleOrder::ShuffleOrder() : rand_(g_rand_new()) {}

ShuffleOrder::~ShuffleOrder() {
  g_rand_free(rand_);
}

void ShuffleOrder::seed(guint32 seed) {
  g_rand_set_seed(rand_, seed);
}

int ShuffleOrder::draw(int low, int high) {
  return g_rand_int_range(rand_, low, high);
}

void ShuffleOrder::build(int current, int rows) {
  int cur = current < 0 || current >= rows ? 0 : current;
  clear();
  if (rows <= 0) {
    return;
  }
  if (rows == 2) {
    // Two rows need no draw.
    order_ = {cur, 1 - cur};
  } else {
    std::vector<int> pool(rows);
    for (int i = 0; i < rows; i++) {
      pool[i] = i;
    }
    std::vector<int> reversed;
    while (!pool.empty()) {
      int r = draw(0, static_cast<int>(pool.size()));
      int index = pool[r];
      pool.erase(pool.begin() + r);
      if (index != cur) {
        reversed.push_back(index);
      }
    }
    // Each draw went to the front: the order is the draws backwards, behind cur.
    order_.push_back(cur);
    order_.insert(order_.end(), reversed.rbegin(), reversed.rend());
  }
  cursor_ = 0;
}

void ShuffleOrder::clear() {
  order_.clear();
  cursor_ = -1;
}

void ShuffleOrder::insert(int e, int current) {
  int cur = current < 0 ? 0 : current;
  if (order_.empty()) {
    order_ = {e};
    return;
  }
  int len = static_cast<int>(order_.size());
  for (int &value : order_) {
    if (value >= e) {
      value++;
    }
  }
  // `cur` is already the current row's index after the insert: it is matched against the
  // renumbered elements, so the new row lands after the current item's element.
  auto found = std::find(order_.begin(), order_.end(), cur);
  int pos = found == order_.end() ? 0 : static_cast<int>(found - order_.begin());
  int r = draw(pos + 1, len + 2);
  if (r >= len) {
    order_.push_back(e);
  } else {
    order_.insert(order_.begin() + r, e);
    if (cursor_ >= r) {
      cursor_++;
    }
  }
}

void ShuffleOrder::fill(int rows) {
  clear();
  if (rows <= 0) {
    return;
  }
  // Row n went to place `place[n]` of the n rows before it (row 0 stays first, so every draw is
  // the one insert makes). Placed from the last row back, each row takes the place[n]-th place
  // still free: the rows inserted after it were placed already. A Fenwick tree counts free places.
  std::vector<int> place(rows, 0);
  for (int n = 1; n < rows; n++) {
    int r = draw(1, n + 2);
    place[n] = r >= n ? n : r;
  }
  std::vector<int> free_count(rows + 1);
  for (int i = 1; i <= rows; i++) {
    free_count[i] = i & -i;
  }
  int top = 1;
  while (top * 2 <= rows) {
    top *= 2;
  }
  order_.assign(rows, 0);
  for (int n = rows - 1; n >= 0; n--) {
    // The (place[n] + 1)-th free place, 1-based in the tree.
    int slot = 0;
    int left = place[n] + 1;
    for (int step = top; step > 0; step /= 2) {
      if (slot + step <= rows && free_count[slot + step] < left) {
        slot += step;
        left -= free_count[slot];
      }
    }
    order_[slot] = n;
    for (int i = slot + 1; i <= rows; i += i & -i) {
      free_count[i]--;
    }
  }
}

void ShuffleOrder::remove(int k) {
  if (k < 0) {
    return;
  }
  if (order_.empty()) {
    cursor_ = -1;
    return;
  }
  auto found = std::find(order_.begin(), order_.end(), k);
  int at = found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
  if (cursor_ >= 0 && order_[cursor_] == k) {
    // The cursor leaves the removed element: to the one before it, else the one after it.
    if (cursor_ > 0) {
      cursor_--;
    } else if (order_.size() > 1) {
      cursor_ = 1;
    } else {
      cursor_ = -1;
    }
  }
  if (at >= 0) {
    order_.erase(order_.begin() + at);
    if (cursor_ > at) {
      cursor_--;
    }
  }
  for (int &value : order_) {
    if (value >= k) {
      value--;
    }
  }
  if (order_.empty()) {
    cursor_ = -1;
  }
}

void ShuffleOrder::swap_rows(int a, int b) {
  for (int &value : order_) {
    if (value == a) {
      value = b;
    } else if (value == b) {
      value = a;
    }
  }
}

int ShuffleOrder::current() {
  if (order_.empty()) {
    return -1;
  }
  if (cursor_ < 0) {
    cursor_ = 0;
  }
  return order_[cursor_];
}

int ShuffleOrder::step(int n, bool wrap) {
  if (order_.empty()) {
    return -1;
  }
  int len = static_cast<int>(order_.size());
  int p = cursor_ < 0 ? 0 : cursor_;
  for (int i = 0; i < n; i++) {
    if (++p >= len) {
      if (!wrap) {
        return -1;
      }
      p = 0;
    }
  }
  for (int i = 0; i > n; i--) {
    if (--p < 0) {
      if (!wrap) {
        return -1;
      }
      p = len - 1;
    }
  }
  cursor_ = p;
  return current();
}

int ShuffleOrder::first() {
  if (order_.empty()) {
    return -1;
  }
  cursor_ = 0;
  return order_[0];
}

int ShuffleOrder::last() {
  if (order_.empty()) {
    return -1;
  }
  cursor_ = static_cast<int>(order_.size()) - 1;
  return order_[cursor_];
}

void ShuffleOrder::sync(int row, int rows) {
  if (order_.empty()) {
    build(row, rows);
  }
  auto found = std::find(order_.begin(), order_.end(), row);
  cursor_ = order_.empty() ? -1 : found == order_.end() ? 0 : static_cast<int>(found - order_.begin());
}

int ShuffleOrder::peek_next() const {
  int p = cursor_ < 0 ? 0 : cursor_;
  return p + 1 < static_cast<int>(order_.size()) ? order_[p + 1] : -1;
}

bool ShuffleOrder::has_next() const {
  return cursor_ >= 0 && cursor_ + 1 < static_cast<int>(order_.size());
}

bool ShuffleOrder::has_previous() const {
  return cursor_ > 0;
}
