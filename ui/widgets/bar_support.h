#pragma once

#include <gtk/gtk.h>

// Helpers shared by the scroll bar and the value bar: their signals and events, binding a widget to
// its adjustment, clamping the value, and following a held pointer button.

// Ids of a bar's signals.
struct BarSignals {
  guint dragged;
  guint button_release;
};

// Registers "dragged" and "button_release" on a bar class whose class structure has slots of
// those names at the given offsets.
BarSignals bar_signals_register(GType type, guint dragged_offset, guint release_offset);

// Asks for the events a bar handles: exposure, motion hints and button presses and releases.
void bar_add_events(GtkWidget *widget);

// Disconnects the widget's handlers from *slot and releases it; *slot becomes NULL.
void adjustment_unbind(GtkWidget *widget, GtkAdjustment **slot);

// Binds the widget to `adjustment` (taking a reference) and connects its "changed" and
// "value_changed" signals to the two handlers, which receive the widget.
void adjustment_bind(GtkWidget *widget, GtkAdjustment **slot, GtkAdjustment *adjustment, GCallback on_changed,
                     GCallback on_value_changed);

// The adjustment's value in single precision, raised to lower and lowered to upper; lower for a
// value that is not a number.
double adjustment_clamped_value(const GtkAdjustment *adjustment);

// A new adjustment 0..1 with step and page increments 0.1 and page size 1.
GtkAdjustment *adjustment_new_default();

// Reads the pointer over the widget's window; true when the held `button` (1 to 3) is still
// down, with the pointer's position in x and y.
bool pointer_holds_button(GtkWidget *widget, guint8 button, int *x, int *y);
