// The artist page's sub-lists: the artist's albums of one type, or the artists related to it, in
// place of the artist page, filled row by row while the screen stays live.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/core/app_record.h"
#include "app/core/didl.h"
#include "client/metadata.h"
#include "ui/interface.h"
#include "ui/pages.h"
#include "ui/pages/page_support.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_animation.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/skin.h"
#include "ui/window/window_table.h"
#include "ui/window_handlers.h"

namespace {

constexpr int kRowImageSide = 120;

enum class Related { none, contemporaries, influences };

// The six list buttons of the artist page: the button, its normal face, the list's heading, and
// what it lists (albums of a type, or related artists).
struct SubList {
  GtkWidget *AppWidgets::*button;
  const char *face;
  const char *heading;
  int album_type;
  Related related;
};

constexpr SubList kSubLists[] = {
    {&AppWidgets::artist_main_button, "plv_artist_view_main.png", "Main Release", 0, Related::none},
    {&AppWidgets::artist_singles_button, "plv_artist_view_single_ep.png", "Single & EP's", 1, Related::none},
    {&AppWidgets::artist_compilations_button, "plv_artist_view_comp.png", "Compilations", 2, Related::none},
    {&AppWidgets::artist_others_button, "plv_artist_view_others.png", "Other", 3, Related::none},
    {&AppWidgets::artist_contemporaries_button, "plv_artist_view_contemp.png", "Contemporaries", -1,
     Related::contemporaries},
    {&AppWidgets::artist_influences_button, "plv_artist_view_infl.png", "Influences", -1, Related::influences},
};

// One fill of the sub-list. It goes on while the sub-list may fill and no newer fill has begun
// (a list opened while this one fills replaces it).
struct Fill {
  AppWidgets *app;
  guint generation;
  // The artist the page showed as the fill began, under whose name the list stands; the page may
  // be filled anew meanwhile. Copied into the worker's jobs and results.
  std::optional<std::string> artist_id;
  bool going() const { return app->sublist_filling && app->sublist_generation == generation; }
};

// The worker of the sub-list's pictures; NULL without a list view.
ImageFetcher *row_pictures(AppWidgets *app) {
  return app->sublist_view != nullptr ? image_fetcher_of(app->sublist_view) : nullptr;
}

// A new fill: the pictures of the older fills are dropped.
Fill begin_fill(AppWidgets *app) {
  if (ImageFetcher *pictures = row_pictures(app))
    pictures->drop();
  app->sublist_filling = TRUE;
  pages::Text artist_id = pages::shown_item_id(app->artist_page_filled, app->artist_page_id, didl_get_artist_id);
  return {app, ++app->sublist_generation,
          artist_id != nullptr ? std::optional<std::string>(artist_id.get()) : std::nullopt};
}

// The end of a fill: unless a newer fill owns the page, the busy sign stops; the list takes the
// focus unless the fill was stopped.
void finish(const Fill &fill) {
  if (fill.app->sublist_generation != fill.generation)
    return;
  plovan_animation_set_playing(fill.app->sublist_busy, FALSE);
  if (fill.app->sublist_filling && fill.app->sublist_view != nullptr)
    gtk_widget_grab_focus(fill.app->sublist_view);
}

// Finishes the fill once the pictures of its rows, asked for before, have loaded.
void finish_after_rows(const Fill &fill) {
  if (ImageFetcher *pictures = row_pictures(fill.app))
    pictures->fetch(nullptr, 0, 0, FALSE, [fill](GdkPixbuf *, ImageRefusal) {
      gdk_threads_enter();
      finish(fill);
      gdk_threads_leave();
    });
  else
    finish(fill);
}

// A stopped fill, unless a newer one owns the page: its pictures still to come are dropped and it
// finishes.
void end_stopped(const Fill &fill) {
  if (fill.app->sublist_generation != fill.generation)
    return;
  if (ImageFetcher *pictures = row_pictures(fill.app))
    pictures->drop();
  finish(fill);
}

// A row's picture has loaded (NULL: it cannot be had). Rows come in the order asked, and only
// while their fill goes on; leaving the sub-list stops the fill.
void row_loaded(const Fill &fill, GdkPixbuf *image, const std::string &name, const std::optional<std::string> &path,
                int link) {
  if (!fill.going()) {
    end_stopped(fill);
    return;
  }
  if (image == nullptr)
    return;
  GtkTreeIter iter;
  gtk_tree_store_append(fill.app->artist_view2_model, &iter, nullptr);
  gtk_tree_store_set(fill.app->artist_view2_model, &iter, ARTIST_VIEW2_COL_IMAGE, image, ARTIST_VIEW2_COL_NAME,
                     name.c_str(), ARTIST_VIEW2_COL_PATH, path ? path->c_str() : nullptr, ARTIST_VIEW2_COL_LINK, link,
                     -1);
}

// Where a row's picture goes: row_loaded, under the GDK lock.
ImageFetched row_result(const Fill &fill, const std::string &name, const std::optional<std::string> &path, int link) {
  return [fill, name, path, link](GdkPixbuf *image, ImageRefusal) {
    gdk_threads_enter();
    row_loaded(fill, image, name, path, link);
    gdk_threads_leave();
  };
}

// Appends an artist row with the picture the service names for it; the worker asks for the
// address, then loads the picture.
void append_artist_row(const Fill &fill, ImageFetcher *pictures, TunelarkClient *client,
                       const TunelarkArtistMetadata &artist) {
  std::optional<std::string> shortcut;
  if (artist.shortcut != nullptr)
    shortcut = artist.shortcut;
  pictures->run([fill, client, id = std::string(artist.id), name = std::string(artist.name),
                 shortcut](const std::atomic<bool> &cancel) -> JobDone {
    char *address = nullptr;
    tunelark_direct_get_image_for_artist(client, id.c_str(), kRowImageSide, kRowImageSide, &address);
    ImageRefusal refusal;
    // A dropped job downloads nothing: image_fetch gives NULL at once.
    GdkPixbuf *image = image_fetch(address, kRowImageSide, kRowImageSide, TRUE, &refusal, &cancel);
    g_free(address);
    return image_fetched_done(image, refusal, row_result(fill, name, shortcut, ARTIST_VIEW2_LINK_ARTIST));
  });
}

// The rows of a list the service gave (NULL: none). Main thread, under the GDK lock.
void append_rows(const Fill &fill, const TunelarkMetadataList *list, int album_type, Related related) {
  AppWidgets *app = fill.app;
  ImageFetcher *pictures = row_pictures(app);
  for (const GList *node = list != nullptr ? list->items : nullptr; node != nullptr; node = node->next) {
    if (related == Related::none) {
      const auto *album = static_cast<const TunelarkAlbumMetadata *>(node->data);
      if (album != nullptr && album->album_type == album_type)
        artist_view2_append_row(app, album->name, album->art_url, album->shortcut, ARTIST_VIEW2_LINK_ALBUM);
      continue;
    }
    const auto *artist = static_cast<const TunelarkArtistMetadata *>(node->data);
    if (artist != nullptr && artist->id != nullptr && artist->name != nullptr && app->tunelark != nullptr)
      append_artist_row(fill, pictures, app->tunelark, *artist);
  }
}

// Fills the list: empties it, asks the sub-list's worker for the list, and once it has come
// appends its rows, whose pictures load in turn; the fill finishes after them. A fill stopped or
// replaced meanwhile appends nothing.
void fill_list(const Fill &fill, int album_type, Related related) {
  AppWidgets *app = fill.app;
  ImageFetcher *pictures = row_pictures(app);
  gtk_tree_store_clear(app->artist_view2_model);
  if (pictures == nullptr || !fill.artist_id || app->tunelark == nullptr) {
    finish(fill);
    return;
  }
  pictures->run([fill, client = app->tunelark, album_type, related](const std::atomic<bool> &) -> JobDone {
    const char *id = fill.artist_id->c_str();
    std::shared_ptr<TunelarkMetadataList> list(
        related == Related::none             ? tunelark_direct_get_albums_for_artist(client, id)
        : related == Related::contemporaries ? tunelark_direct_get_contemporary_artists_for_artist(client, id)
                                             : tunelark_direct_get_influencing_artists_for_artist(client, id),
        tunelark_direct_metadata_list_free);
    return [fill, list, album_type, related] {
      gdk_threads_enter();
      if (fill.going()) {
        append_rows(fill, list.get(), album_type, related);
        finish_after_rows(fill);
      } else {
        end_stopped(fill);
      }
      gdk_threads_leave();
    };
  });
}

void open_sublist(AppWidgets *app, const SubList &list) {
  if (app == nullptr || app->artist_view2_model == nullptr)
    return;
  if (GtkWidget *button = app->*list.button)
    plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_path(list.face).c_str());
  pages::set_label(app->sublist_title_label, pages::label_text(app->artist_name_label).c_str());
  pages::set_label(app->sublist_heading_label, list.heading);
  interface_artist_list_frame(app);
  pages::move_page(app, app->artist_page, window::artist_page_hidden_x);
  pages::move_page(app, app->sublist_page, window::artist_page_x);
  plovan_animation_set_playing(app->sublist_busy, TRUE);

