// What the play queue's source files share. Main thread (or the GDK lock) unless said otherwise.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/playlist/playlist_content.h"
#include "app/playlist/playlist_order.h"

struct AppWidgets;

// The shuffle order and the modes.
ShuffleOrder &playlist_shuffle_order();
void playlist_store_shuffle(gboolean on);
void playlist_store_repeat(int mode);

// The store as a model; NULL without one.
GtkTreeModel *playlist_model(AppWidgets *widgets);
// The view's selection; NULL without a view.
GtkTreeSelection *playlist_selection(AppWidgets *widgets);
// Index of the selected row, -1 when none.
int playlist_selected_index(AppWidgets *widgets);
// The iter of row `index`; FALSE when there is no such row.
gboolean playlist_nth_row(AppWidgets *widgets, int index, GtkTreeIter *iter);

// Fills an empty queue with service rows of `server`, leaving the rows, current index, selection
// and shuffle order that adding them one by one without `start` leaves, in time linear in their
// number (the view does not follow each row). Nothing for a queue that has rows.
void playlist_fill(AppWidgets *widgets, const std::vector<PlaylistRow> &rows, const char *server);
