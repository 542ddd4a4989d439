// The now-playing panel's rating stars and its plus buttons, which add the current track or its
// album to the member's library.
#include <algorithm>
#include <iterator>

#include "app/core/app_record.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "app/renderer/renderer.h"
#include "app/server/server.h"
#include "ui/nowplaying.h"
#include "ui/pages/page_support.h"
#include "ui/window_handlers.h"

namespace {

constexpr int kNoRating = -1;
constexpr int kTrackKind = 72, kAlbumKind = 24;

}  // namespace

void interface_rate_clicked(GtkWidget *button, AppWidgets *app) {
  if (app == nullptr)
    return;
  auto found = std::find(std::begin(app->rating_buttons), std::end(app->rating_buttons), button);
  if (button == nullptr || found == std::end(app->rating_buttons))
    return;
  pages::Text didl = pages::current_description();
  // The track id comes from the service; an item without one cannot be rated.
  pages::Text track_id = pages::didl_part(didl, didl_get_id);
  if (track_id == nullptr)
    return;
  int rating = static_cast<int>(found - std::begin(app->rating_buttons));
  if (rating == nowplaying_rating_shown())
    rating = kNoRating;
  nowplaying_set_rating(app, rating);
  renderer_request_rate(app, track_id.get(), rating);
}

void interface_add_to_library_clicked(GtkWidget *button, AppWidgets *app) {
  if (app == nullptr || !stunelark_kind_is_service_item(renderer_get_kind()))
    return;
  pages::Text didl = pages::current_description();
  if (didl == nullptr)
    return;
  const bool album = button != nullptr && button == app->add_album_button;
  pages::Text id = pages::didl_part(didl, album ? didl_get_album_id : didl_get_id);
  if (id == nullptr)
    return;
  server_request_library(album ? kAlbumKind : kTrackKind, id.get(), nullptr);
  server_library_changed(app, TRUE);
}
