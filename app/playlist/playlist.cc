// The play queue's rows and its current item: adding, removing, moving, stepping and playing.
#include "app/playlist/playlist.h"

#include <mutex>

#include "app/core/app_record.h"
#include "app/core/item_kind.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist_edit.h"
#include "app/playlist/playlist_state.h"
#include "app/renderer/renderer.h"
#include "ui/interface.h"
#include "ui/nowplaying.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"

namespace {

// The play-queue mutex guards the current index and the row count; any thread.
std::mutex index_mutex;
// -1 means that no row is current.
int current_index = -1;
// Kept beside the store so that other threads can ask for the count without touching GTK; code
// that adds or removes rows must update it too.
int row_count = 0;

// Main thread (or the GDK lock).
ShuffleOrder shuffle_order;
gboolean shuffle = FALSE;
int repeat = PLAYLIST_REPEAT_OFF;

// The copies of one row's texts.
gboolean row_texts(AppWidgets *widgets, int index, char **title, char **server, char **id) {
  GtkTreeIter iter;
  // The count is checked first, so an index of -1 or one past the last row ends here and the three
  // outputs stay untouched.
  if (index < 0 || index >= playlist_get_count() || !playlist_nth_row(widgets, index, &iter)) {
    return FALSE;
  }
  char *row_title = nullptr;
  char *row_server = nullptr;
  char *row_id = nullptr;
  // The model hands out newly allocated strings, which the caller must release with g_free.
  gtk_tree_model_get(playlist_model(widgets), &iter, PLAYLIST_COL_TITLE, &row_title, PLAYLIST_COL_SERVER, &row_server,
                     PLAYLIST_COL_ID, &row_id, -1);
  *title = row_title;
  *server = row_server;
  *id = row_id;
  return TRUE;
}

// With no current row, the first one (by the shuffle order in shuffle mode) becomes current.
void ensure_current(AppWidgets *widgets) {
  if (playlist_get_current_index() == -1) {
    playlist_step(widgets, 1);
  }
}

void select_row(AppWidgets *widgets, int index) {
  GtkTreeIter iter;
  GtkTreeSelection *selection = playlist_selection(widgets);
  if (selection != nullptr && playlist_nth_row(widgets, index, &iter)) {
    gtk_tree_selection_select_iter(selection, &iter);
    playlist_scroll_to(widgets, nullptr, &iter);
  }
}

// Kinds that this renderer plays when asked (audio, video, service items).
bool plays(int kind) {
  return kind == ITEM_KIND_AUDIO || kind == ITEM_KIND_VIDEO || stunelark_kind_is_service_item(kind);
}

}  // namespace

ShuffleOrder &playlist_shuffle_order() {
  return shuffle_order;
}

// Changes the flag only. The shuffle order is not rebuilt here, so it must match the rows before
// the next step relies on it.
void playlist_store_shuffle(gboolean on) {
  shuffle = on ? TRUE : FALSE;
}

void playlist_store_repeat(int mode) {
  repeat = mode;
}

void playlist_shuffle_seed(guint32 seed) {
  shuffle_order.seed(seed);
}

int playlist_get_count() {
  std::lock_guard lock(index_mutex);
  return row_count;
}

// Index and count are locked separately: two calls in a row are not one consistent snapshot if
// another thread changes them in between.
int playlist_get_current_index() {
  std::lock_guard lock(index_mutex);
  return current_index;
}

// Stores the index unchecked; readers such as row_texts compare it with the count before they use
// it.
void playlist_set_current_index(int index) {
  std::lock_guard lock(index_mutex);
  current_index = index;
}

void playlist_set_count(int count) {
  std::lock_guard lock(index_mutex);
  row_count = count;
}

void playlist_decrement_count() {
  std::lock_guard lock(index_mutex);
  row_count--;
}

gboolean playlist_get_shuffle() {
  return shuffle;
}

int playlist_get_repeat() {
  return repeat;
}

