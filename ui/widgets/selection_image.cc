/*
 * Loads a selection skin on first use and paints it behind selected cells inside a buffered
 * drawing. cell_canvas_begin opens the paint and creates the GC, and cell_canvas_end must follow
 * to show the result and free the GC.
 */
#include "ui/widgets/selection_image.h"

namespace {

void release_pixmap(SelectionImage *image) {
  if (image->pixmap != nullptr) {
    g_object_unref(image->pixmap);
    // The null pointer is what makes draw_selection load the image again.
    image->pixmap = nullptr;
  }
  if (image->mask != nullptr) {
    g_object_unref(image->mask);
    image->mask = nullptr;
  }
}

// Copies the selection image over the cell's rectangle through its mask.
void draw_selection(CellCanvas *canvas, SelectionImage *image) {
  // Loading waits until here because it needs a window. After a failed load the pixmap stays null,
  // so the next selected cell tries again.
  if (image->pixmap == nullptr && image->file != nullptr)
    image->pixmap = gdk_pixmap_create_from_xpm(canvas->window, &image->mask, nullptr, image->file);
  if (image->pixmap == nullptr)
    return;
  gdk_gc_set_clip_mask(canvas->gc, image->mask);
  // Mask coordinates start at the clip origin, so it is moved to the cell's corner.
  gdk_gc_set_clip_origin(canvas->gc, canvas->rect.x, canvas->rect.y);
  gdk_draw_drawable(canvas->window, canvas->gc, image->pixmap, 0, 0, canvas->rect.x, canvas->rect.y, canvas->rect.width,
                    canvas->rect.height);
  // The text drawn next must not be cut by the selection's shape.
  gdk_gc_set_clip_mask(canvas->gc, nullptr);
}

}  // namespace

void selection_image_set_file(SelectionImage *image, const gchar *file) {
  g_free(image->file);
  // g_strdup returns NULL for NULL, which is how selection_image_clear empties the struct.
  image->file = g_strdup(file);
  release_pixmap(image);
}

void selection_image_clear(SelectionImage *image) {
  selection_image_set_file(image, nullptr);
}

CellCanvas cell_canvas_begin(GdkWindow *window, GtkWidget *list, const GdkRectangle *background, int x, int width,
                             GtkCellRendererState flags, SelectionImage *focused, SelectionImage *unfocused) {
  CellCanvas canvas{window, gdk_gc_new(window), {x, background->y, width, background->height}};
  gdk_window_begin_paint_rect(window, &canvas.rect);
  if (flags & GTK_CELL_RENDERER_SELECTED)
    draw_selection(&canvas, GTK_WIDGET_HAS_FOCUS(list) ? focused : unfocused);
  return canvas;
}

void cell_canvas_end(CellCanvas *canvas) {
  // Copies the buffered drawing to the window.
  gdk_window_end_paint(canvas->window);
  g_object_unref(canvas->gc);
  canvas->gc = nullptr;
}
