// The album art: a thumbnail in the panel, or the whole screen with previous and next at its
// sides.
#include <string>
#include <utility>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/didl.h"
#include "app/core/pixbuf_scale.h"
#include "app/dbus/remote_commands.h"
#include "app/device/device_state.h"
#include "app/renderer/renderer.h"
#include "ui/nowplaying.h"
#include "ui/nowplaying/panel.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_album_art.h"
#include "ui/widgets/skin.h"
#include "ui/widgets/skin_images.h"
#include "ui/window/window_table.h"

namespace {

constexpr int kThumbX = 816, kThumbY = 79, kThumbSide = 155;
constexpr int kScreenWidth = 800, kScreenHeight = 480;
constexpr int kPleaseWaitMs = 10000;
// Taps left of this share of the width go back, right of 1 - it forward.
constexpr double kSideShare = 0.3;

// The item whose picture the art shows or is loading (its id; empty for none). Main thread.
std::string art_item;

// Places the art on the canvas at (x, y), `width` x `height`.
void place(AppWidgets *app, int x, int y, int width, int height) {
  if (app->canvas != nullptr && gtk_widget_get_parent(app->nowplaying_art) == app->canvas)
    gtk_fixed_move(GTK_FIXED(app->canvas), app->nowplaying_art, x, y);
  gtk_widget_set_size_request(app->nowplaying_art, width, height);
}

void set_overlays(GtkWidget *art, const char *left, const char *right, const char *corner) {
  auto file = [](const char *name) { return name != nullptr ? skin_path(name) : std::string(); };
  plovan_album_art_set_left_overlay(art, left != nullptr ? file(left).c_str() : nullptr);
  plovan_album_art_set_right_overlay(art, right != nullptr ? file(right).c_str() : nullptr);
  plovan_album_art_set_corner_overlay(art, corner != nullptr ? file(corner).c_str() : nullptr);
}

// The previous or next item, with a caption until it comes.
void step(AppWidgets *app, void (*remote)(AppWidgets *)) {
  if (app == nullptr || app->nowplaying_art == nullptr)
    return;
  plovan_album_art_set_caption(app->nowplaying_art, app_text("plovan_please_wait"));
  plovan_album_art_show_caption(app->nowplaying_art, kPleaseWaitMs);
  remote(app);
}

}  // namespace

void art_follow_item(AppWidgets *app, const char *didl) {
  char *id = nullptr;
  if (didl != nullptr)
    didl_get_id(didl, &id);
  std::string item = id != nullptr ? id : "";
  g_free(id);
  if (item == art_item)
    return;
  art_item = std::move(item);
  if (app == nullptr || app->nowplaying_art == nullptr)
    return;
  // As the pages drop an earlier album's text: the last item's picture, still coming, is not this
  // one's; nor is the one shown. The default art stands in, shown with the new title, until this
  // item's own picture comes.
  if (ImageFetcher *loads = PLOVAN_ALBUM_ART(app->nowplaying_art)->loader)
    loads->drop();
  nowplaying_art_default(app);
}

void nowplaying_art_thumbnail(AppWidgets *app) {
  if (app == nullptr || app->nowplaying_art == nullptr)
    return;
  set_overlays(app->nowplaying_art, nullptr, nullptr, "plv_thmb_zoom.png");
  place(app, kThumbX, kThumbY, kThumbSide, kThumbSide);
  plovan_album_art_set_caption(app->nowplaying_art, nullptr);
  display_blanking_pause_stop();
  app->art_zoomed = FALSE;
}

void nowplaying_art_default(AppWidgets *app) {
  if (app == nullptr || app->nowplaying_art == nullptr)
    return;
  // The picture first: each change of the art repaints at once, and with it the window's pending
  // paint, a new item's title, which would otherwise come once over the last item's picture.
  GdkPixbuf *image = skin_image_load(skin_path("plv_art_def.png").c_str());
  plovan_album_art_set_pixbuf(app->nowplaying_art, image);
  if (image != nullptr)
    g_object_unref(image);
  nowplaying_art_thumbnail(app);
  gtk_widget_set_sensitive(app->nowplaying_art, FALSE);
}

void nowplaying_art_fullscreen(AppWidgets *app) {
  if (app == nullptr || app->nowplaying_art == nullptr)
    return;
  set_overlays(app->nowplaying_art, "plv_flscr_rew.png", "plv_flscr_fwd.png", nullptr);
  // It covers the now-playing view, where the strip button is off, else view 0.
  const bool strip_on = app->playing_button != nullptr && GTK_WIDGET_IS_SENSITIVE(app->playing_button);
  place(app, window::view_x[strip_on ? INTERFACE_VIEW_BROWSE : INTERFACE_VIEW_PLAYING], 0, kScreenWidth, kScreenHeight);
  // Made before the view's other widgets, the art's window lies below theirs: it goes on top.
  if (GTK_WIDGET_REALIZED(app->nowplaying_art))
    gdk_window_raise(app->nowplaying_art->window);
  gtk_widget_grab_focus(app->nowplaying_art);
  display_blanking_pause_start(app);
  app->art_zoomed = TRUE;
}

void nowplaying_art_clicked(AppWidgets *app, gboolean from_key) {
  if (app == nullptr || app->nowplaying_art == nullptr)
    return;
  GtkWidget *art = app->nowplaying_art;
  if (!app->art_zoomed) {
    nowplaying_art_fullscreen(app);
    // Loaded anew at its new size.
    char *didl = nullptr;
    renderer_get_media(&didl);
    nowplaying_post_media_changed(app, didl);
    g_free(didl);
    return;
  }
  if (!from_key) {
    int x = 0;
    gtk_widget_get_pointer(art, &x, nullptr);
    const int width = art->allocation.width;
    if (x < kSideShare * width) {
      nowplaying_art_prev(app);
      return;
    }
    if (x > (1 - kSideShare) * width) {
      nowplaying_art_next(app);
      return;
    }
  }
  nowplaying_art_thumbnail(app);
  PlovanAlbumArt *self = PLOVAN_ALBUM_ART(art);
  if (self->image != nullptr) {
    GdkPixbuf *small = pixbuf_scale(self->image, kThumbSide, kThumbSide, TRUE);
    plovan_album_art_set_pixbuf(art, small);
    if (small != nullptr)
      g_object_unref(small);
  }
}

void nowplaying_art_prev(AppWidgets *app) {
  step(app, remote_previous);
}

void nowplaying_art_next(AppWidgets *app) {
  step(app, remote_next);
}

void nowplaying_art_button_press(GtkWidget *, AppWidgets *app) {
  nowplaying_art_clicked(app, FALSE);
}