// The plan picks the row from the count, the current index and the selection, and the new row
// becomes the selected one. In a queue that already has rows, start only scrolls to the new row;
// media and playback are requested only for the first row of an empty queue.
gboolean playlist_add_item(AppWidgets *widgets, const char *title, const char *server, const char *id, int kind,
                           gboolean start) {
  if (widgets == nullptr || widgets->playlist_store == nullptr || title == nullptr || id == nullptr) {
    return FALSE;
  }
  int before = playlist_get_count();
  stunelark_reset_play_counter();
  int current = playlist_get_current_index();
  PlaylistAdd add = playlist_plan_add(before, current, playlist_selected_index(widgets));
  GtkTreeIter iter;
  gtk_tree_store_insert(widgets->playlist_store, &iter, nullptr, add.row);
  gtk_tree_store_set(widgets->playlist_store, &iter, PLAYLIST_COL_TITLE, title, PLAYLIST_COL_KIND, kind,
                     PLAYLIST_COL_ID, id, PLAYLIST_COL_SERVER, server, -1);
  playlist_set_count(before + 1);
  if (GtkTreeSelection *selection = playlist_selection(widgets)) {
    gtk_tree_selection_select_iter(selection, &iter);
  }
  // The plan may return a different current index, because a row inserted ahead of the current one
  // shifts it.
  if (add.current != current) {
    playlist_set_current_index(add.current);
    playlist_queue_redraw(widgets);
  }
  if (shuffle) {
    shuffle_order.insert(add.row, add.current);
  }
  if (start) {
    playlist_scroll_to(widgets, nullptr, &iter);
  }
  if (before == 0) {
    if (start) {
      playlist_set_current_index(0);
      playlist_queue_redraw(widgets);
      // The media request precedes the play request below, so that the renderer is given the new
      // item before it is told to play.
      renderer_request_set_media(widgets);
    }
    shuffle_order.first();
    // Narrower than plays(): a video added with start is set as the media but not started.
    if (start && (kind == ITEM_KIND_AUDIO || stunelark_kind_is_service_item(kind))) {
      renderer_set_ended(FALSE);
      renderer_request_play(widgets);
    }
    playlist_update_buttons(widgets);
  }
  return TRUE;
}

// Fills an empty queue only; with rows present it does nothing. Row 0 becomes current, but the
// renderer is asked neither to load nor to play it.
void playlist_fill(AppWidgets *widgets, const std::vector<PlaylistRow> &rows, const char *server) {
  if (widgets == nullptr || widgets->playlist_store == nullptr || rows.empty() || playlist_get_count() > 0) {
    return;
  }
  stunelark_reset_play_counter();
  // Off the view, and the last row first at the front: each insert then finds its place and its
  // path at once, where appending walks the rows before it.
  GtkTreeView *view = widgets->playlist_view != nullptr ? GTK_TREE_VIEW(widgets->playlist_view) : nullptr;
  if (view != nullptr) {
    gtk_tree_view_set_model(view, nullptr);
  }
  GtkTreeIter iter;
  GtkTreeIter last;  // the store's iters persist
  // Rows A, B, C go in as C, B, A, each at position 0, and so end up in the order A, B, C.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    gtk_tree_store_insert_with_values(widgets->playlist_store, &iter, nullptr, 0, PLAYLIST_COL_TITLE,
                                      row->title.c_str(), PLAYLIST_COL_KIND, row->kind, PLAYLIST_COL_ID,
                                      row->id.c_str(), PLAYLIST_COL_SERVER, server, -1);
    // The first pass of the reversed loop inserts the final row; its iter is kept for the
    // selection below.
    if (row == rows.rbegin()) {
      last = iter;
    }
  }
  if (view != nullptr) {
    // The model must be back on the view before the selection below, which works on the view's
    // model.
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(widgets->playlist_store));
  }
  int count = static_cast<int>(rows.size());
  playlist_set_count(count);
  playlist_set_current_index(0);
  if (shuffle) {
    shuffle_order.fill(count);
  }
  shuffle_order.first();
  // Each add selected its row: the last one stays selected.
  if (GtkTreeSelection *selection = playlist_selection(widgets)) {
    gtk_tree_selection_select_iter(selection, &last);
  }
  playlist_queue_redraw(widgets);
  playlist_update_buttons(widgets);
}

