#include "ui/widgets/background.h"

#include "ui/widgets/skin_images.h"

// Alpha from which a pixel counts as opaque when a pixmap is made from an image.
constexpr int alpha_threshold = 128;

void plovan_widget_set_background_file(GtkWidget *widget, const char *file, gboolean parent_relative) {
  if (widget == nullptr || widget->window == nullptr)
    return;
  if (file == nullptr) {
    gdk_window_set_back_pixmap(widget->window, nullptr, parent_relative);
    return;
  }
  GdkPixbuf *image = skin_image_load(file);
  if (image == nullptr)
    return;
  // An image without alpha makes no mask and is refused: an opaque picture is not a background skin,
  // and the window keeps its plain colour.
  if (gdk_pixbuf_get_has_alpha(image)) {
    GdkPixmap *pixmap = nullptr;
    gdk_pixbuf_render_pixmap_and_mask_for_colormap(image, gdk_drawable_get_colormap(widget->window), &pixmap, nullptr,
                                                   alpha_threshold);
    if (pixmap != nullptr) {
      gdk_window_set_back_pixmap(widget->window, pixmap, parent_relative);
      g_object_unref(pixmap);
    }
  }
  g_object_unref(image);
}

gboolean window_set_background_image(GdkWindow *window, const char *file) {
  GdkPixbuf *image = window != nullptr ? skin_image_load(file) : nullptr;
  if (image == nullptr)
    return FALSE;
  // Drawn as GDK's own pixmap-from-file loader draws it: the image over a new pixmap.
  int width = gdk_pixbuf_get_width(image), height = gdk_pixbuf_get_height(image);
  GdkPixmap *pixmap = gdk_pixmap_new(window, width, height, -1);
  gdk_draw_pixbuf(pixmap, nullptr, image, 0, 0, 0, 0, width, height, GDK_RGB_DITHER_NORMAL, 0, 0);
  g_object_unref(image);
  gdk_window_set_back_pixmap(window, pixmap, FALSE);
  g_object_unref(pixmap);
  return TRUE;
}
