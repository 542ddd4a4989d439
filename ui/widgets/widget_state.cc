/*
 * Passes the wanted state on to GTK's show, hide and sensitivity calls, after a check for NULL.
 */
#include "ui/widgets/widget_state.h"

void widget_set_shown(GtkWidget *widget, bool shown) {
  if (widget == nullptr)
    return;
  if (shown)
    gtk_widget_show(widget);
  else
    gtk_widget_hide(widget);
}

void widget_set_sensitive(GtkWidget *widget, bool sensitive) {
  if (widget != nullptr)
    gtk_widget_set_sensitive(widget, sensitive);
}
