#pragma once

#include <gtk/gtk.h>

// The platform's long press: a still press of button 1 held for tap_and_hold_ms (or a press of
// button 3) pops `menu` up over `widget`, placed by `position` (called with the press's screen
// point and `widget` as data). `flags` is kept for the platform's signature; 0 is the only value.
// Main thread.
inline constexpr guint tap_and_hold_ms = 800;
void gtk_widget_tap_and_hold_setup(GtkWidget *widget, GtkWidget *menu, GtkMenuPositionFunc position, guint flags);

// Test hooks.
// Pops the menu as a hold at screen point (x, y) would; FALSE when `widget` has no such menu.
gboolean tap_and_hold_trigger(GtkWidget *widget, gint x, gint y);
// Where the last popup's position function placed the menu.
void tap_and_hold_last_position(gint *x, gint *y);
