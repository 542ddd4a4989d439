// Recording fake of tunelark_app_server: what networking and sign-in ask of the browse list.
#include "app/server/server.h"
#include "tests/support/app/fake_calls.h"

using tunelark::test::fake_record;
using tunelark::test::fake_text;

void server_busy(AppWidgets *, gboolean up) {
  fake_record("server_busy", {std::to_string(up)});
}

// The password is masked so that it stays out of the log: user "alice" with a password gives
// "server_request_login(alice, *)". An empty password also reads "*", only a null one reads
// "NULL".
void server_request_login(const char *user, const char *password) {
  fake_record("server_request_login", {fake_text(user), password != nullptr ? "*" : "NULL"});
}

// The record owns copies of the strings, so the caller's may go at once; g_strdup keeps null as
// null. Nothing is logged until the record reaches server_add_server_idle, which frees it.
ServerAddRecord *server_add_record_new(AppWidgets *app, const char *title, int kind, const char *id, const char *server,
                                       const char *udn, int total) {
  return new ServerAddRecord{app, g_strdup(title), kind, g_strdup(id), g_strdup(server), g_strdup(udn), total};
}

// Takes ownership of the record, so each one may be passed only once. Returning FALSE makes GLib
// drop the idle source after one run.
gboolean server_add_server_idle(gpointer data) {
  auto *record = static_cast<ServerAddRecord *>(data);
  // Recording must come before the frees, as the texts are read from the record.
  fake_record("server_add_server_idle",
              {fake_text(record->title), std::to_string(record->kind), fake_text(record->id), fake_text(record->server),
               fake_text(record->udn), std::to_string(record->total)});
  g_free(record->title);
  g_free(record->id);
  g_free(record->server);
  g_free(record->udn);
  // Made with new, so it needs delete, while its strings came from g_strdup and need g_free.
  delete record;
  return FALSE;
}

void server_post_remove_server(AppWidgets *, const char *title, const char *server, const char *udn) {
  fake_record("server_post_remove_server", {fake_text(title), fake_text(server), fake_text(udn)});
}

// The browse list's handlers, as the main window connects and its keys call them.
void server_go_up(GtkWidget *, AppWidgets *) {
  fake_record("server_go_up");
}

void server_activate_selected(AppWidgets *) {
  fake_record("server_activate_selected");
}

gboolean server_post_add_selected(AppWidgets *) {
  fake_record("server_post_add_selected");
  return TRUE;
}

// FALSE lets GTK carry on with the event; nothing is logged.
gboolean server_button_release(GtkWidget *, GdkEventButton *, AppWidgets *) {
  return FALSE;
}

// FALSE permits the row to expand in GTK's test-expand-row signal.
gboolean server_test_expand_row(GtkTreeView *, GtkTreeIter *, GtkTreePath *, gpointer) {
  return FALSE;
}

void server_selection_changed(GtkTreeSelection *, AppWidgets *) {}

void server_library_clicked(GtkWidget *, AppWidgets *) {
  fake_record("server_library_clicked");
}

void server_cancel_browse(gboolean wait) {
  fake_record("server_cancel_browse", {std::to_string(wait)});
}

// The iterator is not recorded, so clearing one row and clearing the whole list look alike in the
// log.
void server_clear(AppWidgets *, GtkTreeIter *) {
  fake_record("server_clear");
}