  Fill fill = begin_fill(app);
  app->sublist_shown = TRUE;
  fill_list(fill, list.album_type, list.related);
}

}  // namespace

void artist_view2_fill_albums(AppWidgets *app, int album_type) {
  if (app == nullptr || app->artist_view2_model == nullptr)
    return;
  fill_list(begin_fill(app), album_type, Related::none);
}

gboolean artist_view2_append_row(AppWidgets *app, const char *name, const char *image_address, const char *path,
                                 int link) {
  ImageFetcher *pictures = app != nullptr ? row_pictures(app) : nullptr;
  if (pictures == nullptr || app->artist_view2_model == nullptr || name == nullptr)
    return FALSE;
  const Fill fill{app, app->sublist_generation, {}};
  std::optional<std::string> kept_path;
  if (path != nullptr)
    kept_path = path;
  pictures->fetch(image_address, kRowImageSide, kRowImageSide, TRUE, row_result(fill, name, kept_path, link));
  return TRUE;
}

void interface_artist_main_clicked(GtkWidget *, AppWidgets *app) {
  open_sublist(app, kSubLists[0]);
}
void interface_artist_singles_clicked(GtkWidget *, AppWidgets *app) {
  open_sublist(app, kSubLists[1]);
}
void interface_artist_compilations_clicked(GtkWidget *, AppWidgets *app) {
  open_sublist(app, kSubLists[2]);
}
void interface_artist_others_clicked(GtkWidget *, AppWidgets *app) {
  open_sublist(app, kSubLists[3]);
}
void interface_artist_contemporaries_clicked(GtkWidget *, AppWidgets *app) {
  open_sublist(app, kSubLists[4]);
}
void interface_artist_influences_clicked(GtkWidget *, AppWidgets *app) {
  open_sublist(app, kSubLists[5]);
}

gboolean artist_view2_title_released(GtkWidget *, GdkEventButton *, AppWidgets *app) {
  if (app == nullptr)
    return FALSE;
  app->sublist_filling = FALSE;
  end_stopped(Fill{app, app->sublist_generation, {}});
  interface_sublist_put_back(app);
  interface_page_skin(app, PageSkin::pages, true);
  return FALSE;
}
