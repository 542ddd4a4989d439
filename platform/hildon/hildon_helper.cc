#include "platform/hildon/hildon_helper.h"

#include "platform/hildon/hildon_banner.h"

namespace {

constexpr const char *message_key = "hildon-insensitive-message";

// The widget under the press, or its nearest ancestor, that carries a message and is insensitive.
GtkWidget *insensitive_target(GdkEvent *event) {
  GtkWidget *widget = gtk_get_event_widget(event);
  if (widget == nullptr || gtk_widget_is_sensitive(widget))
    return nullptr;
  // Under a grab, presses outside the grabbing widget go nowhere.
  GtkWidget *grab = gtk_grab_get_current();
  if (grab != nullptr && widget != grab && !gtk_widget_is_ancestor(widget, grab))
    return nullptr;
  for (; widget != nullptr; widget = widget->parent) {
    if (g_object_get_data(G_OBJECT(widget), message_key) != nullptr)
      return gtk_widget_is_sensitive(widget) ? nullptr : widget;
  }
  return nullptr;
}

guint insensitive_press = 0;  // the signal's id once registered (main thread)

// GTK swallows presses on insensitive widgets without a signal, so the press is seen on its way
// into GTK's own dispatch.
void dispatch(GdkEvent *event, gpointer) {
  if (event->type == GDK_BUTTON_PRESS && insensitive_press != 0) {
    GtkWidget *pressed = gtk_get_event_widget(event);
    if (pressed != nullptr && !gtk_widget_is_sensitive(pressed))
      g_signal_emit(pressed, insensitive_press, 0);
  }
  if (event->type == GDK_BUTTON_PRESS) {
    if (GtkWidget *widget = insensitive_target(event)) {
      auto *message = static_cast<const gchar *>(g_object_get_data(G_OBJECT(widget), message_key));
      hildon_banner_show_information(widget, nullptr, message);
    }
  }
  gtk_main_do_event(event);
}

void install_dispatch() {
  static bool installed = false;
  if (!installed) {
    gdk_event_handler_set(dispatch, nullptr, nullptr);
    installed = true;
  }
}

}  // namespace

void hildon_helper_watch_insensitive_press() {
  if (insensitive_press == 0)
    insensitive_press = g_signal_new("insensitive-press", GTK_TYPE_WIDGET, G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr,
                                     g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  install_dispatch();
}

void hildon_helper_set_insensitive_message(GtkWidget *widget, const gchar *message) {
  install_dispatch();
  g_object_set_data_full(G_OBJECT(widget), message_key, g_strdup(message), g_free);
}
