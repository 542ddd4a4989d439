/*
 * Pops up a menu on a widget after a long still press of button 1, or at once on button 3. Setup
 * attaches one heap record to the widget and hands it to the three pointer handlers, the timer and
 * the menu placement. A press stores its point and time in the record and starts the timer;
 * release or too much movement stops it, and expiry opens the menu. The last placement is kept
 * file-wide for tests to read.
 */
#include "platform/hildon/tap_and_hold.h"

#include <cstdlib>

namespace {

constexpr const char *setup_key = "tap-and-hold";
// How far the pointer may wander while held before the press no longer counts as still.
constexpr int still_pixels = 8;

// One widget's long-press menu; freed with the widget. Main thread.
struct Hold {
  GtkWidget *widget;
  GtkWidget *menu;  // one reference
  GtkMenuPositionFunc position;
  guint timer;  // the running hold, 0 when none
  gint x, y;    // screen point of the press
  guint32 time;
};

gint last_x = 0, last_y = 0;  // main thread

// The press point is the default; a caller's position function starts from it and may change it.
// The result is recorded after that call, so it is the caller's final choice.
void place(GtkMenu *menu, gint *x, gint *y, gboolean *push_in, gpointer data) {
  auto *hold = static_cast<Hold *>(data);
  *x = hold->x;
  *y = hold->y;
  if (hold->position != nullptr)
    hold->position(menu, x, y, push_in, hold->widget);
  last_x = *x;
  last_y = *y;
}

void pop_up(Hold *hold, guint button) {
  gtk_menu_popup(GTK_MENU(hold->menu), nullptr, nullptr, place, hold, button, hold->time);
}

void stop_timer(Hold *hold) {
  if (hold->timer != 0) {
    g_source_remove(hold->timer);
    hold->timer = 0;
  }
}

gboolean held(gpointer data) {
  auto *hold = static_cast<Hold *>(data);
  // The source ends with this call's FALSE, so its id is cleared before anything can try to remove
  // it.
  hold->timer = 0;
  // GLib runs timeouts outside the GDK lock, unlike signal handlers, so it is taken here around
  // the GTK call.
  gdk_threads_enter();
  pop_up(hold, 1);
  gdk_threads_leave();
  return FALSE;
}

gboolean pressed(GtkWidget *, GdkEventButton *event, Hold *hold) {
  // Double and triple clicks arrive as extra events of other types and must not restart the hold.
  if (event->type != GDK_BUTTON_PRESS)
    return FALSE;
  hold->x = static_cast<gint>(event->x_root);
  hold->y = static_cast<gint>(event->y_root);
  hold->time = event->time;
  stop_timer(hold);
  if (event->button == 3) {
    pop_up(hold, 3);
    return TRUE;
  }
  if (event->button == 1)
    hold->timer = g_timeout_add(tap_and_hold_ms, held, hold);
  return FALSE;
}

gboolean released(GtkWidget *, GdkEventButton *, Hold *hold) {
  stop_timer(hold);
  return FALSE;
}

gboolean moved(GtkWidget *, GdkEventMotion *event, Hold *hold) {
  // The distance is checked per axis from the press point: pressed at x 100, moving to 108 keeps
  // the hold and 109 ends it.
  if (std::abs(static_cast<gint>(event->x_root) - hold->x) > still_pixels ||
      std::abs(static_cast<gint>(event->y_root) - hold->y) > still_pixels)
    stop_timer(hold);
  return FALSE;
}

void free_hold(gpointer data) {
  auto *hold = static_cast<Hold *>(data);
  // The timer carries this record as its data, so it has to go before the record is deleted.
  stop_timer(hold);
  gtk_widget_destroy(hold->menu);
  g_object_unref(hold->menu);
  delete hold;
}

}  // namespace

void gtk_widget_tap_and_hold_setup(GtkWidget *widget, GtkWidget *menu, GtkMenuPositionFunc position, guint) {
  if (!GTK_IS_WIDGET(widget) || !GTK_IS_MENU(menu))
    return;
  auto *hold = new Hold{widget, GTK_WIDGET(g_object_ref_sink(menu)), position, 0, 0, 0, GDK_CURRENT_TIME};
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(pressed), hold);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(released), hold);
  g_signal_connect(widget, "motion-notify-event", G_CALLBACK(moved), hold);
  g_object_set_data_full(G_OBJECT(widget), setup_key, hold, free_hold);
}

gboolean tap_and_hold_trigger(GtkWidget *widget, gint x, gint y) {
  auto *hold = static_cast<Hold *>(widget != nullptr ? g_object_get_data(G_OBJECT(widget), setup_key) : nullptr);
  if (hold == nullptr)
    return FALSE;
  hold->x = x;
  hold->y = y;
  hold->time = GDK_CURRENT_TIME;
  pop_up(hold, 0);
  return TRUE;
}

void tap_and_hold_last_position(gint *x, gint *y) {
  *x = last_x;
  *y = last_y;
}