gboolean playlist_remove_selected(AppWidgets *widgets) {
  int k = playlist_selected_index(widgets);
  GtkTreeIter iter;
  if (k < 0 || !playlist_nth_row(widgets, k, &iter)) {
    return FALSE;
  }
  int before = playlist_get_count();
  // Planned while the row still exists: the count, the current index and k all use the numbering
  // before the removal.
  PlaylistRemove remove = playlist_plan_remove(before, playlist_get_current_index(), k);
  playlist_set_current_index(remove.current);
  gtk_tree_store_remove(widgets->playlist_store, &iter);
  playlist_decrement_count();
  // This index is applied after the removal, so it counts the rows that are left.
  if (remove.select >= 0) {
    select_row(widgets, remove.select);
  }
  if (shuffle) {
    // The current row's successor in the shuffle order takes its place (its predecessor when it
    // was the last), so that neither the store's order nor a replay breaks the shuffle.
    int next = remove.removed_current ? shuffle_order.peek_next() : -1;
    // The successor was read before this call, because removing the row also takes its entry out
    // of the order.
    shuffle_order.remove(k);
    if (remove.removed_current && !shuffle_order.empty()) {
      if (next >= 0) {
        // The successor was numbered before the removal, and rows behind k have moved up by one:
        // with k = 2, a successor of 5 becomes 4, while 1 stays 1.
        shuffle_order.sync(next > k ? next - 1 : next, playlist_get_count());
      }
      // In shuffle mode this replaces the current index that the plan chose by row order.
      playlist_set_current_index(shuffle_order.current());
    }
  }
  // The queue is now empty: the renderer is stopped and loses its media, and the view is told that
  // there is none.
  if (playlist_get_count() <= 0) {
    renderer_request_clear_view(widgets);
    renderer_request_stop(widgets);
    renderer_set_media(nullptr);
    nowplaying_post_media_changed(widgets, nullptr);
    interface_go_back(widgets);
    if (widgets->current_view == INTERFACE_VIEW_PLAYING && widgets->album_button != nullptr) {
      gtk_widget_set_sensitive(widgets->album_button, FALSE);
      plovan_button_set_image_file(PLOVAN_BUTTON(widgets->album_button), skin_path("plv_album_ins_button.png").c_str());
    }
    playlist_set_count(0);
  } else if (remove.removed_current) {
    // Other rows remain and the playing one went: its replacement is loaded, and it is started
    // unless playback had already ended.
    renderer_request_set_media(widgets);
    if (!renderer_get_ended()) {
      renderer_request_play(widgets);
    }
  }
  playlist_queue_redraw(widgets);
  if (before > 0 && playlist_get_count() == 0) {
    playlist_update_buttons(widgets);
  }
  return TRUE;
}

void playlist_remove_clicked(GtkWidget *, AppWidgets *widgets) {
  // The count of tracks played in a row restarts here, for the user's click;
  // playlist_remove_selected does not reset it itself.
  stunelark_reset_play_counter();
  playlist_remove_selected(widgets);
}

namespace {

// Swaps the selected row with the one that the plan names for the direction. FALSE means only that
// no row is selected; a row that cannot move any further still gives TRUE.
gboolean move_selected(AppWidgets *widgets, int direction) {
  int b = playlist_selected_index(widgets);
  if (b < 0) {
    return FALSE;
  }
  stunelark_reset_play_counter();
  PlaylistMove move = playlist_plan_move(playlist_get_count(), playlist_get_current_index(), b, direction);
  GtkTreeIter from;
  GtkTreeIter to;
  if (move.to == move.from || !playlist_nth_row(widgets, move.from, &from) ||
      !playlist_nth_row(widgets, move.to, &to)) {
    return TRUE;
  }
  // The current index comes from the plan, so that it stays with its item when that item is one of
  // the two swapped.
  playlist_set_current_index(move.current);
  gtk_tree_store_swap(widgets->playlist_store, &from, &to);
  // Row indices in the shuffle order follow the rows.
  shuffle_order.swap_rows(move.from, move.to);
  // Store iters persist, so after the swap this one still names the moved row, now at its new
  // place.
  playlist_scroll_to(widgets, nullptr, &from);
  playlist_queue_redraw(widgets);
  return TRUE;
}

}  // namespace

