// The artist page (view 3): the current item's artist with picture, primary genre, album count
// and biography.
#include <string>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/bounded_text.h"
#include "app/core/didl.h"
#include "client/metadata.h"
#include "ui/pages/page_support.h"
#include "ui/widgets/image_fetch.h"
#include "ui/window_handlers.h"

using pages::Text;

namespace {

// The biography label's height as the window makes it; a longer text makes it taller.
constexpr int kBioMinHeight = 105, kBioWidth = 701;
constexpr int kImageWidth = 232, kImageHeight = 155;

// Shows `image`, or the default picture kept on the widget for NULL. Under the GDK lock.
void show_artist_image(AppWidgets *app, GdkPixbuf *image) {
  if (app->artist_image == nullptr)
    return;
  GdkPixbuf *shown =
      image != nullptr ? image : static_cast<GdkPixbuf *>(g_object_get_data(G_OBJECT(app->artist_image), "pixbuf_art"));
  gtk_image_set_from_pixbuf(GTK_IMAGE(app->artist_image), shown);
}

// Asks for the artist's picture, in place of any the page still waits for: the default shows
// until it has loaded, and stays when it cannot be had. The address comes from a service call,
// made without the GDK lock; the picture loads on the page's worker.
void request_artist_image(AppWidgets *app, const char *artist_id) {
  if (app->artist_image == nullptr)
    return;
  ImageFetcher *pictures = image_fetcher_of(app->artist_image);
  pictures->drop();
  char *address = nullptr;
  tunelark_direct_get_image_for_artist(app->tunelark, artist_id, 155, 155, &address);
  gdk_threads_enter();
  show_artist_image(app, nullptr);
  gdk_threads_leave();
  pictures->fetch(address, kImageWidth, kImageHeight, TRUE, [app](GdkPixbuf *image, ImageRefusal) {
    gdk_threads_enter();
    if (image != nullptr)
      show_artist_image(app, image);
    gdk_threads_leave();
  });
  g_free(address);
}

std::string available_text(int album_count) {
  if (album_count == -1)
    return "Available on Tunelark: information not available";
  gchar *text = g_strdup_printf(
      album_count == 1 ? "Available on Tunelark: %d album" : "Available on Tunelark: %d albums", album_count);
  std::string result(text);
  g_free(text);
  return result;
}

// An artist the service cannot be asked about: the default picture and no details, rather than
// the previous artist's.
void show_no_details(AppWidgets *app) {
  // A picture still loading for the previous artist must not land over the default.
  if (app->artist_image != nullptr)
    image_fetcher_of(app->artist_image)->drop();
  show_artist_image(app, nullptr);
  pages::set_label(app->artist_genre_label, "");
  pages::set_label(app->artist_available_label, "");
  pages::set_long_text(app->artist_bio_label, nullptr, kBioMinHeight, kBioWidth);
}

}  // namespace

gboolean artist_view2_set_data_idle(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  if (app == nullptr)
    return FALSE;
  gdk_threads_enter();
  Text didl = pages::current_description();
  Text artist = pages::didl_part(didl, didl_get_artist);
  Text artist_id = pages::didl_part(didl, didl_get_artist_id);
  if (pages::shows_item(app->artist_page_filled, app->artist_page_id, app->artist_name_label, artist, artist_id)) {
    gdk_threads_leave();
    return FALSE;
  }
  pages::set_label(app->artist_name_label, artist != nullptr ? artist.get() : app_text("plovan_unknown_artist"));
  pages::remember_item(&app->artist_page_id, &app->artist_page_filled, didl != nullptr, artist_id);
  if (didl == nullptr || artist_id == nullptr || app->tunelark == nullptr) {
    show_no_details(app);
    gdk_threads_leave();
    return FALSE;
  }

  // The service calls block; the widgets are set under the lock after each.
  gdk_threads_leave();
  request_artist_image(app, artist_id.get());
  const char *genre = tunelark_direct_get_primary_genre_for_artist(app->tunelark, artist_id.get());
  std::string genre_text = genre != nullptr ? format_bounded("Primary genre: %s", genre, 128) : std::string();
  char *bio = nullptr;
  int album_count = -1;
  tunelark_direct_get_artist_info(app->tunelark, artist_id.get(), &bio, &album_count);
  Text owned_bio(bio);

  gdk_threads_enter();
  pages::set_label(app->artist_genre_label, genre_text.c_str());
  pages::set_label(app->artist_available_label, available_text(album_count).c_str());
  pages::set_long_text(app->artist_bio_label, bio, kBioMinHeight, kBioWidth);
  gdk_threads_leave();
  return FALSE;
}
