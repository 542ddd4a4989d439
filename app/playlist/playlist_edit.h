// The play queue's index bookkeeping as plain functions of the row count, the current index and
// the selected row: where a row goes, which row becomes current or selected. The GTK layer
// (playlist.cc) applies the results to the store, the view and the shuffle order.
#pragma once

// Adding a row: it goes after the selected row (`selected` -1: none, append).
struct PlaylistAdd {
  int row;      // index of the new row
  int current;  // current index afterwards
};
PlaylistAdd playlist_plan_add(int count, int current, int selected);

// Removing row k.
struct PlaylistRemove {
  int current;           // current index afterwards
  int select;            // row to select afterwards, -1 when the queue is empty
  bool removed_current;  // k was the current row
};
PlaylistRemove playlist_plan_remove(int count, int current, int k);

// Moving row b one place up (direction -1) or down (+1); `to` equals `from` when the row is
// already at that end, and then nothing changes.
struct PlaylistMove {
  int from;
  int to;
  int current;  // current index afterwards
};
PlaylistMove playlist_plan_move(int count, int current, int b, int direction);

// Stepping n rows without shuffle (repeat: 0 off, 1 one, 2 all): the new current index, or -1
// when the step leaves the queue and the current index stays.
int playlist_plan_step(int count, int current, int n, int repeat);

// The ends without shuffle.
bool playlist_plan_is_at_end(int count, int current);
bool playlist_plan_is_at_start(int count, int current);