gboolean playlist_move_up(AppWidgets *widgets) {
  return move_selected(widgets, -1);
}

gboolean playlist_move_down(AppWidgets *widgets) {
  return move_selected(widgets, +1);
}

void playlist_up_clicked(GtkWidget *, AppWidgets *widgets) {
  playlist_move_up(widgets);
}

void playlist_down_clicked(GtkWidget *, AppWidgets *widgets) {
  playlist_move_down(widgets);
}

namespace {

gboolean clear_once(gpointer data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  if (widgets == nullptr || widgets->playlist_store == nullptr) {
    return FALSE;
  }
  renderer_request_stop(widgets);
  // GLib runs timeout callbacks without the GDK lock, so it is taken here for the work on the
  // widgets.
  gdk_threads_enter();
  GtkTreeView *view = widgets->playlist_view != nullptr ? GTK_TREE_VIEW(widgets->playlist_view) : nullptr;
  if (view != nullptr) {
    // While detached, the view does not have to handle a signal for each row removed.
    gtk_tree_view_set_model(view, nullptr);
  }
  gtk_tree_store_clear(widgets->playlist_store);
  if (view != nullptr) {
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(widgets->playlist_store));
  }
  playlist_set_current_index(-1);
  shuffle_order.clear();
  playlist_set_count(0);
  renderer_set_media(nullptr);
  nowplaying_post_media_changed(widgets, nullptr);
  playlist_queue_redraw(widgets);
  interface_go_back(widgets);
  playlist_update_buttons(widgets);
  gdk_threads_leave();
  // FALSE removes the timeout source, so the clearing runs once.
  return FALSE;
}

}  // namespace

gboolean playlist_clear_later(AppWidgets *widgets) {
  // The clearing runs from the main loop, after the caller has returned; TRUE means only that it
  // is queued. The widgets must still exist by then.
  g_timeout_add_full(G_PRIORITY_HIGH_IDLE, 0, clear_once, widgets, nullptr);
  return TRUE;
}

// Moves the current item by n and returns its index, or -1 when there is no row to go to. In a
// queue with rows, -1 leaves the current index as it was, so a step past the end does not lose the
// place.
int playlist_step(AppWidgets *widgets, int n) {
  int count = playlist_get_count();
  int index;
  if (count <= 0) {
    playlist_set_current_index(-1);
    shuffle_order.forget_cursor();
    index = -1;
  } else if (shuffle) {
    // The order is told to wrap only for repeat-all; the plan for row order gets the repeat mode
    // itself.
    index = shuffle_order.step(n, repeat == PLAYLIST_REPEAT_ALL);
    if (index >= 0) {
      playlist_set_current_index(index);
    }
  } else {
    index = playlist_plan_step(count, playlist_get_current_index(), n, repeat);
    if (index >= 0) {
      playlist_set_current_index(index);
    }
  }
  playlist_queue_redraw(widgets);
  return index;
}

namespace {

// With 4 rows and no shuffle, last gives 3 and first gives 0; in shuffle mode the ends are those
// of the shuffle order. Unlike a step, an empty queue and a failed lookup both store their -1 as
// the current index.
int go_to_end(AppWidgets *widgets, bool last) {
  int count = playlist_get_count();
  int index = -1;
  if (count > 0) {
    index = shuffle ? (last ? shuffle_order.last() : shuffle_order.first()) : (last ? count - 1 : 0);
  }
  playlist_set_current_index(index);
  playlist_queue_redraw(widgets);
  return index;
}

}  // namespace

int playlist_go_first(AppWidgets *widgets) {
  return go_to_end(widgets, false);
}

int playlist_go_last(AppWidgets *widgets) {
  return go_to_end(widgets, true);
}

// The repeat mode is not considered: the last item counts as the end even when a step would wrap.
gboolean playlist_is_at_end(AppWidgets *) {
  if (shuffle) {
    return !shuffle_order.has_next();
  }
  return playlist_plan_is_at_end(playlist_get_count(), playlist_get_current_index());
}

gboolean playlist_is_at_start(AppWidgets *) {
  if (shuffle) {
    return !shuffle_order.has_previous();
  }
  return playlist_plan_is_at_start(playlist_get_count(), playlist_get_current_index());
}

