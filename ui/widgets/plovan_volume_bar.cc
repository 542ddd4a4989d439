/*
 * Draws a bar image with a knob at the adjustment's value and sets that value directly from the
 * pointer column. Press, motion and release all go through set_value_from_pointer, which writes
 * the field without emitting value_changed; motion and release then emit the widget's own signals.
 * Changes made to the adjustment elsewhere arrive at on_adjustment_changed, which clamps and
 * redraws. The grab lasts as long as pressed_button is non-zero, and end_press clears both.
 */
#include "ui/widgets/plovan_volume_bar.h"

#include <algorithm>

#include "ui/widgets/background.h"
#include "ui/widgets/bar_support.h"
#include "ui/widgets/drawing.h"

G_DEFINE_TYPE(PlovanVolumeBar, plovan_volume_bar, GTK_TYPE_DRAWING_AREA)

namespace {

guint dragged_signal;
guint release_signal;

// The value's position in its range, 0 for an empty range.
double value_fraction(const GtkAdjustment *adjustment) {
  double range = adjustment->upper - adjustment->lower;
  // The test also guards the division when upper equals lower.
  return range > 0.0 ? adjustment->value / range : 0.0;
}

// Keeps the value within its bounds without telling anyone, and redraws.
void on_adjustment_changed(PlovanVolumeBar *bar) {
  // Serves both adjustment signals. Writing the field directly raises no signal, so the handler
  // cannot call itself again through this correction.
  bar->adjustment->value = adjustment_clamped_value(bar->adjustment);
  gtk_widget_queue_draw(GTK_WIDGET(bar));
}

gboolean plovan_volume_bar_expose(GtkWidget *widget, GdkEventExpose *) {
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(widget);
  // The knob is placed relative to the bar image, so without that image neither is drawn.
  if (bar->bar == nullptr)
    return FALSE;
  draw_pixbuf_centred(widget, bar->bar);
  if (bar->knob == nullptr)
    return FALSE;
  int width = 0, height = 0;
  gdk_drawable_get_size(widget->window, &width, &height);
  int left = centred_origin(width, gdk_pixbuf_get_width(bar->bar));
  double centre = left;
  // With the bar's left edge at 10, a width of 100 and a value of 0.25 in the range 0 to 1, the
  // centre is 35, and a knob 10 wide starts at 30. At either end half the knob reaches past the
  // bar. Without an adjustment it rests at the left end.
  if (bar->adjustment != nullptr)
    centre += value_fraction(bar->adjustment) * gdk_pixbuf_get_width(bar->bar);
  draw_pixbuf(widget->window, bar->knob, static_cast<int>(centre - gdk_pixbuf_get_width(bar->knob) * 0.5),
              static_cast<int>(height * 0.5 - gdk_pixbuf_get_height(bar->knob) * 0.5));
  return FALSE;
}

// Sets the value from pointer column x, quietly: callers learn of it through "dragged" and
// "button_release".
void set_value_from_pointer(PlovanVolumeBar *bar, int x) {
  GtkWidget *widget = GTK_WIDGET(bar);
  if (widget->window == nullptr || bar->bar == nullptr)
    return;
  if (bar->adjustment != nullptr) {
    int width = 0, height = 0;
    gdk_drawable_get_size(widget->window, &width, &height);
    int bar_width = gdk_pixbuf_get_width(bar->bar);
    double left = width * 0.5 - bar_width * 0.5;
    // In a window 120 wide a bar of 100 starts at 10, so column 60 gives 50 / 100 = 0.5 for the
    // range 0 to 1. Columns beside the bar give values below 0 or above 1, which the clamp turns
    // into the ends.
    double value = (x - left) / bar_width * (bar->adjustment->upper - bar->adjustment->lower);
    bar->adjustment->value = std::clamp(value, 0.0, 1.0);
  }
  // No signal reaches on_adjustment_changed from the write above, so the redraw has to be queued
  // here.
  gtk_widget_queue_draw(widget);
}

gboolean plovan_volume_bar_press(GtkWidget *widget, GdkEventButton *event) {
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(widget);
  // A second button pressed during a hold replaces pressed_button but adds no second grab, since
  // end_press removes just one.
  if (bar->pressed_button == 0)
    gtk_grab_add(widget);
  bar->pressed_button = static_cast<guint8>(event->button);
  // The value jumps to the pointer at once, but no signal is emitted for the press itself.
  set_value_from_pointer(bar, static_cast<int>(event->x));
  return FALSE;
}

gboolean plovan_volume_bar_motion(GtkWidget *widget, GdkEventMotion *) {
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(widget);
  if (bar->pressed_button == 0)
    return FALSE;
  int x = 0, y = 0;
  if (pointer_holds_button(widget, bar->pressed_button, &x, &y)) {
    // The value is stored before the signal, so a handler of "dragged" can read the new position
    // from the adjustment.
    set_value_from_pointer(bar, x);
    g_signal_emit(bar, dragged_signal, 0);
  }
  return FALSE;
}

// Ends a press and its grab.
void end_press(PlovanVolumeBar *bar) {
  // The test must come before the field is cleared, as pressed_button is the record that a grab
  // was added.
  if (bar->pressed_button != 0)
    gtk_grab_remove(GTK_WIDGET(bar));
  bar->pressed_button = 0;
}

gboolean plovan_volume_bar_release(GtkWidget *widget, GdkEventButton *event) {
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(widget);
  // The release point sets the final value, so it counts even when no motion event reported it.
  // The signal follows once the value is stored and the grab is gone.
  set_value_from_pointer(bar, static_cast<int>(event->x));
  end_press(bar);
  g_signal_emit(bar, release_signal, 0);
  return FALSE;
}

// A bar hidden while held never sees the release: end the press here, so that its grab does not
// outlive it, and callers still get the "button_release" that closes every press.
void plovan_volume_bar_unmap(GtkWidget *widget) {
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(widget);
  if (bar->pressed_button != 0) {
    // Clearing the press before emitting keeps a handler that causes another unmap from producing
    // a second signal. The value stays as the last press or motion left it.
    end_press(bar);
    g_signal_emit(bar, release_signal, 0);
  }
  GTK_WIDGET_CLASS(plovan_volume_bar_parent_class)->unmap(widget);
}

void plovan_volume_bar_destroy(GtkObject *object) {
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(object);
  // Drops a grab still held when the widget is destroyed. On a repeated destroy pressed_button is
  // already 0, so no grab is removed twice.
  end_press(bar);
  replace_pixbuf(&bar->bar, nullptr);
  replace_pixbuf(&bar->knob, nullptr);
  adjustment_unbind(GTK_WIDGET(bar), &bar->adjustment);
  GTK_OBJECT_CLASS(plovan_volume_bar_parent_class)->destroy(object);
}

}  // namespace

