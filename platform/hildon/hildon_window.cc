/*
 * Adds to a plain GtkWindow a flag that follows the full-screen state.
 */
#include "platform/hildon/hildon_window.h"

G_DEFINE_TYPE(HildonWindow, hildon_window, GTK_TYPE_WINDOW)

namespace {

gboolean window_state_event(GtkWidget *widget, GdkEventWindowState *event) {
  // Events about other state bits, such as iconified, leave the flag alone: new_window_state is
  // read only when the full-screen bit itself changed. The parent class's handler still gets every
  // event.
  if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
    HILDON_WINDOW(widget)->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  auto *parent = GTK_WIDGET_CLASS(hildon_window_parent_class);
  return parent->window_state_event != nullptr ? parent->window_state_event(widget, event) : FALSE;
}

}  // namespace

static void hildon_window_class_init(HildonWindowClass *klass) {
  GTK_WIDGET_CLASS(klass)->window_state_event = window_state_event;
}

static void hildon_window_init(HildonWindow *window) {
  window->fullscreen = FALSE;
}

GtkWidget *hildon_window_new() {
  return GTK_WIDGET(g_object_new(HILDON_TYPE_WINDOW, nullptr));
}
