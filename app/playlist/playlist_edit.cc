#include "app/playlist/playlist_edit.h"

PlaylistAdd playlist_plan_add(int count, int current, int selected) {
  int row = selected >= 0 && selected < count ? selected + 1 : count;
  if (current >= row) {
    current++;
  } else if (current < 0) {
    current = 0;
  }
  return {row, current};
}

PlaylistRemove playlist_plan_remove(int count, int current, int k) {
  PlaylistRemove result{current, k, k == current};
  // The current row keeps its item when rows before it go; when the current row itself goes,
  // the row after it takes its place, or the one before when it was the last.
  if (current > k || current + 1 >= count) {
    result.current = current - 1;
  }
  if (k == count - 1) {
    result.select = k - 1;
  }
  return result;
}

PlaylistMove playlist_plan_move(int count, int current, int b, int direction) {
  int to = b + (direction < 0 ? -1 : 1);
  if (b < 0 || b >= count || to < 0 || to >= count) {
    return {b, b, current};
  }
  if (to == current) {
    current = b;
  } else if (b == current) {
    current = to;
  }
  return {b, to, current};
}

int playlist_plan_step(int count, int current, int n, int repeat) {
  if (count <= 0) {
    return -1;
  }
  int i = current + n;
  if (i >= 0 && i < count) {
    return i;
  }
  if (repeat != 2) {
    return -1;
  }
  return i < 0 ? count - 1 : 0;
}

bool playlist_plan_is_at_end(int count, int current) {
  return !(count > 0 && current != -1 && current < count - 1);
}

bool playlist_plan_is_at_start(int count, int current) {
  return !(count > 0 && current > 0);
}
