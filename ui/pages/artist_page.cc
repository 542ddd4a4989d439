// The artist page (view 3): the current item's artist with picture, primary genre, album count
// and biography.
#include <atomic>
#include <memory>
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

// What the service tells of an artist: its picture's address, primary genre, biography and album
// count.
struct ArtistDetails {
  Text picture_address, bio;
  std::string genre_text;
  int album_count = -1;
};

// Asks the service about `artist_id`, one call after another until `cancel` is set. The page's
// worker.
std::shared_ptr<ArtistDetails> ask_details(TunelarkClient *client, const std::string &artist_id,
                                           const std::atomic<bool> &cancel) {
  auto details = std::make_shared<ArtistDetails>();
  char *address = nullptr;
  tunelark_direct_get_image_for_artist(client, artist_id.c_str(), 155, 155, &address);
  details->picture_address.reset(address);
  if (cancel)
    return details;
  const char *genre = tunelark_direct_get_primary_genre_for_artist(client, artist_id.c_str());
  if (genre != nullptr && *genre != '\0')
    details->genre_text = format_bounded("Primary genre: %s", genre, 128);
  if (cancel)
    return details;
  char *bio = nullptr;
  tunelark_direct_get_artist_info(client, artist_id.c_str(), &bio, &details->album_count);
  details->bio.reset(bio);
  return details;
}

// Shows the details and asks for the picture, after which the page's worker loads it. Main
// thread, under the GDK lock.
void show_details(AppWidgets *app, const ArtistDetails &details) {
  pages::set_label(app->artist_genre_label, details.genre_text.c_str());
  pages::set_label(app->artist_available_label, available_text(details.album_count).c_str());
  pages::set_long_text(app->artist_bio_label, details.bio.get(), kBioMinHeight, kBioWidth);
  image_fetcher_of(app->artist_image)
      ->fetch(details.picture_address.get(), kImageWidth, kImageHeight, TRUE, [app](GdkPixbuf *image, ImageRefusal) {
        gdk_threads_enter();
        if (image != nullptr)
          show_artist_image(app, image);
        gdk_threads_leave();
      });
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
  g_free(app->artist_page_url);
  app->artist_page_url = pages::didl_part(didl, didl_get_artist_url).release();
  // Whatever the page still waits for is the previous artist's.
  show_no_details(app);
  // A new artist opens at the page's top, wherever the previous one was left.
  pages::scroll_to_top(app->artist_scrollbar);
  if (didl == nullptr || artist_id == nullptr || app->tunelark == nullptr || app->artist_image == nullptr) {
    gdk_threads_leave();
    return FALSE;
  }
  // The service is asked on the page's worker; a refill drops the answers still to come.
  image_fetcher_of(app->artist_image)
      ->run(
          [client = app->tunelark, id = std::string(artist_id.get()), app](const std::atomic<bool> &cancel) -> JobDone {
            std::shared_ptr<ArtistDetails> details = ask_details(client, id, cancel);
            return [app, details] {
              gdk_threads_enter();
              show_details(app, *details);
              gdk_threads_leave();
            };
          });
  gdk_threads_leave();
  return FALSE;
}
