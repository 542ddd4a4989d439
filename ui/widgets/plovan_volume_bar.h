#pragma once

#include <gtk/gtk.h>

// The horizontal value bar of the now-playing view (volume, playback position): a bar image with a
// knob placed by the value, set straight from the pointer while a button is held.

#define PLOVAN_TYPE_VOLUME_BAR (plovan_volume_bar_get_type())
#define PLOVAN_VOLUME_BAR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_VOLUME_BAR, PlovanVolumeBar))
#define PLOVAN_IS_VOLUME_BAR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_VOLUME_BAR))

struct PlovanVolumeBar {
  GtkDrawingArea parent;
  GdkPixbuf *bar;             // owned; its width is the value's range in pixels
  GdkPixbuf *knob;            // owned
  GtkAdjustment *adjustment;  // one reference; used in the range 0.0 to 1.0
  guint8 pressed_button;      // 0 when none
};

struct PlovanVolumeBarClass {
  GtkDrawingAreaClass parent_class;
  void (*dragged)(PlovanVolumeBar *bar);
  void (*button_release)(PlovanVolumeBar *bar);
};

GType plovan_volume_bar_get_type();
GtkWidget *plovan_volume_bar_new(GtkAdjustment *adjustment);
void plovan_volume_bar_set_adjustment(GtkWidget *widget, GtkAdjustment *adjustment);
GtkAdjustment *plovan_volume_bar_get_adjustment(GtkWidget *widget);
void plovan_volume_bar_set_bar_pixbuf_file(GtkWidget *widget, const gchar *file);
void plovan_volume_bar_set_knob_pixbuf_file(GtkWidget *widget, const gchar *file);
void plovan_volume_bar_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);
