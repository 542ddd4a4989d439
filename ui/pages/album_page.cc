// The album page (view 2): the current item's album with its art, label, year and tracks; a tap
// on a track adds it to the play queue.
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/bounded_text.h"
#include "app/core/didl.h"
#include "app/playlist/playlist.h"
#include "client/metadata.h"
#include "ui/banner.h"
#include "ui/interface.h"
#include "ui/pages.h"
#include "ui/pages/page_support.h"
#include "ui/widgets/image_fetch.h"
#include "ui/widgets/plovan_album_art.h"
#include "ui/window_handlers.h"

using pages::Text;

namespace {

constexpr size_t kTextSize = 128;

void focus_tracks(AppWidgets *app) {
  if (app->album_tracks_view != nullptr)
    gtk_widget_grab_focus(app->album_tracks_view);
}

// An empty label and a year of 0 or less are as good as none. A missing year is said in words
// that fit the details column whole, as the record label's are.
void show_album_details(AppWidgets *app, const char *record_label, int year) {
  const bool has_label = record_label != nullptr && *record_label != '\0';
  std::string label = format_bounded("Record label: %s", has_label ? record_label : "Not available", kTextSize);
  pages::set_label(app->album_record_label, label.c_str());
  if (year <= 0) {
    pages::set_label(app->album_release_label, "Release year: Not available");
  } else {
    gchar *release = g_strdup_printf("Originally released: %d", year);
    pages::set_label(app->album_release_label, release);
    g_free(release);
  }
}

// The now-playing art's picture, shown on the page too.
void show_album_art(AppWidgets *app) {
  if (app->nowplaying_art == nullptr || app->album_page_art == nullptr)
    return;
  GdkPixbuf *image = PLOVAN_ALBUM_ART(app->nowplaying_art)->image;
  if (image != nullptr)
    gtk_image_set_from_pixbuf(GTK_IMAGE(app->album_page_art), image);
}

// Adds the selected track to the play queue, tells so, and moves the selection to the next row.
void queue_selected_track(AppWidgets *app) {
  GtkTreeIter iter;
  if (!pages::selected_row(app->album_tracks_view, &iter))
    return;
  GtkTreeModel *model = GTK_TREE_MODEL(app->album_view_model);
  gchar *name = nullptr, *id = nullptr;
  gtk_tree_model_get(model, &iter, ALBUM_VIEW_COL_NAME, &name, ALBUM_VIEW_COL_ID, &id, -1);
  if (playlist_add_item(app, name, "TunelarkOnline", id, 72, TRUE))
    banner_show_information(format_bounded("%s is added to playlist", name, kTextSize).c_str());
  g_free(name);
  g_free(id);
  if (!gtk_tree_model_iter_next(model, &iter))
    return;
  GtkTreeView *view = GTK_TREE_VIEW(app->album_tracks_view);
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
  GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
  gtk_tree_view_scroll_to_cell(view, path, nullptr, TRUE, 0.5, 0.5);
  gtk_tree_path_free(path);
}

// The service's answer about an album: its tracks and, for a fill, its record label and year.
struct AlbumAnswer {
  TunelarkMetadataList *tracks = nullptr;
  char *record_label = nullptr;
  int year = -1;
  AlbumAnswer() = default;
  AlbumAnswer(const AlbumAnswer &) = delete;
  AlbumAnswer &operator=(const AlbumAnswer &) = delete;
  ~AlbumAnswer() {
    tunelark_direct_metadata_list_free(tracks);
    g_free(record_label);
  }
};

// Asks the page's worker for `ask` (on the worker) and gives its answer to `show` on the main
// loop, under the GDK lock. A refill drops the answers still to come (see drop_answers).
void ask_for_album(AppWidgets *app, const char *album_id, void (*ask)(TunelarkClient *, const char *, AlbumAnswer *),
                   void (*show)(AppWidgets *, AlbumAnswer *)) {
  image_fetcher_of(app->album_page)
      ->run([app, client = app->tunelark, id = std::string(album_id), ask, show](const std::atomic<bool> &) -> JobDone {
        auto answer = std::make_shared<AlbumAnswer>();
        ask(client, id.c_str(), answer.get());
        return [app, answer, show] {
          gdk_threads_enter();
          show(app, answer.get());
          gdk_threads_leave();
        };
      });
}

// Hands the answer's tracks, when there are any, to the track list.
void show_tracks(AppWidgets *app, AlbumAnswer *answer) {
  if (answer->tracks != nullptr && answer->tracks->items != nullptr)
    album_view_set_tracks_in_album(app, std::exchange(answer->tracks, nullptr));
}

// A fill: the album's details and tracks. Worker, then main thread.
void ask_album(TunelarkClient *client, const char *album_id, AlbumAnswer *answer) {
  answer->tracks =
      tunelark_direct_get_album_info_and_tracks_for_album(client, album_id, &answer->record_label, &answer->year);
}
void show_album(AppWidgets *app, AlbumAnswer *answer) {
  show_album_details(app, answer->record_label, answer->year);
  show_tracks(app, answer);
}

// The same album again with its track list still empty: the tracks only, unless they came
// meanwhile. Worker, then main thread.
void ask_tracks(TunelarkClient *client, const char *album_id, AlbumAnswer *answer) {
  answer->tracks = tunelark_direct_get_tracks_for_album(client, album_id);
}
void show_missing_tracks(AppWidgets *app, AlbumAnswer *answer) {
  if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(app->album_view_model), nullptr) == 0)
    show_tracks(app, answer);
  focus_tracks(app);
}

}  // namespace

