// The play queue ("playlist" in the program's names): one flat GTK tree store shown in the
// play-queue view, a current index marking the item being played, shuffle and repeat modes, and
// per-account persistence in GConf. It decides which item is current; the renderer decides what
// playing it means.
//
// Threads: the current index and the row count are guarded by the play-queue mutex and may be
// read and written from any thread through their accessors. Everything else (store, view,
// shuffle order, modes) belongs to the main thread, or to a thread holding the GDK lock.
#pragma once

#include <glib.h>
#include <gtk/gtk.h>

struct AppWidgets;
typedef struct _GConfClient GConfClient;

// The store's columns.
enum PlaylistColumn : int {
  PLAYLIST_COL_TITLE = 0,   // string
  PLAYLIST_COL_KIND = 1,    // int, an ItemKind
  PLAYLIST_COL_ID = 2,      // string
  PLAYLIST_COL_SERVER = 3,  // string; "TunelarkOnline" for service items
  PLAYLIST_COL_COUNT
};

enum PlaylistRepeat : int {
  PLAYLIST_REPEAT_OFF = 0,
  PLAYLIST_REPEAT_ONE = 1,
  PLAYLIST_REPEAT_ALL = 2,
};

// Model and modes.
gboolean playlist_model_create(AppWidgets *widgets);
void playlist_model_free(AppWidgets *widgets);
int playlist_get_count();
int playlist_get_current_index();
void playlist_set_current_index(int index);
void playlist_set_count(int count);
void playlist_decrement_count();
gboolean playlist_get_shuffle();
int playlist_get_repeat();
// Change a mode, its button's face and GConf.
void playlist_set_shuffle(AppWidgets *widgets, gboolean on);
void playlist_set_repeat(AppWidgets *widgets, int mode);
void playlist_load_modes(AppWidgets *widgets, GConfClient *client);
void playlist_save_modes(AppWidgets *widgets, GConfClient *client);
// Seeds the shuffle order's random draws (tests).
void playlist_shuffle_seed(guint32 seed);

// Items.
// Adds a row after the selected one (appends without selection) and selects it. `start`: an
// interactive add that scrolls to it and, into an empty queue, makes it current and plays it.
// FALSE without record, title or id.
gboolean playlist_add_item(AppWidgets *widgets, const char *title, const char *server, const char *id, int kind,
                           gboolean start);
gboolean playlist_remove_selected(AppWidgets *widgets);
void playlist_remove_clicked(GtkWidget *button, AppWidgets *widgets);
gboolean playlist_move_up(AppWidgets *widgets);
gboolean playlist_move_down(AppWidgets *widgets);
void playlist_up_clicked(GtkWidget *button, AppWidgets *widgets);
void playlist_down_clicked(GtkWidget *button, AppWidgets *widgets);
// Empties the queue from the main loop (any thread). TRUE.
gboolean playlist_clear_later(AppWidgets *widgets);
// The saved queue of the active account (main thread).
void playlist_save(AppWidgets *widgets);
void playlist_load(AppWidgets *widgets);

// Navigation. The item functions give copies (g_free) and, with no current row, first make the
// first row (or the first of the shuffle order) current.
gboolean playlist_get_current_item(AppWidgets *widgets, char **title, char **server, char **id);
gboolean playlist_get_next_item(AppWidgets *widgets, char **title, char **server, char **id);
int playlist_get_current_kind(AppWidgets *widgets);  // ITEM_KIND_NONE when none
// Steps n rows (by the shuffle order in shuffle mode): the new current index, or -1 when the
// step leaves the queue (the current row stays).
int playlist_step(AppWidgets *widgets, int n);
int playlist_go_first(AppWidgets *widgets);
int playlist_go_last(AppWidgets *widgets);
gboolean playlist_is_at_start(AppWidgets *widgets);
gboolean playlist_is_at_end(AppWidgets *widgets);
gboolean playlist_make_selected_current(AppWidgets *widgets);
// Return on the view: plays the selected row, or pauses / resumes it when it is current.
void playlist_play_selected(AppWidgets *widgets);
void playlist_row_activated(AppWidgets *widgets);
// The view's "button-press-event": a tap on the selected row plays it. Always FALSE.
gboolean playlist_button_release(GtkWidget *view, GdkEventButton *event, AppWidgets *widgets);

// View.
void playlist_queue_redraw(AppWidgets *widgets);
void playlist_update_buttons(AppWidgets *widgets);
// Scrolls the view to the row of `path` or `iter` from an idle (NULL, NULL: nothing).
void playlist_scroll_to(AppWidgets *widgets, GtkTreePath *path, GtkTreeIter *iter);
void playlist_icon_cell_data(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                             gpointer data);
