// The library and add buttons: their faces follow the selected row; the library button adds the
// row to the member's library or, once confirmed, removes it.
#include "app/core/app_text.h"
#include "app/core/bounded_text.h"
#include "app/core/item_kind.h"
#include "app/core/item_title.h"
#include "app/server/browse_view.h"
#include "app/server/refresh_flags.h"
#include "app/server/server.h"
#include "platform/hildon/hildon_note.h"
#include "ui/dialog_keys.h"
#include "ui/quit_request.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"

namespace {

// Key under which the library button remembers the action its picture shows, read back by
// server_set_library_button.
constexpr const char *kLibraryTypeKey = "libtype";
// The removal question is formatted into this many bytes.
constexpr size_t kQuestionSize = 100;
// The library's lists, built again after a change.
constexpr ItemKind kLibraryLists[] = {ITEM_KIND_LIBRARY_TRACKS, ITEM_KIND_LIBRARY_ARTISTS, ITEM_KIND_LIBRARY_ALBUMS,
                                      ITEM_KIND_LIBRARY_GENRES, ITEM_KIND_LIBRARY_STATIONS,
                                      ITEM_KIND_LIBRARY_PLAYLISTS};

// Sets both buttons from one selection. With nothing selected the action stays at none, which
// hides the library button, while the add button keeps its state.
void update_for_selection(AppWidgets *app, GtkTreeSelection *selection) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  int action = LIBRARY_ACTION_NONE;
  if (selection != nullptr && gtk_tree_selection_get_selected(selection, &model, &iter)) {
    gint kind = ITEM_KIND_NONE;
    gtk_tree_model_get(model, &iter, SERVER_COL_KIND, &kind, -1);
    server_update_add_button(app, kind);
    action = stunelark_kind_library_action(kind);
  }
  // The add button has been updated by now, so a missing library button does not hold that back.
  if (app->library_button == nullptr)
    return;
  if (action == LIBRARY_ACTION_NONE) {
    gtk_widget_hide(app->library_button);
  } else {
    gtk_widget_show(app->library_button);
    server_set_library_button(app->library_button, action);
  }
}

// Asks whether `title` is to be removed from the library.
bool confirm_removal(AppWidgets *app, const char *title) {
  // The bound keeps a very long title from stretching the note.
  std::string question = format_bounded(app_text("plovan_tunelark_library_delete"), title, kQuestionSize);
  GtkWidget *note = hildon_note_new_confirmation_add_buttons(
      app->main_window != nullptr ? GTK_WINDOW(app->main_window) : nullptr, question.c_str(), app_text("plovan_yes"),
      GTK_RESPONSE_YES, app_text("plovan_no"), GTK_RESPONSE_NO, nullptr);
  // Connected before the dialog runs, since dialog_run returns only when the note has been
  // answered or closed.
  g_signal_connect(note, "key-press-event", G_CALLBACK(dialog_key_press_no), app);
  gint answer = dialog_run(GTK_DIALOG(note));
  gtk_widget_destroy(note);
  // Only a yes removes: a note closed any other way changes nothing.
  return answer == GTK_RESPONSE_YES;
}

}  // namespace

void server_selection_changed(GtkTreeSelection *selection, AppWidgets *app) {
  if (app != nullptr)
    update_for_selection(app, selection);
}

// Posted as an idle callback, so it takes the GDK lock itself. The view may be gone by the time it
// runs, hence the null test; returning FALSE makes it run once.
gboolean server_update_buttons_idle(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  gdk_threads_enter();
  if (app->browse_view != nullptr)
    update_for_selection(app, gtk_tree_view_get_selection(GTK_TREE_VIEW(app->browse_view)));
  gdk_threads_leave();
  return FALSE;
}

// The action shown is stored on the button itself, so moving between rows with the same action
// does not load the picture again.
void server_set_library_button(GtkWidget *button, int action) {
  if (button == nullptr || GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kLibraryTypeKey)) == action)
    return;
  plovan_button_set_image_file(
      PLOVAN_BUTTON(button),
      skin_path(action == LIBRARY_ACTION_ADD ? "plv_srv_btn_add.png" : "plv_srv_btn_del.png").c_str());
  g_object_set_data(G_OBJECT(button), kLibraryTypeKey, GINT_TO_POINTER(action));
}

// Sensitivity and picture change together here; setting one alone would leave a dimmed face on a
// working button or the reverse.
void server_set_add_button(AppWidgets *app, gboolean sensitive) {
  if (app->add_button == nullptr)
    return;
  gtk_widget_set_sensitive(app->add_button, sensitive);
  plovan_button_set_image_file(PLOVAN_BUTTON(app->add_button),
                               skin_path(sensitive ? "plv_adt_btn.png" : "plv_adt_btn_dim.png").c_str());
}

// The flag is recorded in every view, because server_add_all reads it when a folder has been
// added. The button itself is touched only while the browse view is shown.
void server_update_add_button(AppWidgets *app, int kind) {
  app->browse_has_items = item_kind_is_playable(kind);
  if (app->current_view == INTERFACE_VIEW_BROWSE)
    server_set_add_button(app, app->browse_has_items);
}

