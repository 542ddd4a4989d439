// Handlers that the main window's tables and keys connect or call, whose behaviour belongs to the
// screens: the now-playing view (ui_nowplaying), the main menu and the album and artist pages
// (ui_pages; the pages' handlers are declared here). Tests link ui_nowplaying_fake and
// ui_pages_fake, which record the calls.
//
// Threads: main thread, from GTK's event dispatch or the window's keys, with the GDK lock held;
// the page fills are idle callbacks that take the lock themselves.
#pragma once

#include <gtk/gtk.h>

// The main menu's and the now-playing view's handlers are declared by their own libraries.
#include "ui/nowplaying.h"
#include "ui/pages/main_menu.h"

struct AppWidgets;

// Album and artist pages.
gboolean album_view_set_data_idle(gpointer widgets);
gboolean artist_view2_set_data_idle(gpointer widgets);
void album_view_rocker_select(AppWidgets *widgets);
void artist_view2_rocker_select(AppWidgets *widgets);
gboolean album_view_tree_press_event(GtkWidget *view, GdkEventButton *event, AppWidgets *widgets);
gboolean artist_view2_tree_press_event(GtkWidget *view, GdkEventButton *event, AppWidgets *widgets);
gboolean artist_view2_title_released(GtkWidget *label, GdkEventButton *event, AppWidgets *widgets);
void interface_review_button_clicked(GtkWidget *button, AppWidgets *widgets);
gboolean interface_review_title_released(GtkWidget *label, GdkEventButton *event, AppWidgets *widgets);
void interface_artist_main_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_website_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_singles_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_contemporaries_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_compilations_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_influences_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_artist_others_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_rate_clicked(GtkWidget *button, AppWidgets *widgets);
void interface_meta_top_clicked(GtkWidget *label, AppWidgets *widgets);
void interface_meta_middle_clicked(GtkWidget *label, AppWidgets *widgets);
void interface_meta_bottom_clicked(GtkWidget *label, AppWidgets *widgets);
void interface_add_to_library_clicked(GtkWidget *button, AppWidgets *widgets);
