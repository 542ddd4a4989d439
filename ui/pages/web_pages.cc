// Labels, buttons and sub-list rows that open the service's web pages in the platform's browser.
#include <string>

#include "app/core/app_record.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "app/renderer/renderer.h"
#include "client/settings.h"
#include "ui/pages.h"
#include "ui/pages/page_support.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"
#include "ui/window_handlers.h"

namespace {

// `base` and `path` joined by one "/", whole however long.
std::string join_address(const std::string &base, const char *path) {
  std::string address = base;
  if (address.empty() || address.back() != '/')
    address += '/';
  return address + (path != nullptr ? path : "");
}

// The web page of the artist the artist page shows (see shown_item_id).
pages::Text shown_artist_address(AppWidgets *app) {
  return pages::shown_item_id(app->artist_page_filled, app->artist_page_url, didl_get_artist_url);
}

// Opens the address that `accessor` reads from the current item's description, when it has one.
void open_item_address(AppWidgets *app, gboolean (*accessor)(const char *, char **)) {
  pages::Text didl = pages::current_description();
  pages::Text address = pages::didl_part(didl, accessor);
  pages::open_address(app, address.get());
}

// The meta labels link only a service item's album and artist.
void open_service_item_address(AppWidgets *app, gboolean (*accessor)(const char *, char **)) {
  if (app != nullptr && stunelark_kind_is_service_item(renderer_get_kind()))
    open_item_address(app, accessor);
}

}  // namespace

void artist_view2_open_web_page(AppWidgets *app) {
  GtkTreeIter iter;
  if (app == nullptr || app->artist_view2_model == nullptr || !pages::selected_row(app->sublist_view, &iter))
    return;
  gchar *path = nullptr;
  gint link = ARTIST_VIEW2_LINK_ALBUM;
  gtk_tree_model_get(GTK_TREE_MODEL(app->artist_view2_model), &iter, ARTIST_VIEW2_COL_PATH, &path,
                     ARTIST_VIEW2_COL_LINK, &link, -1);
  pages::Text owned_path(path);
  if (path == nullptr || *path == '\0')
    return;
  if (link == ARTIST_VIEW2_LINK_ARTIST) {
    pages::open_address(app, join_address(tunelark_settings()->web_site_url, path).c_str());
    return;
  }
  pages::Text artist_address = shown_artist_address(app);
  if (artist_address != nullptr)
    pages::open_address(app, join_address(artist_address.get(), path).c_str());
}

gboolean artist_view2_tree_press_event(GtkWidget *view, GdkEventButton *event, AppWidgets *app) {
  if (app == nullptr || !pages::press_on_selected_row(GTK_TREE_VIEW(view), event))
    return FALSE;
  artist_view2_open_web_page(app);
  return TRUE;
}

void artist_view2_rocker_select(AppWidgets *app) {
  artist_view2_open_web_page(app);
}

void interface_artist_website_clicked(GtkWidget *button, AppWidgets *app) {
  if (app == nullptr)
    return;
  if (button != nullptr)
    plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_path("plv_artist_view_website.png").c_str());
  pages::open_address(app, shown_artist_address(app).get());
}

void interface_meta_top_clicked(GtkWidget *, AppWidgets *) {}

void interface_meta_middle_clicked(GtkWidget *, AppWidgets *app) {
  open_service_item_address(app, didl_get_album_url);
}

void interface_meta_bottom_clicked(GtkWidget *, AppWidgets *app) {
  open_service_item_address(app, didl_get_artist_url);
}
