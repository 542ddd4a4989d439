#pragma once

#include <gtk/gtk.h>

#include "ui/widgets/scroll_bar_geometry.h"

// The vertical scroll bar of the program's lists and text panes: a trough image, a thumb built
// from a top, a tiled middle and a bottom image, arrow zones of 20 pixels at both ends that step
// the value, a trough that pages it and a thumb that can be dragged.

#define PLOVAN_TYPE_SCROLL_BAR (plovan_scroll_bar_get_type())
#define PLOVAN_SCROLL_BAR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_SCROLL_BAR, PlovanScrollBar))
#define PLOVAN_IS_SCROLL_BAR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_SCROLL_BAR))

// Interval at which a held arrow or trough press repeats.
inline constexpr guint plovan_scroll_bar_repeat_ms = 100;

struct PlovanScrollBar {
  GtkDrawingArea parent;
  GdkPixbuf *trough;          // owned; its height is the thumb's travel
  GdkPixbuf *thumb_top;       // owned
  GdkPixbuf *thumb_middle;    // owned, tiled between the caps
  GdkPixbuf *thumb_bottom;    // owned
  gint thumb_width;           // widest of the three thumb images
  gint thumb_length;          // from the page size, at least 30
  GtkAdjustment *adjustment;  // one reference
  guint8 pressed_button;      // 0 when none
  gint cached_value, cached_lower, cached_upper;
  gint last_x, last_y;     // pointer at the last press, drag step or release
  gint thumb_drag;         // the thumb follows the pointer
  guint repeat_timer;      // the held press's repeat timer, 0 when none
  ScrollZone repeat_zone;  // zone the held press repeats in
  gdouble repeat_delta;    // step or page applied at each repeat
};

struct PlovanScrollBarClass {
  GtkDrawingAreaClass parent_class;
  void (*dragged)(PlovanScrollBar *bar);
  void (*button_release)(PlovanScrollBar *bar);
};

GType plovan_scroll_bar_get_type();
GtkWidget *plovan_scroll_bar_new(GtkAdjustment *adjustment);
void plovan_scroll_bar_set_adjustment(GtkWidget *widget, GtkAdjustment *adjustment);
GtkAdjustment *plovan_scroll_bar_get_adjustment(GtkWidget *widget);
void plovan_scroll_bar_set_pixbuf_file(GtkWidget *widget, const gchar *file);
void plovan_scroll_bar_set_part_pixbuf_files(GtkWidget *widget, const gchar *top, const gchar *middle,
                                             const gchar *bottom);
// Sets the value, clamped into lower .. upper - page size.
void plovan_scroll_bar_set_value(GtkWidget *widget, gdouble value);
void plovan_scroll_bar_set_background_file(GtkWidget *widget, const gchar *file, gboolean parent_relative);

// The bar's geometry as it stands (window, images, adjustment).
ScrollGeometry plovan_scroll_bar_geometry(PlovanScrollBar *bar);