// Has to stay a file-level static outside the unnamed namespace, where G_DEFINE_TYPE declared it.
static void plovan_volume_bar_class_init(PlovanVolumeBarClass *klass) {
  GTK_OBJECT_CLASS(klass)->destroy = plovan_volume_bar_destroy;
  GtkWidgetClass *widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->button_press_event = plovan_volume_bar_press;
  widget_class->button_release_event = plovan_volume_bar_release;
  widget_class->motion_notify_event = plovan_volume_bar_motion;
  widget_class->expose_event = plovan_volume_bar_expose;
  widget_class->unmap = plovan_volume_bar_unmap;
  BarSignals signals = bar_signals_register(G_TYPE_FROM_CLASS(klass), G_STRUCT_OFFSET(PlovanVolumeBarClass, dragged),
                                            G_STRUCT_OFFSET(PlovanVolumeBarClass, button_release));
  dragged_signal = signals.dragged;
  release_signal = signals.button_release;
}

static void plovan_volume_bar_init(PlovanVolumeBar *bar) {
  bar_add_events(GTK_WIDGET(bar));
}

GtkWidget *plovan_volume_bar_new(GtkAdjustment *adjustment) {
  GtkWidget *widget = GTK_WIDGET(g_object_new(PLOVAN_TYPE_VOLUME_BAR, nullptr));
  plovan_volume_bar_set_adjustment(widget, adjustment != nullptr ? adjustment : adjustment_new_default());
  return widget;
}

void plovan_volume_bar_set_adjustment(GtkWidget *widget, GtkAdjustment *adjustment) {
  // A null adjustment leaves the current one bound rather than removing it.
  if (widget == nullptr || adjustment == nullptr)
    return;
  PlovanVolumeBar *bar = PLOVAN_VOLUME_BAR(widget);
  adjustment_bind(widget, &bar->adjustment, adjustment, G_CALLBACK(on_adjustment_changed),
                  G_CALLBACK(on_adjustment_changed));
  // Applies the bounds to the new adjustment's starting value and redraws, without waiting for its
  // first signal.
  on_adjustment_changed(bar);
}

GtkAdjustment *plovan_volume_bar_get_adjustment(GtkWidget *widget) {
  return widget != nullptr ? PLOVAN_VOLUME_BAR(widget)->adjustment : nullptr;
}

void plovan_volume_bar_set_bar_pixbuf_file(GtkWidget *widget, const gchar *file) {
  if (widget != nullptr)
    replace_pixbuf(&PLOVAN_VOLUME_BAR(widget)->bar, load_pixbuf(file));
}

void plovan_volume_bar_set_knob_pixbuf_file(GtkWidget *widget, const gchar *file) {
  if (widget != nullptr)
    replace_pixbuf(&PLOVAN_VOLUME_BAR(widget)->knob, load_pixbuf(file));
}

void plovan_volume_bar_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  plovan_widget_set_background_file(widget, file, parent_relative);
}
