/*
 * Ties a bar widget to its pointer events and its GtkAdjustment. The slot owns one reference to
 * the adjustment, and the widget pointer is the handlers' data, by which unbinding finds them
 * again.
 */
#include "ui/widgets/bar_support.h"

#include <algorithm>
#include <cmath>

BarSignals bar_signals_register(GType type, guint dragged_offset, guint release_offset) {
  auto flags = static_cast<GSignalFlags>(G_SIGNAL_RUN_FIRST | G_SIGNAL_ACTION);
  return {g_signal_new("dragged", type, flags, dragged_offset, nullptr, nullptr, g_cclosure_marshal_VOID__VOID,
                       G_TYPE_NONE, 0),
          g_signal_new("button_release", type, flags, release_offset, nullptr, nullptr, g_cclosure_marshal_VOID__VOID,
                       G_TYPE_NONE, 0)};
}

void bar_add_events(GtkWidget *widget) {
  gtk_widget_add_events(widget, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK |
                                    GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
}

void adjustment_unbind(GtkWidget *widget, GtkAdjustment **slot) {
  if (*slot == nullptr)
    return;
  g_signal_handlers_disconnect_matched(*slot, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, widget);
  g_object_unref(*slot);
  *slot = nullptr;
}

void adjustment_bind(GtkWidget *widget, GtkAdjustment **slot, GtkAdjustment *adjustment, GCallback on_changed,
                     GCallback on_value_changed) {
  // Taken before the unbind: if *slot holds the last reference to this same adjustment, releasing
  // it first would destroy it. Sinking also claims a new adjustment's floating reference.
  g_object_ref_sink(adjustment);
  adjustment_unbind(widget, slot);
  *slot = adjustment;
  g_signal_connect_swapped(adjustment, "changed", on_changed, widget);
  g_signal_connect_swapped(adjustment, "value_changed", on_value_changed, widget);
}

double adjustment_clamped_value(const GtkAdjustment *adjustment) {
  // A value of 0 / 0 compares unequal to everything, itself included: it would never settle.
  if (std::isnan(adjustment->value))
    return adjustment->lower;
  // Narrowed before the limits apply, so rounding cannot carry the result past them: 0.1 becomes
  // about 0.1000000015, and an upper of 0.1 brings it back.
  double value = static_cast<float>(adjustment->value);
  value = std::max(value, adjustment->lower);
  return std::min(value, adjustment->upper);
}

GtkAdjustment *adjustment_new_default() {
  return GTK_ADJUSTMENT(gtk_adjustment_new(0.0, 0.0, 1.0, 0.1, 0.1, 1.0));
}

bool pointer_holds_button(GtkWidget *widget, guint8 button, int *x, int *y) {
  GdkModifierType state = static_cast<GdkModifierType>(0);
  // With motion hints selected, this query also lets GDK send the next motion event.
  gdk_window_get_pointer(widget->window, x, y, &state);
  // Stays 0 for other buttons, which makes the answer false.
  guint mask = 0;
  switch (button) {
    case 1:
      mask = GDK_BUTTON1_MASK;
      break;
    case 2:
      mask = GDK_BUTTON2_MASK;
      break;
    case 3:
      mask = GDK_BUTTON3_MASK;
      break;
    default:
      break;
  }
  return (state & mask) != 0;
}
