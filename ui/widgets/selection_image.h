#pragma once

#include <gtk/gtk.h>

// A selection skin of the list cell renderers: its file, and the server-side pixmap and mask made
// from it at the first selected drawing.
struct SelectionImage {
  gchar *file;
  GdkPixmap *pixmap;
  GdkBitmap *mask;
};

// Forgets the pixmap and keeps a copy of the new file name (NULL keeps none).
void selection_image_set_file(SelectionImage *image, const gchar *file);

// Releases the file name, pixmap and mask.
void selection_image_clear(SelectionImage *image);

// Everything a cell renderer draws into: its rectangle in the list's window, and a GC there.
struct CellCanvas {
  GdkWindow *window;
  GdkGC *gc;
  GdkRectangle rect;
};

// Starts drawing a cell at x origin `x` across `width` over the row of `background`: a
// double-buffered GC on the window, with the focused or unfocused selection image behind a
// selected row. Finish with cell_canvas_end.
CellCanvas cell_canvas_begin(GdkWindow *window, GtkWidget *list, const GdkRectangle *background, int x, int width,
                             GtkCellRendererState flags, SelectionImage *focused, SelectionImage *unfocused);

void cell_canvas_end(CellCanvas *canvas);