void album_view_set_tracks_in_album(AppWidgets *app, TunelarkMetadataList *tracks) {
  if (tracks == nullptr)
    return;
  if (app != nullptr && app->album_view_model != nullptr) {
    GtkTreeIter iter;
    for (const GList *node = tracks->items; node != nullptr; node = node->next) {
      const auto *track = static_cast<const TunelarkTrackMetadata *>(node->data);
      if (track == nullptr || track->name == nullptr || track->id == nullptr)
        continue;
      gtk_tree_store_append(app->album_view_model, &iter, nullptr);
      gtk_tree_store_set(app->album_view_model, &iter, ALBUM_VIEW_COL_NAME, track->name, ALBUM_VIEW_COL_ID, track->id,
                         -1);
    }
    GtkTreeModel *model = GTK_TREE_MODEL(app->album_view_model);
    if (app->album_tracks_view != nullptr && gtk_tree_model_get_iter_first(model, &iter))
      gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(app->album_tracks_view)), &iter);
    focus_tracks(app);
  }
  tunelark_direct_metadata_list_free(tracks);
}

gboolean album_view_set_data_idle(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  if (app == nullptr)
    return FALSE;
  gdk_threads_enter();
  pages::fill_album_page(app);
  gdk_threads_leave();
  return FALSE;
}

void pages::fill_album_page(AppWidgets *app) {
  if (app->album_view_model == nullptr)
    return;
  Text didl = pages::current_description();
  Text album = pages::didl_part(didl, didl_get_album);
  Text album_id = pages::didl_part(didl, didl_get_album_id);
  const bool can_ask = album_id != nullptr && app->tunelark != nullptr && app->album_page != nullptr;
  if (pages::shows_item(app->album_page_filled, app->album_page_id, app->album_name_label, album, album_id)) {
    gboolean empty = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(app->album_view_model), nullptr) == 0;
    if (empty && can_ask)
      ask_for_album(app, album_id.get(), ask_tracks, show_missing_tracks);
    focus_tracks(app);
    return;
  }

  pages::set_label(app->album_name_label, album != nullptr ? album.get() : app_text("plovan_unknown_album"));
  Text artist = pages::didl_part(didl, didl_get_artist);
  pages::set_label(app->album_artist_label, artist != nullptr ? artist.get() : app_text("plovan_unknown_artist"));
  show_album_art(app);
  gtk_tree_store_clear(app->album_view_model);
  pages::remember_item(&app->album_page_id, &app->album_page_filled, didl != nullptr, album_id);
  // No details rather than the previous album's, whose answers still to come are dropped.
  pages::set_label(app->album_record_label, "");
  pages::set_label(app->album_release_label, "");
  if (app->album_page != nullptr)
    image_fetcher_of(app->album_page)->drop();
  pages::forget_review(app);
  if (didl != nullptr && can_ask)
    ask_for_album(app, album_id.get(), ask_album, show_album);
}

gboolean album_view_tree_press_event(GtkWidget *view, GdkEventButton *event, AppWidgets *app) {
  if (app == nullptr || !pages::press_on_selected_row(GTK_TREE_VIEW(view), event))
    return FALSE;
  queue_selected_track(app);
  return TRUE;
}

void album_view_rocker_select(AppWidgets *app) {
  if (app != nullptr)
    queue_selected_track(app);
}
