/*
 * Places pixbufs on GDK drawables and clears the pixbuf and source-id slots that widgets keep, so
 * that repeated cleanup is harmless.
 */
#include "ui/widgets/drawing.h"

#include "ui/widgets/skin_images.h"

void draw_pixbuf(GdkDrawable *drawable, GdkPixbuf *pixbuf, int x, int y) {
  gdk_draw_pixbuf(drawable, nullptr, pixbuf, 0, 0, x, y, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                  GDK_RGB_DITHER_NORMAL, 0, 0);
}

void draw_pixbuf_centred(GtkWidget *widget, GdkPixbuf *pixbuf) {
  GdkWindow *window = widget->window;
  if (window == nullptr || pixbuf == nullptr)
    return;
  int width = 0, height = 0;
  gdk_drawable_get_size(window, &width, &height);
  // A window 101 wide and an image 20 wide give 50 - 10 = 40; a larger image gets a negative
  // origin and loses its edges.
  draw_pixbuf(window, pixbuf, centred_origin(width, gdk_pixbuf_get_width(pixbuf)),
              centred_origin(height, gdk_pixbuf_get_height(pixbuf)));
}

GdkPixbuf *load_pixbuf(const char *file) {
  return skin_image_load(file);
}

void replace_pixbuf(GdkPixbuf **slot, GdkPixbuf *pixbuf) {
  if (*slot != nullptr)
    g_object_unref(*slot);
  *slot = pixbuf;
}

void remove_source(guint *id) {
  if (*id != 0) {
    g_source_remove(*id);
    *id = 0;
  }
}
