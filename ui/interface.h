// The main window: its building and freeing, and its navigation (library ui_screens).
#pragma once

#include <glib.h>

struct AppWidgets;
typedef struct _GtkWidget GtkWidget;

// Builds the 800x480 main window and every widget the core drives into the record; FALSE when
// the window cannot be made. Main thread.
gboolean interface_create_widgets(AppWidgets *widgets);
// Destroys the main window, if any, and frees the record. NULL is accepted. Main thread, under
// the GDK lock.
void interface_free(AppWidgets *widgets);
// Shows the browse view with the focus on the browse list (start-up). Main thread.
void interface_init_view(AppWidgets *widgets);
// Hides what only a later state shows (the library button). Main thread.
void interface_hide_startup_widgets(AppWidgets *widgets);

// One volume step up or down (the hardware keys, the search dialog's F7 and F8). TRUE. Main
// thread.
gboolean interface_volume_up(AppWidgets *widgets);
gboolean interface_volume_down(AppWidgets *widgets);

// Slides back to the browse view. Main thread, under the GDK lock.
void interface_go_back(AppWidgets *widgets);

// The window's minimize button's "clicked": iconifies the main window. Main thread, under the GDK
// lock.
void interface_minimize_clicked(GtkWidget *button, AppWidgets *widgets);
// Every close button's "clicked" and the main menu's close item: asks before quitting. TRUE.
// Main thread, under the GDK lock.
gboolean interface_exit_clicked(GtkWidget *widget, AppWidgets *widgets);
// Quits without asking: the transport thread takes no more requests, the member is signed out,
// the applet and the remote are told, the main loop ends. Main thread, under the GDK lock.
void interface_quit(AppWidgets *widgets);
