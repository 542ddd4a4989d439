#pragma once

#include <gtk/gtk.h>

#include "ui/widgets/selection_image.h"

// Draws a list row's text (Pango markup) at an x origin that the list's code sets, over a
// selection skin that depends on whether the list has the keyboard focus.

#define PLOVAN_TYPE_CELL_RENDERER (plovan_cell_renderer_get_type())
#define PLOVAN_CELL_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), PLOVAN_TYPE_CELL_RENDERER, PlovanCellRenderer))
#define PLOVAN_IS_CELL_RENDERER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), PLOVAN_TYPE_CELL_RENDERER))

struct PlovanCellRenderer {
  GtkCellRenderer parent;
  gchar *text;                 // owned; NULL draws no text
  GdkColor *color;             // owned copy
  PangoFontDescription *font;  // owned; the list's font when NULL at drawing time
  gint x_origin;               // x of the cell in the list's window, set by the list's code
  SelectionImage focused;      // selection skin while the list has the focus
  SelectionImage unfocused;    // selection skin while it has not
};

struct PlovanCellRendererClass {
  GtkCellRendererClass parent_class;
};

GType plovan_cell_renderer_get_type();
GtkCellRenderer *plovan_cell_renderer_new();
void plovan_cell_renderer_set_color(PlovanCellRenderer *renderer, const GdkColor *color);
void plovan_cell_renderer_set_font(PlovanCellRenderer *renderer, const PangoFontDescription *font);
// Size of the renderer's font in Pango units; the font must have been set.
void plovan_cell_renderer_set_size(PlovanCellRenderer *renderer, gint size);
void plovan_cell_renderer_set_weight(PlovanCellRenderer *renderer, PangoWeight weight);
void plovan_cell_renderer_set_focus_file(PlovanCellRenderer *renderer, const gchar *file);
void plovan_cell_renderer_set_nofocus_file(PlovanCellRenderer *renderer, const gchar *file);

// Both renderers report their fixed size at their x origin, whatever the column offers.
void plovan_cell_get_size(GtkCellRenderer *cell, gint x_origin, gint *x_offset, gint *y_offset, gint *width,
                          gint *height);
