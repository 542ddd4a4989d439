/*
 * Builds a window with a queue view and four buttons, joins it to the play queue, the transport
 * and the D-Bus service, and takes it down again after each menu test. The program's functions
 * share the record widgets_, while a bus filter fills service_calls_ as the main loop runs.
 * Dialogs and notes block in loops of their own, so a test arranges its reaction beforehand: a
 * timer hands a dialog to the test's function, or the test's own timer looks for the note and
 * sends it a key.
 */
#include "tests/ui/pages/menu_fixture.h"

#include "app/core/app_text.h"
#include "app/dbus/dbus_service.h"
#include "app/playlist/playlist.h"
#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_help.h"
#include "platform/hildon/hildon_note.h"
#include "tests/support/app/fake_calls.h"
#include "tests/ui/pages/built_texts.h"
#include "ui/pages/main_menu.h"
#include "ui/widgets/plovan_button.h"
// After GoogleTest: X11 defines macros that clash with its names.
#include <gdk/gdkx.h>

namespace tunelark::test {

namespace {

DBusHandlerResult record_member(DBusConnection *, DBusMessage *message, void *data) {
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
      dbus_message_has_interface(message, kServiceInterface))
    static_cast<std::vector<std::string> *>(data)->push_back(dbus_message_get_member(message));
  // Passes the call on, so that the service's own filter, added after this one, still gets to
  // handle it.
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

std::string item_text(GtkWidget *item) {
  GtkWidget *label = gtk_bin_get_child(GTK_BIN(item));
  return label != nullptr && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

// A wait for a dialog, polled from the main loop.
struct DialogWait {
  std::string title;
  std::function<void(GtkWidget *)> act;
  int polls_left = 500;
};

gboolean poll_dialog(gpointer data) {
  auto *wait = static_cast<DialogWait *>(data);
  // GLib runs timeouts without the GDK lock, so it is taken here for the GTK calls, those made by
  // `act` included.
  gdk_threads_enter();
  GtkWidget *found = nullptr;
  GList *windows = gtk_window_list_toplevels();
  for (GList *window = windows; window != nullptr && found == nullptr; window = window->next) {
    auto *widget = GTK_WIDGET(window->data);
    const gchar *title = gtk_window_get_title(GTK_WINDOW(widget));
    if (GTK_IS_DIALOG(widget) && !HILDON_IS_NOTE(widget) && GTK_WIDGET_MAPPED(widget) && title != nullptr &&
        wait->title == title)
      found = widget;
  }
  g_list_free(windows);
  if (found != nullptr)
    wait->act(found);
  gdk_threads_leave();
  // At one poll every 20 ms the 500 polls last 10 s: the 500th brings the count to 0 and ends the
  // wait. The timer alone owns the wait and is removed by FALSE, so it is freed once. GLib does
  // not dispatch this source again while `act` runs, even from a nested loop.
  if (found == nullptr && --wait->polls_left > 0)
    return TRUE;
  delete wait;
  return FALSE;
}

}  // namespace

void MenuTest::SetUp() {
  use_built_texts_and_skin();
  AppBusTest::SetUp();
  hildon_note_log_clear();
  hildon_note_clear_answers();
  hildon_help_log_clear();

  widgets_.main_window = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(GTK_WINDOW(widgets_.main_window), 800, 480);
  GtkWidget *box = gtk_hbox_new(FALSE, 4);
  gtk_container_add(GTK_CONTAINER(widgets_.main_window), box);
  widgets_.playlist_view = gtk_tree_view_new();
  gtk_box_pack_start(GTK_BOX(box), widgets_.playlist_view, TRUE, TRUE, 0);
  for (GtkWidget **button :
       {&widgets_.playing_button, &widgets_.album_button, &widgets_.shuffle_button, &widgets_.repeat_button}) {
    *button = plovan_button_new();
    gtk_widget_set_size_request(*button, 38, 38);
    gtk_box_pack_start(GTK_BOX(box), *button, FALSE, FALSE, 0);
  }
  // As the window's builder connects them.
  g_signal_connect(widgets_.shuffle_button, "clicked", G_CALLBACK(interface_shuffle_clicked), &widgets_);
  g_signal_connect(widgets_.repeat_button, "clicked", G_CALLBACK(interface_repeat_clicked), &widgets_);
  gtk_widget_show_all(widgets_.main_window);
  ASSERT_TRUE(gtk_test::spin_until([&] { return GTK_WIDGET_MAPPED(widgets_.main_window); }));
  gtk_test::settle();

  ASSERT_TRUE(playlist_model_create(&widgets_));
  // playlist_get_shuffle() and playlist_get_repeat() take no record, so the modes are not tied to
  // this fixture's; setting both gives each test the same start.
  playlist_set_shuffle(&widgets_, FALSE);
  playlist_set_repeat(&widgets_, PLAYLIST_REPEAT_OFF);
  // Seen before the service's filter takes the call.
  dbus_connection_add_filter(widgets_.session_bus, record_member, &service_calls_, nullptr);
  ASSERT_TRUE(dbus_service_add_filter(&widgets_));
  start_transport();
  settle(50);
  fake_reset();
  // Emptied last, after settle(), so that banners from setting the modes above are not counted in
  // a test.
  hildon_banner_log_clear();
}

void MenuTest::TearDown() {
  interface_destroy_main_menu(&widgets_);
  dbus_service_remove_filter(&widgets_);
  // The filter holds a pointer to service_calls_, so it has to go before the fixture does. libdbus
  // finds it by the same function and data that it was added with.
  dbus_connection_remove_filter(widgets_.session_bus, record_member, &service_calls_);
  // The queue's view goes with the window.
  stop_transport();
  playlist_model_free(&widgets_);
  AppBusTest::TearDown();
  hildon_note_clear_answers();
  g_unsetenv("TUNELARK_REMOTE_PROGRAM");
}

void MenuTest::add_rows(std::initializer_list<const char *> titles) {
  for (const char *title : titles)
    playlist_add_item(&widgets_, title, "TunelarkOnline", title, 72, FALSE);
}

GtkWidget *MenuTest::find_item(GtkWidget *menu, std::initializer_list<const char *> path) {
  GtkWidget *found = nullptr;
  // Each step looks for one label and then goes down into that item's submenu. The full path is
  // needed because "plovan_menu_off" stands in both mode submenus. A step below an item without a
  // submenu gives NULL, as does an empty path.
  for (const char *id : path) {
    if (menu == nullptr)
      return nullptr;
    found = nullptr;
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList *item = items; item != nullptr && found == nullptr; item = item->next)
      if (item_text(GTK_WIDGET(item->data)) == app_text(id))
        found = GTK_WIDGET(item->data);
    g_list_free(items);
    menu = found != nullptr ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(found)) : nullptr;
  }
  return found;
}

void MenuTest::when_dialog_shown(const char *title_id, std::function<void(GtkWidget *)> act) {
  g_timeout_add(20, poll_dialog, new DialogWait{app_text(title_id), std::move(act)});
}

GtkWidget *MenuTest::shown_note() {
  GtkWidget *found = nullptr;
  GList *windows = gtk_window_list_toplevels();
  for (GList *window = windows; window != nullptr && found == nullptr; window = window->next)
    if (HILDON_IS_NOTE(window->data) && GTK_WIDGET_MAPPED(window->data))
      found = GTK_WIDGET(window->data);
  g_list_free(windows);
  return found;
}

void MenuTest::put_key(GtkWidget *window, guint keyval, guint state) {
  GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free() drops a reference to the event's window, so one is taken here.
  // gdk_event_put() queues a copy, which is why the event can be freed right after it.
  event->key.window = GDK_WINDOW(g_object_ref(window->window));
  event->key.send_event = TRUE;
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.hardware_keycode = XKeysymToKeycode(GDK_WINDOW_XDISPLAY(window->window), keyval);
  gdk_event_put(event);
  gdk_event_free(event);
}

}  // namespace tunelark::test
