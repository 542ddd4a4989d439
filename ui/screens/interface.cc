// The first main window: the browse list, the play queue and the current item laid out plainly
// in 800x480, with the widgets the core drives.
#include "ui/interface.h"

#include <gdk/gdkkeysyms.h>

#include "app/core/app_record.h"
#include "app/device/device_state.h"
#include "app/dbus/notify.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "app/server/server.h"
#include "app/signin/stunelark_signin.h"
#include "ui/nowplaying.h"
#include "ui/pages/main_menu.h"
#include "ui/screens/nowplaying_view.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"

namespace {

// Builds the main window's widgets, keeps pointers to them in the AppWidgets record, and wires
// their signals to the server, playlist and now-playing code with that record as user data.
// interface_create_widgets comes first, since the other functions act on the fields it fills.
// Switching views here only changes current_view; no widget is shown or hidden for it. Quitting
// takes two steps: interface_quit ends the main loop, and interface_free later destroys the
// widgets and the record.
constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kVolumeStep = 10;

GdkColor button_colour() {
  GdkColor colour;
  // gdk_color_parse fills only red, green and blue, so pixel stays unset and must not be relied
  // on.
  gdk_color_parse("#5A92A5", &colour);
  return colour;
}

GtkWidget *text_button(const char *text, int width) {
  GdkColor colour = button_colour();
  return plovan_button_new_with_label(text, width, 40, &colour);
}

GtkWidget *scrolled(GtkWidget *view) {
  GtkWidget *window = gtk_scrolled_window_new(nullptr, nullptr);
  // With GTK_POLICY_NEVER the window asks for the list's full width, so wide rows widen the panel
  // instead of scrolling sideways.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(window), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_container_add(GTK_CONTAINER(window), view);
  return window;
}

// Returning FALSE would let GTK destroy the window at once and leave app->main_window dangling for
// interface_free.
gboolean delete_event(GtkWidget *, GdkEvent *, AppWidgets *app) {
  interface_quit(app);
  return TRUE;  // the window goes in tear-down, with the record
}

void add_clicked(GtkWidget *, AppWidgets *app) {
  server_post_add_selected(app);
}

void playing_clicked(GtkWidget *, AppWidgets *app) {
  app->current_view = INTERFACE_VIEW_PLAYING;
}

gboolean playlist_key(GtkWidget *, GdkEventKey *event, AppWidgets *app) {
  // Other keys return FALSE, so the tree view still gets its arrow keys. TRUE for Enter keeps the
  // view's own key handling from running as well.
  if (event->keyval != GDK_Return && event->keyval != GDK_KP_Enter)
    return FALSE;
  playlist_row_activated(app);
  return TRUE;
}

// The browse panel: header row, list, library and add buttons.
GtkWidget *browse_panel(AppWidgets *app) {
  GtkWidget *panel = gtk_vbox_new(FALSE, 4);
  GtkWidget *header = gtk_hbox_new(FALSE, 4);
  app->browse_back_button = text_button("<", 40);
  app->browse_header = plovan_label_new("plovan_server_servers");
  gtk_widget_set_size_request(app->browse_header, -1, 30);
  app->browse_busy = plovan_animation_new();
  gtk_widget_set_size_request(app->browse_busy, 25, 23);
  gtk_box_pack_start(GTK_BOX(header), app->browse_back_button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(header), app->browse_header, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(header), app->browse_busy, FALSE, FALSE, 0);
  app->browse_view = gtk_tree_view_new();
  GtkWidget *buttons = gtk_hbox_new(FALSE, 4);
  app->library_button = text_button("+/-", 120);
  app->add_button = text_button(">>", 120);
  gtk_box_pack_start(GTK_BOX(buttons), app->library_button, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), app->add_button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(panel), header, FALSE, FALSE, 0);
  // Only the list is packed to expand, so the header and the buttons keep their height and the
  // list takes what is left.
  gtk_box_pack_start(GTK_BOX(panel), scrolled(app->browse_view), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(panel), buttons, FALSE, FALSE, 0);

  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(app->browse_view)), "changed",
                   G_CALLBACK(server_selection_changed), app);
  g_signal_connect(app->browse_view, "test-expand-row", G_CALLBACK(server_test_expand_row), app);
  g_signal_connect(app->browse_view, "button-press-event", G_CALLBACK(server_button_release), app);
  g_signal_connect(app->browse_back_button, "clicked", G_CALLBACK(server_go_up), app);
  g_signal_connect(app->library_button, "clicked", G_CALLBACK(server_library_clicked), app);
  g_signal_connect(app->add_button, "clicked", G_CALLBACK(add_clicked), app);
  return panel;
}

