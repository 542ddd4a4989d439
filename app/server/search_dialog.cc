// The search dialog: a text entry and one button per kind of search. Its answer makes the text
// the pending search and rebuilds the search folder, whose builder runs the search.
#include <gdk/gdkkeysyms.h>

#include "app/core/app_text.h"
#include "app/server/browse_view.h"
#include "app/server/search_state.h"
#include "app/server/server.h"
#include "platform/hildon/hildon_helper.h"
#include "ui/interface.h"
#include "ui/skinned_dialog.h"
#include "ui/widgets/plovan_button.h"

namespace {

// Answers of the search buttons: this plus the button's SearchType.
constexpr gint kSearchResponseBase = 12346;
constexpr gint kDialogWidth = 540;
constexpr gint kButtonWidth = 140;
constexpr gint kButtonHeight = 35;
// Each button carries its SearchType under this key, so one click handler serves them all.
constexpr const char *kResponseKey = "resp";

struct SearchButton {
  const char *label;  // message id
  SearchType type;
};
// The position here is the button's slot in SearchDialog::buttons and its packing order. It is not
// the type: albums sit at index 1 but have type 4, so the type travels with the button instead of
// being worked out from the index.
constexpr SearchButton kButtons[] = {
    {"plovan_tunelark_search_tracks_by_keyword", SEARCH_TRACKS},
    {"plovan_tunelark_search_albums_by_name", SEARCH_ALBUMS},
    {"plovan_tunelark_search_artists_by_name", SEARCH_ARTISTS},
};

// The open dialog (main thread); NULL while none is open.
struct SearchDialog {
  AppWidgets *app;
  GtkWidget *dialog;
  // NULL until the fill idle has run; an answer that comes earlier finds no text to search for.
  GtkWidget *entry = nullptr;
  GtkWidget *buttons[std::size(kButtons)] = {};
  guint fill = 0;  // the pending fill idle
};
SearchDialog *search_dialog = nullptr;

// Keeps the search buttons usable exactly while the entry holds text. Only the first byte is
// tested, so a single space counts as text.
void server_search_entry_changed(GtkEditable *entry, SearchDialog *record) {
  gboolean has_text = gtk_entry_get_text(GTK_ENTRY(entry))[0] != '\0';
  for (GtkWidget *button : record->buttons) {
    // A slot stays NULL until the fill idle has made its button.
    if (button != nullptr)
      gtk_widget_set_sensitive(button, has_text);
  }
}

// Turns a click into a dialog answer: tracks give 12346 + 1 = 12347, artists 12348, albums 12350.
// The response handler subtracts the base again to get the type.
void server_search_button_clicked(GtkWidget *button, SearchDialog *record) {
  gtk_dialog_response(GTK_DIALOG(record->dialog),
                      kSearchResponseBase + GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kResponseKey)));
}

// Escape is answered here and reported as handled: the response handler destroys the dialog before
// gtk_dialog_response returns, so GTK must not process the key on it any further. The volume keys
// return FALSE and go on to the other handlers.
gboolean server_search_dialog_key_press(GtkWidget *dialog, GdkEventKey *event, SearchDialog *record) {
  switch (event->keyval) {
    case GDK_Escape:
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return TRUE;
    case GDK_F7:
      interface_volume_up(record->app);
      return FALSE;
    case GDK_F8:
      interface_volume_down(record->app);
      return FALSE;
    default:
      return FALSE;
  }
}

// Opens the folder shown again from scratch, so that its builder runs the pending search.
void rebuild_shown_folder(AppWidgets *app) {
  // Without a filter or store no folder is shown, and a search set just before stays pending.
  if (app->browse_filter == nullptr || app->browse_store == nullptr)
    return;
  GtkTreePath *root = nullptr;
  // The property hands out a copy of the path, freed below; it is NULL when the filter shows the
  // whole store. The path counts in rows of the store, not of the filter, so the iterator is taken
  // from the store.
  g_object_get(app->browse_filter, "virtual-root", &root, nullptr);
  GtkTreeIter iter;
  // The lookup fails when the path no longer leads to a row. TRUE asks for a refresh: without it,
  // only rows the folder still lacks would be fetched, and the old results could stay.
  if (root != nullptr && gtk_tree_model_get_iter(GTK_TREE_MODEL(app->browse_store), &iter, root))
    server_open_folder(app, GTK_TREE_MODEL(app->browse_store), &iter, TRUE);
  if (root != nullptr)
    gtk_tree_path_free(root);
}

