#pragma once

#include <gtk/gtk.h>

// The platform's top-level window: a GtkWindow that keeps track of being full screen in its
// class's window-state handler, which the program calls once itself after making it full screen.
#define HILDON_TYPE_WINDOW (hildon_window_get_type())
#define HILDON_WINDOW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), HILDON_TYPE_WINDOW, HildonWindow))
#define HILDON_IS_WINDOW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), HILDON_TYPE_WINDOW))
#define HILDON_WINDOW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), HILDON_TYPE_WINDOW, HildonWindowClass))

struct HildonWindow {
  GtkWindow parent;
  gboolean fullscreen;  // the last window state said full screen
};

struct HildonWindowClass {
  GtkWindowClass parent_class;
};

GType hildon_window_get_type();
GtkWidget *hildon_window_new();
