/*
 * Registers a drawing area that paints nothing itself and leaves its look to
 * plovan_widget_set_background_file.
 */
#include "ui/widgets/plovan_separator.h"

#include "ui/widgets/background.h"

G_DEFINE_TYPE(PlovanSeparator, plovan_separator, GTK_TYPE_DRAWING_AREA)

namespace {

// Only the background pixmap shows.
gboolean plovan_separator_expose(GtkWidget *, GdkEventExpose *) {
  return FALSE;
}

}  // namespace

static void plovan_separator_class_init(PlovanSeparatorClass *klass) {
  GTK_WIDGET_CLASS(klass)->expose_event = plovan_separator_expose;
}

static void plovan_separator_init(PlovanSeparator *) {}

GtkWidget *plovan_separator_new() {
  // The new widget carries a floating reference, which the container it is added to takes over; a
  // caller that keeps it elsewhere must sink it.
  return GTK_WIDGET(g_object_new(PLOVAN_TYPE_SEPARATOR, nullptr));
}

void plovan_separator_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative) {
  plovan_widget_set_background_file(widget, file, parent_relative);
}