// The play-queue panel: the list and its buttons.
GtkWidget *playlist_panel(AppWidgets *app) {
  GtkWidget *panel = gtk_vbox_new(FALSE, 4);
  app->playlist_view = gtk_tree_view_new();
  GtkWidget *buttons = gtk_hbox_new(FALSE, 4);
  // Each row holds the address of a record field, because the loop below creates the button and
  // stores it through that pointer. Row order is the order on screen, left to right. Six buttons
  // of width 56 with gaps of 4 come to 356, within the 390 each panel gets at the default window
  // width.
  struct {
    GtkWidget **field;
    const char *text;
    GCallback clicked;
  } const kButtons[] = {
      {&app->playlist_up_button, "^", G_CALLBACK(playlist_up_clicked)},
      {&app->playlist_remove_button, "x", G_CALLBACK(playlist_remove_clicked)},
      {&app->playlist_down_button, "v", G_CALLBACK(playlist_down_clicked)},
      {&app->shuffle_button, "shuf", G_CALLBACK(interface_shuffle_clicked)},
      {&app->repeat_button, "rep", G_CALLBACK(interface_repeat_clicked)},
      {&app->playing_button, "now", G_CALLBACK(playing_clicked)},
  };
  for (const auto &button : kButtons) {
    *button.field = text_button(button.text, 56);
    g_signal_connect(*button.field, "clicked", button.clicked, app);
    gtk_box_pack_start(GTK_BOX(buttons), *button.field, FALSE, FALSE, 0);
  }
  // The album page comes later; its button and the queue menu's "clear" exist for the core.
  app->album_button = plovan_button_new();
  // This button and the menu item below are packed into no container, so nothing else would sink
  // their floating references. The record holds them until interface_free.
  g_object_ref_sink(app->album_button);
  app->playlist_menu_clear_item = gtk_menu_item_new();
  g_object_ref_sink(app->playlist_menu_clear_item);
  gtk_box_pack_start(GTK_BOX(panel), scrolled(app->playlist_view), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(panel), buttons, FALSE, FALSE, 0);
  g_signal_connect(app->playlist_view, "button-release-event", G_CALLBACK(playlist_button_release), app);
  g_signal_connect(app->playlist_view, "key-press-event", G_CALLBACK(playlist_key), app);
  return panel;
}

gboolean volume_step(AppWidgets *app, int step) {
  if (app == nullptr)
    return TRUE;
  int volume = CLAMP(nowplaying_get_volume() + step, 0, 100);
  renderer_request_volume(app, volume);
  // The bar is posted the requested volume without waiting for the renderer to confirm it, and
  // shows it once the main loop runs the post.
  nowplaying_set_volume(app, volume);
  return TRUE;
}

}  // namespace

// Returns FALSE for a null record or when no window could be made, before any other widget exists.
// On TRUE the window is filled but has not been shown by this function.
gboolean interface_create_widgets(AppWidgets *app) {
  if (app == nullptr)
    return FALSE;
  app->main_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (app->main_window == nullptr)
    return FALSE;
  gtk_window_set_title(GTK_WINDOW(app->main_window), "tunelark");
  gtk_window_set_default_size(GTK_WINDOW(app->main_window), kWidth, kHeight);
  gtk_container_set_border_width(GTK_CONTAINER(app->main_window), 6);
  GtkWidget *layout = gtk_vbox_new(FALSE, 6);
  // TRUE makes the two panels equally wide: 800 less two borders of 6 and the gap of 8 leaves 780,
  // so 390 each.
  GtkWidget *lists = gtk_hbox_new(TRUE, 8);
  gtk_box_pack_start(GTK_BOX(lists), browse_panel(app), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(lists), playlist_panel(app), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(layout), lists, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(layout), nowplaying_view_new(app), FALSE, FALSE, 0);
  // The window now owns the packed tree, so destroying it in interface_free takes the child
  // widgets along.
  gtk_container_add(GTK_CONTAINER(app->main_window), layout);
  g_signal_connect(app->main_window, "delete-event", G_CALLBACK(delete_event), app);
  return TRUE;
}

void interface_free(AppWidgets *app) {
  if (app == nullptr)
    return;
  display_blanking_pause_stop();
  nowplaying_view_forget();
  // media_idle gets the record as its data, so a pending run must be cancelled before the record
  // is deleted. An id of 0 means none is pending.
  if (app->media_changed_source != 0)
    g_source_remove(app->media_changed_source);
  // Destroying the window does not reach these two. gtk_widget_destroy makes other holders let go,
  // and the unref then drops the reference taken in playlist_panel.
  for (GtkWidget **held : {&app->album_button, &app->playlist_menu_clear_item}) {
    if (*held != nullptr) {
      gtk_widget_destroy(*held);
      g_object_unref(*held);
    }
  }
  if (app->main_window != nullptr)
    gtk_widget_destroy(app->main_window);
  // The key is GLib memory, so it is released with g_free, which accepts null, while the record
  // can still be read.
  g_free(app->account_key);
  delete app;
}

void interface_init_view(AppWidgets *app) {
  if (app == nullptr)
    return;
  app->current_view = INTERFACE_VIEW_BROWSE;
  // Keyboard input starts in the browse list. Without a list only current_view is set.
  if (app->browse_view != nullptr)
    gtk_widget_grab_focus(app->browse_view);
}

void interface_hide_startup_widgets(AppWidgets *app) {
  // A later gtk_widget_show_all on the window would bring the button back.
  if (app != nullptr && app->library_button != nullptr)
    gtk_widget_hide(app->library_button);
}

void interface_go_back(AppWidgets *app) {
  // No earlier view is remembered, so going back leads to the browse view from anywhere.
  if (app != nullptr)
    app->current_view = INTERFACE_VIEW_BROWSE;
}

gboolean interface_volume_up(AppWidgets *app) {
  return volume_step(app, kVolumeStep);
}

gboolean interface_volume_down(AppWidgets *app) {
  return volume_step(app, -kVolumeStep);
}

void interface_minimize_clicked(GtkWidget *, AppWidgets *app) {
  if (app != nullptr && app->main_window != nullptr)
    gtk_window_iconify(GTK_WINDOW(app->main_window));
}

void interface_quit(AppWidgets *app) {
  if (app == nullptr)
    return;
  renderer_transport_pause();
  stunelark_logout(app);
  notify_close_all(app->osso);
  // gtk_main_quit needs a running loop, and this may be called before one starts or after it ends.
  // It stops only the innermost loop, so a nested one ends first.
  if (gtk_main_level() > 0)
    gtk_main_quit();
}