// The order matters: the text is read while the entry still exists, the search is made pending
// before the rebuild that consumes it, and the dialog goes last. Destroying it runs on_destroy,
// which deletes the record, so nothing may use the record after that.
void server_search_dialog_response(GtkDialog *dialog, gint response, SearchDialog *record) {
  // GTK's own answers, such as cancel or a closed window, are negative, so they fall below the
  // base and just close the dialog. For albums, 12350 - 12346 gives 4, SEARCH_ALBUMS.
  if (response >= kSearchResponseBase && record->entry != nullptr) {
    server_search_set(static_cast<SearchType>(response - kSearchResponseBase),
                      gtk_entry_get_text(GTK_ENTRY(record->entry)));
    rebuild_shown_folder(record->app);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// GTK may emit "destroy" again at the last unreference: the record goes at the first.
void on_destroy(GtkWidget *dialog, SearchDialog *record) {
  g_signal_handlers_disconnect_by_func(dialog, reinterpret_cast<gpointer>(on_destroy), record);
  // A dialog destroyed before its fill ran leaves the idle queued; it would otherwise run on the
  // deleted record.
  if (record->fill != 0)
    g_source_remove(record->fill);
  if (search_dialog == record)
    search_dialog = nullptr;
  delete record;
}

// Second half of opening: builds the entry and buttons inside the dialog made by
// server_search_dialog_show. Idle callbacks run without the GDK lock, so it takes the lock itself.
gboolean server_search_dialog_fill_idle(gpointer data) {
  auto *record = static_cast<SearchDialog *>(data);
  // Cleared first, because returning FALSE ends this source; on_destroy must not remove an id that
  // is no longer in use.
  record->fill = 0;
  gdk_threads_enter();
  GtkWidget *dialog = record->dialog;
  gtk_widget_set_size_request(dialog, kDialogWidth, -1);
  record->entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(record->entry), FALSE);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), record->entry, TRUE, TRUE, 0);
  g_signal_connect(record->entry, "changed", G_CALLBACK(server_search_entry_changed), record);
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    GtkWidget *button = plovan_button_new_with_label(app_text(kButtons[i].label), kButtonWidth, kButtonHeight,
                                                     &skinned_dialog_background);
    // Hildon shows this message when the button is tapped while insensitive, which tells the user
    // to enter a text first.
    hildon_helper_set_insensitive_message(button, app_text("plovan_search_string_na"));
    gtk_widget_modify_bg(button, GTK_STATE_NORMAL, &skinned_dialog_background);
    // The entry starts empty and "changed" fires only on an edit, so the starting state has to be
    // set here.
    gtk_widget_set_sensitive(button, FALSE);
    g_object_set_data(G_OBJECT(button), kResponseKey, GINT_TO_POINTER(kButtons[i].type));
    g_signal_connect(button, "clicked", G_CALLBACK(server_search_button_clicked), record);
    gtk_container_add(GTK_CONTAINER(GTK_DIALOG(dialog)->action_area), button);
    record->buttons[i] = button;
  }
  gtk_widget_modify_bg(dialog, GTK_STATE_NORMAL, &skinned_dialog_background);
  gtk_widget_show_all(dialog);
  gdk_threads_leave();
  return FALSE;
}

}  // namespace

// Returns without waiting for an answer, which arrives later through the "response" signal. A call
// while a dialog is open does nothing, so there is at most one record.
void server_search_dialog_show(AppWidgets *app) {
  if (search_dialog != nullptr)
    return;
  GtkWindow *parent = app->main_window != nullptr ? GTK_WINDOW(app->main_window) : nullptr;
  // The remaining fields keep their defaults. The record must exist before the signals are
  // connected, since each handler receives it as its data; on_destroy frees it.
  search_dialog = new SearchDialog{app, skinned_dialog_new(parent, "Search")};
  g_signal_connect(search_dialog->dialog, "response", G_CALLBACK(server_search_dialog_response), search_dialog);
  g_signal_connect(search_dialog->dialog, "key-press-event", G_CALLBACK(server_search_dialog_key_press),
                   search_dialog);
  g_signal_connect(search_dialog->dialog, "destroy", G_CALLBACK(on_destroy), search_dialog);
  search_dialog->fill = g_idle_add(server_search_dialog_fill_idle, search_dialog);
}

// True from the moment the dialog is made, even before the fill idle has put anything in it.
gboolean server_search_dialog_is_open() {
  return search_dialog != nullptr;
}

// Destroys the dialog without sending an answer, so no search is set; on_destroy clears the
// pointer and frees the record.
void server_search_dialog_close() {
  if (search_dialog != nullptr)
    gtk_widget_destroy(search_dialog->dialog);
}