// Not a pure read: without a current row, ensure_current steps to one, which changes the index and
// queues a redraw.
gboolean playlist_get_current_item(AppWidgets *widgets, char **title, char **server, char **id) {
  if (widgets == nullptr) {
    return FALSE;
  }
  ensure_current(widgets);
  return row_texts(widgets, playlist_get_current_index(), title, server, id);
}

gboolean playlist_get_next_item(AppWidgets *widgets, char **title, char **server, char **id) {
  if (widgets == nullptr) {
    return FALSE;
  }
  ensure_current(widgets);
  int current = playlist_get_current_index();
  if (current == -1) {
    return FALSE;
  }
  // Looks ahead without moving and without wrapping. With 4 rows and current 3, next is 4, which
  // row_texts refuses; it refuses a -1 from the shuffle order in the same way.
  int next = shuffle ? shuffle_order.peek_next() : current + 1;
  return row_texts(widgets, next, title, server, id);
}

int playlist_get_current_kind(AppWidgets *widgets) {
  if (widgets == nullptr) {
    return ITEM_KIND_NONE;
  }
  ensure_current(widgets);
  GtkTreeIter iter;
  int index = playlist_get_current_index();
  if (index < 0 || index >= playlist_get_count() || !playlist_nth_row(widgets, index, &iter)) {
    return ITEM_KIND_NONE;
  }
  int kind = ITEM_KIND_NONE;
  gtk_tree_model_get(playlist_model(widgets), &iter, PLAYLIST_COL_KIND, &kind, -1);
  return kind;
}

// Changes only the queue's own state; callers must request the media themselves for the renderer
// to follow.
gboolean playlist_make_selected_current(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->playlist_store == nullptr) {
    return FALSE;
  }
  int index = playlist_selected_index(widgets);
  if (index < 0) {
    return FALSE;
  }
  playlist_set_current_index(index);
  // The shuffle order moves to the same row, so that the next shuffled step continues from it.
  shuffle_order.sync(index, playlist_get_count());
  return TRUE;
}

void playlist_row_activated(AppWidgets *widgets) {
  // The result is ignored: with nothing selected, the item that is already current is loaded and
  // played.
  playlist_make_selected_current(widgets);
  renderer_request_set_media(widgets);
  // Items of other kinds are loaded but not started.
  if (plays(playlist_get_current_kind(widgets))) {
    renderer_set_ended(FALSE);
    renderer_request_play(widgets);
  }
}

gboolean playlist_button_release(GtkWidget *view, GdkEventButton *event, AppWidgets *widgets) {
  int selected = playlist_selected_index(widgets);
  GtkTreePath *path = nullptr;
  if (selected >= 0 && event != nullptr &&
      gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), static_cast<gint>(event->x), static_cast<gint>(event->y),
                                    &path, nullptr, nullptr, nullptr)) {
    // Activates only when the release lands on the selected top-level row, so letting go over
    // another row does nothing.
    if (gtk_tree_path_get_depth(path) == 1 && gtk_tree_path_get_indices(path)[0] == selected) {
      playlist_row_activated(widgets);
    }
    gtk_tree_path_free(path);
  }
  // FALSE lets the other handlers of the event run as well.
  return FALSE;
}

void playlist_play_selected(AppWidgets *widgets) {
  int selected = playlist_selected_index(widgets);
  if (playlist_get_count() <= 0 || selected < 0) {
    return;
  }
  // Another row than the current one starts afresh; this includes the case where no row is current
  // (-1).
  if (selected != playlist_get_current_index()) {
    playlist_make_selected_current(widgets);
    renderer_request_set_media(widgets);
    renderer_set_ended(FALSE);
    renderer_request_play(widgets);
    return;
  }
  // For a station that is already current nothing happens, whether it plays or not, so the toggle
  // below is never applied to it.
  if (item_kind_is_station(playlist_get_current_kind(widgets))) {
    return;
  }
  RendererState state = renderer_get_state();
  // One request serves both ways: it pauses a playing item and resumes a paused one.
  if (state == RENDERER_PLAYING || state == RENDERER_PAUSED) {
    renderer_request_pause(widgets);
  } else {
    renderer_request_play(widgets);
  }
}
