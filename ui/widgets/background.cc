#include "ui/widgets/background.h"

#include "ui/widgets/skin_images.h"

namespace {

// Alpha from which a pixel counts as opaque when a pixmap is made from an image.
constexpr int alpha_threshold = 128;

// Set on a widget whose background grows, and there once its background is set, its image (one
// reference) for the edges.
constexpr char grows_key[] = "plovan-background-grows";
constexpr char edges_key[] = "plovan-background-edges";

// The rows of a growing background's top and bottom edges: a quarter of its image each.
int edge_rows(GdkPixbuf *image) {
  return gdk_pixbuf_get_height(image) / 4;
}

// The tile that the window repeats under a growing background: the image's middle rows, turned
// so that the window's row y shows the image's row edge + (y - edge) mod middle, as the image
// itself does where its edges do not cover it. NULL when the image has no middle.
GdkPixbuf *middle_tile(GdkPixbuf *image) {
  int width = gdk_pixbuf_get_width(image), edge = edge_rows(image);
  int middle = gdk_pixbuf_get_height(image) - 2 * edge;
  if (middle <= 0)
    return nullptr;
  GdkPixbuf *tile = gdk_pixbuf_new(GDK_COLORSPACE_RGB, gdk_pixbuf_get_has_alpha(image), 8, width, middle);
  if (tile == nullptr)
    return nullptr;
  int turn = edge % middle;
  gdk_pixbuf_copy_area(image, 0, edge, width, middle - turn, tile, 0, turn);
  if (turn > 0)
    gdk_pixbuf_copy_area(image, 0, edge + middle - turn, width, turn, tile, 0, 0);
  return tile;
}

}  // namespace

void plovan_widget_set_background_grows(GtkWidget *widget) {
  if (widget != nullptr && g_object_get_data(G_OBJECT(widget), grows_key) == nullptr)
    g_object_set_data(G_OBJECT(widget), grows_key, GINT_TO_POINTER(1));
}

void plovan_widget_draw_background_edges(GtkWidget *widget) {
  if (widget == nullptr || widget->window == nullptr)
    return;
  auto *image = static_cast<GdkPixbuf *>(g_object_get_data(G_OBJECT(widget), edges_key));
  if (image == nullptr)
    return;
  int width = gdk_pixbuf_get_width(image), edge = edge_rows(image);
  int bottom = widget->allocation.height - edge;
  for (int x = 0; edge > 0 && x < widget->allocation.width; x += width) {
    gdk_draw_pixbuf(widget->window, nullptr, image, 0, 0, x, 0, width, edge, GDK_RGB_DITHER_NORMAL, 0, 0);
    gdk_draw_pixbuf(widget->window, nullptr, image, 0, gdk_pixbuf_get_height(image) - edge, x, bottom, width, edge,
                    GDK_RGB_DITHER_NORMAL, 0, 0);
  }
}

void plovan_widget_set_background_file(GtkWidget *widget, const char *file, gboolean parent_relative) {
  if (widget == nullptr || widget->window == nullptr)
    return;
  if (file == nullptr) {
    gdk_window_set_back_pixmap(widget->window, nullptr, parent_relative);
    g_object_set_data(G_OBJECT(widget), edges_key, nullptr);
    return;
  }
  GdkPixbuf *image = skin_image_load(file);
  if (image == nullptr)
    return;
  // An image without alpha makes no mask and is refused: an opaque picture is not a background skin,
  // and the window keeps its plain colour.
  if (gdk_pixbuf_get_has_alpha(image) && g_object_get_data(G_OBJECT(widget), grows_key) != nullptr) {
    // The window repeats only the middle; the widget draws the edges.
    g_object_set_data_full(G_OBJECT(widget), edges_key, g_object_ref(image), g_object_unref);
    if (GdkPixbuf *tile = middle_tile(image)) {
      g_object_unref(image);
      image = tile;
    }
  }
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
