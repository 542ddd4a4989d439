#pragma once

#include <gtk/gtk.h>

#include "ui/widgets/selection_image.h"

// Draws a list row's icon at an x origin that the list's code sets, over the same selection skins
// as the text renderer.

#define PLOVAN_TYPE_CELL_RENDERER_PIXBUF (plovan_cell_renderer_pixbuf_get_type())
#define PLOVAN_CELL_RENDERER_PIXBUF(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_CELL_RENDERER_PIXBUF, PlovanCellRendererPixbuf))
#define PLOVAN_IS_CELL_RENDERER_PIXBUF(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_CELL_RENDERER_PIXBUF))

struct PlovanCellRendererPixbuf {
  GtkCellRenderer parent;
  GdkPixbuf *pixbuf;         // one reference; NULL draws no icon
  SelectionImage focused;    // selection skin while the list has the focus
  SelectionImage unfocused;  // selection skin while it has not
  gint x_origin;             // x of the cell in the list's window, set by the list's code
};

struct PlovanCellRendererPixbufClass {
  GtkCellRendererClass parent_class;
};

GType plovan_cell_renderer_pixbuf_get_type();
GtkCellRenderer *plovan_cell_renderer_pixbuf_new();
void plovan_cell_renderer_pixbuf_set_focus_file(PlovanCellRendererPixbuf *renderer, const gchar *file);
void plovan_cell_renderer_pixbuf_set_nofocus_file(PlovanCellRendererPixbuf *renderer, const gchar *file);