// Moves the selection off the row at `iter` of the filter (to the next row or, for the last row,
// the one before it), removes the row from the store and scrolls to the new selection.
static void remove_selected(AppWidgets *app, GtkTreeIter *iter, GtkTreeIter *store_iter) {
  GtkTreeModel *filter = GTK_TREE_MODEL(app->browse_filter);
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(app->browse_view));
  // A failed step invalidates the iterator it is given, so the step is tried on a copy and `iter`
  // stays usable for the path below.
  GtkTreeIter other = *iter;
  if (gtk_tree_model_iter_next(filter, &other)) {
    gtk_tree_selection_select_iter(selection, &other);
  } else {
    GtkTreePath *path = gtk_tree_model_get_path(filter, iter);
    // For the last of five rows, path 4 becomes 3. For an only row there is no previous path, and
    // the selection is not moved.
    if (gtk_tree_path_prev(path) && gtk_tree_model_get_iter(filter, &other, path))
      gtk_tree_selection_select_iter(selection, &other);
    gtk_tree_path_free(path);
  }
  // The removal comes after the selection has moved, so the selected row is not the one that
  // disappears.
  gtk_tree_store_remove(app->browse_store, store_iter);
  // Removing a store row changes the filter as well, so the selection is asked for a current
  // iterator instead of using `other` again.
  GtkTreeIter now;
  if (gtk_tree_selection_get_selected(selection, nullptr, &now))
    server_select_and_scroll(app, &now);
}

// Asks first when removing, sends the library request, then updates the view at once: a removed
// row disappears, while after an addition the selection moves to the next row. The library lists
// are marked for rebuilding at the end.
void server_library_clicked(GtkWidget *, AppWidgets *app) {
  GtkTreeIter filter_iter, store_iter;
  if (app == nullptr || !server_selected_row(app, &filter_iter, &store_iter))
    return;
  GtkTreeModel *store = GTK_TREE_MODEL(app->browse_store);
  BrowseRow row(store, &store_iter);
  int action = stunelark_kind_library_action(row.kind);
  if (action == LIBRARY_ACTION_NONE)
    return;
  // The question runs the main loop, where rows come and go: the row is found again after it.
  GtkTreePath *path = gtk_tree_model_get_path(store, &store_iter);
  // A row reference follows its row when others are inserted or deleted around it, and gives a
  // null path once the row itself is gone. A plain path would then point at a different row.
  GtkTreeRowReference *reference = gtk_tree_row_reference_new(store, path);
  gtk_tree_path_free(path);
  if (action == LIBRARY_ACTION_REMOVE && !confirm_removal(app, row.title)) {
    gtk_tree_row_reference_free(reference);
    return;
  }
  gchar *title = server_item_title(row.kind, row.title);
  // The request uses the kind, id and title read before the question, so it is sent even if the
  // row has left the store meanwhile.
  server_request_library(row.kind, row.id, title);
  g_free(title);

  path = gtk_tree_row_reference_get_path(reference);
  gtk_tree_row_reference_free(reference);
  bool found = path != nullptr && gtk_tree_model_get_iter(store, &store_iter, path);
  if (path != nullptr)
    gtk_tree_path_free(path);
  // A row can still be in the store and yet not be visible through the filter, for example when
  // another folder was opened; the conversion then fails.
  bool shown = found && gtk_tree_model_filter_convert_child_iter_to_iter(app->browse_filter, &filter_iter,
                                                                         &store_iter);
  if (action == LIBRARY_ACTION_REMOVE && shown) {
    remove_selected(app, &filter_iter, &store_iter);
  } else if (action == LIBRARY_ACTION_REMOVE && found) {
    // The row is not in the shown list, so there is no selection to move and the store row is
    // simply removed.
    gtk_tree_store_remove(app->browse_store, &store_iter);
  } else if (shown && gtk_tree_model_iter_next(GTK_TREE_MODEL(app->browse_filter), &filter_iter)) {
    server_select_and_scroll(app, &filter_iter);
  }
  // The lists are only marked: the row's own list has been updated above, so nothing is opened
  // again.
  server_library_changed(app, FALSE);
}

// Marks the library's lists for rebuilding and, with `reopen`, takes a view that is inside the
// library back to the library node.
void server_library_changed(AppWidgets *app, gboolean reopen) {
  if (app == nullptr || app->browse_filter == nullptr)
    return;
  for (ItemKind kind : kLibraryLists)
    server_set_refresh(kind);
  if (!reopen)
    return;
  GtkTreePath *root = nullptr;
  // g_object_get hands out a copy of the path, to be freed here. Null means that the filter shows
  // the tree from its top.
  g_object_get(app->browse_filter, "virtual-root", &root, nullptr);
  if (root == nullptr)
    return;
  // The library node sits at depth 2, so only deeper roots lie inside it. A root of 0:3:1 has
  // depth 3 and leads to the candidate 0:3.
  if (gtk_tree_path_get_depth(root) > 2) {
    // The indices belong to `root`, so it is freed only after they have been used.
    const gint *indices = gtk_tree_path_get_indices(root);
    GtkTreePath *library = gtk_tree_path_new_from_indices(indices[0], indices[1], -1);
    GtkTreeIter iter;
    gint kind = ITEM_KIND_NONE;
    if (gtk_tree_model_get_iter(GTK_TREE_MODEL(app->browse_store), &iter, library)) {
      gtk_tree_model_get(GTK_TREE_MODEL(app->browse_store), &iter, SERVER_COL_KIND, &kind, -1);
      // Other nodes can sit at the same depth, so the kind decides whether this one is the
      // library.
      if (kind == ITEM_KIND_LIBRARY)
        server_open_node(app, &iter, library);
    }
    gtk_tree_path_free(library);
  }
  gtk_tree_path_free(root);
}
