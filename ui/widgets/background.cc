#include "ui/widgets/background.h"

// Alpha from which a pixel counts as opaque when a pixmap is made from an image.
constexpr int alpha_threshold = 128;

void plovan_widget_set_background_file(GtkWidget *widget, const char *file, gboolean parent_relative) {
  if (widget == nullptr || widget->window == nullptr)
    return;
  if (file == nullptr) {
    gdk_window_set_back_pixmap(widget->window, nullptr, parent_relative);
    return;
  }
  GdkPixbuf *image = gdk_pixbuf_new_from_file(file, nullptr);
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
