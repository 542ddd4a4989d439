#include "ui/widgets/background.h"

#include "ui/widgets/skin_images.h"

#include <algorithm>
#include <string>

namespace {

// Alpha from which a pixel counts as opaque when a pixmap is made from an image.
constexpr int alpha_threshold = 128;

// On a widget whose background grows: the background's file ("" before one is set) and whether
// it is parent-relative.
constexpr char grows_key[] = "plovan-background-grows";
constexpr char relative_key[] = "plovan-background-relative";

// `image` made `height` rows tall: its top and bottom quarters once, its middle repeated between
// them. The image itself when it is tall enough. Takes the caller's reference.
GdkPixbuf *grown(GdkPixbuf *image, int height) {
  int width = gdk_pixbuf_get_width(image), own = gdk_pixbuf_get_height(image);
  int edge = own / 4, middle = own - 2 * edge;
  if (height <= own || middle <= 0)
    return image;
  GdkPixbuf *tall = gdk_pixbuf_new(GDK_COLORSPACE_RGB, gdk_pixbuf_get_has_alpha(image), 8, width, height);
  if (tall == nullptr)
    return image;
  gdk_pixbuf_copy_area(image, 0, 0, width, edge, tall, 0, 0);
  for (int y = edge; y < height - edge; y += middle)
    gdk_pixbuf_copy_area(image, 0, edge, width, std::min(middle, height - edge - y), tall, 0, y);
  gdk_pixbuf_copy_area(image, 0, own - edge, width, edge, tall, 0, height - edge);
  g_object_unref(image);
  return tall;
}

}  // namespace

void plovan_widget_set_background_grows(GtkWidget *widget) {
  if (widget != nullptr && g_object_get_data(G_OBJECT(widget), grows_key) == nullptr)
    g_object_set_data_full(G_OBJECT(widget), grows_key, g_strdup(""), g_free);
}

void plovan_widget_fit_background(GtkWidget *widget) {
  const char *file =
      widget != nullptr ? static_cast<const char *>(g_object_get_data(G_OBJECT(widget), grows_key)) : nullptr;
  if (file == nullptr || *file == '\0')
    return;
  std::string kept = file;  // the setter replaces it
  plovan_widget_set_background_file(widget, kept.c_str(),
                                    GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), relative_key)));
}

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
  if (g_object_get_data(G_OBJECT(widget), grows_key) != nullptr) {
    g_object_set_data_full(G_OBJECT(widget), grows_key, g_strdup(file), g_free);
    g_object_set_data(G_OBJECT(widget), relative_key, GINT_TO_POINTER(parent_relative));
    image = grown(image, widget->allocation.height);
  }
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
