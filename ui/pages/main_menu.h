// The main menu and its dialogs (library ui_pages): the popup menu of the four menu buttons and
// the menu key, the now-playing panel's shuffle and repeat buttons, clearing the play queue after
// a confirmation, help, the about box, the offer of the phone remote package, the account editor
// and the preferences.
//
// Threads: every function here runs on the main thread with the GDK lock held (GTK's event
// dispatch, key handlers, the own D-Bus service's clicks). Each does nothing for a NULL record.
#pragma once

#include <gtk/gtk.h>

struct AppWidgets;

// Builds the menu (shuffle, repeat, clear, tools, accounts, preferences, close) with its items
// shown, the check marks giving the modes now, and stores its clear item in menu_clear_item.
// The menu is floating; NULL for a NULL record or when an item cannot be made.
GtkWidget *interface_create_main_menu(AppWidgets *widgets);
// Destroys and releases the previous menu, builds a new one into main_menu (holding a reference
// of its own) and pops it up at (10, 10). TRUE.
gboolean interface_popup_main_menu(AppWidgets *widgets);
// Destroys and releases main_menu, if any, and forgets menu_clear_item (exit).
void interface_destroy_main_menu(AppWidgets *widgets);
// The menu's place: (10, 10); push_in is left alone.
void interface_menu_position(GtkMenu *menu, gint *x, gint *y, gboolean *push_in, gpointer data);
// "clicked" of the four views' menu buttons: pops the menu up.
void interface_menu_button_clicked(GtkWidget *button, AppWidgets *widgets);

// The mode items: each sets its mode and shows its banner, whatever its check mark shows.
void interface_shuffle_off_activate(GtkMenuItem *item, AppWidgets *widgets);
void interface_shuffle_on_activate(GtkMenuItem *item, AppWidgets *widgets);
void interface_repeat_off_activate(GtkMenuItem *item, AppWidgets *widgets);
void interface_repeat_one_activate(GtkMenuItem *item, AppWidgets *widgets);
void interface_repeat_all_activate(GtkMenuItem *item, AppWidgets *widgets);
// "clicked" of shuffle_button (on <-> off) and repeat_button (off -> one -> all -> off), with the
// banner of the new mode; the own D-Bus service's "shuffle" and "repeat" click them.
void interface_shuffle_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_repeat_clicked(GtkWidget *button, AppWidgets *widgets);

// Asks "plovan_delete_playlist"; any answer but No empties the queue from the main loop, makes
// the album button insensitive in view 1 and stops playback. Also the play-queue menu's "clear".
void interface_clear_playlist_activate(GtkMenuItem *item, AppWidgets *widgets);
// The help topic of the view shown: the main view while playing_button is sensitive, else the
// playback view.
void interface_help_activate(GtkMenuItem *item, AppWidgets *widgets);
// The about box: the player's name and version, closed by its button or Escape.
void interface_about_activate(GtkMenuItem *item, AppWidgets *widgets);
// Offers the phone remote package: when the remote program is installed and the user agrees,
// the Bluetooth send-file dialog is asked (system bus, blocking) to send the package; without the
// program a note says the package is not available.
void interface_install_activate(GtkMenuItem *item, AppWidgets *widgets);
// Runs the account editor.
void interface_accounts_activate(GtkMenuItem *item, AppWidgets *widgets);
// Runs the preferences dialog; on OK stores the play count and starts or closes the remote.
void interface_preferences_activate(GtkMenuItem *item, AppWidgets *widgets);

// The remote program whose presence decides the offer, and the package sent: /usr/bin/tcontrol
// and /usr/share/tunelark/TControl.sis, or the files named by TUNELARK_REMOTE_PROGRAM and
// TUNELARK_REMOTE_PACKAGE (tests; the project builds neither). Never NULL.
const char *interface_remote_program_path();
const char *interface_remote_package_path();
