#include "ui/window/window_art.h"

#include "ui/widgets/plovan_album_art.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"

GtkWidget *window_art_new(const char *picture) {
  GtkWidget *art = plovan_album_art_new();
  // The default picture is the widget's own now; the window lets go of it.
  GdkPixbuf *image = skin_image_load(skin_path(picture).c_str());
  if (image != nullptr) {
    plovan_album_art_set_pixbuf(art, image);
    g_object_unref(image);
  }
  plovan_album_art_set_corner_overlay(art, skin_path("plv_thmb_zoom.png").c_str());
  GdkColor black{};
  gdk_color_parse("black", &black);
  plovan_album_art_set_background_color(art, &black);
  return art;
}

void window_art_show_caption(GtkWidget *art) {
  plovan_album_art_show_caption(art, -1);
}
