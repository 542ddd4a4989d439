// The album and artist pages (library ui_pages): their stores, the fills and the pieces that the
// handlers declared in ui/window_handlers.h share.
//
// Threads: main thread, with the GDK lock held (the page fills are idle callbacks that take it
// themselves). The fills make blocking service calls and downloads on the main thread, as the
// pages always have; the sub-list fills let GTK run pending events between rows.
#pragma once

#include <glib.h>

struct AppWidgets;
struct TunelarkMetadataList;

// The album page's tracks.
enum AlbumViewColumn { ALBUM_VIEW_COL_NAME, ALBUM_VIEW_COL_ID, ALBUM_VIEW_COL_UNUSED, ALBUM_VIEW_COLUMNS };
// The artist page's sub-list: picture (at most 120x120), name, the service's path of the album or
// artist, link kind.
enum ArtistView2Column {
  ARTIST_VIEW2_COL_IMAGE,
  ARTIST_VIEW2_COL_NAME,
  ARTIST_VIEW2_COL_PATH,
  ARTIST_VIEW2_COL_LINK,
  ARTIST_VIEW2_COLUMNS
};
// What a sub-list row's page is: an album of the current artist, or another artist.
enum ArtistView2Link { ARTIST_VIEW2_LINK_ALBUM = 0, ARTIST_VIEW2_LINK_ARTIST = 1 };

// Make the stores and give the two lists their columns. 1 on success; 0, after a warning naming
// what failed, otherwise.
int album_view_create_model(AppWidgets *widgets);
int artist_view2_create_model(AppWidgets *widgets);
// Clear and release the stores and forget what the pages were filled for; NULL and a missing
// store are accepted.
void album_view_destroy_model(AppWidgets *widgets);
void artist_view2_destroy_model(AppWidgets *widgets);
// Ends the pages' workers, which call the service: before the service client goes. All stop
// before any is waited for; a call under way is waited for (at quit the client's calls were
// ended before: tunelark_abort_calls). The answers still to come never land. Main thread,
// without the GDK lock.
void pages_end_calls(AppWidgets *widgets);

// Appends a row per track of `tracks` (records without a name or id are left out), selects the
// first and focuses the list; frees the list.
void album_view_set_tracks_in_album(AppWidgets *widgets, TunelarkMetadataList *tracks);
// Fills the sub-list with the albums of `album_type` (0 main releases, 1 singles and EPs,
// 2 compilations, 3 others) of the artist the artist page shows: the list is asked for on the
// sub-list's worker, its rows appended as their pictures load.
void artist_view2_fill_albums(AppWidgets *widgets, int album_type);
// Asks the sub-list's worker for the picture at `image_address`; once it has loaded the row
// {picture, name, path, link} is appended, in the order asked, unless the fill that asked has
// stopped or a newer one began; no row when the picture cannot be had. FALSE when nothing was asked.
gboolean artist_view2_append_row(AppWidgets *widgets, const char *name, const char *image_address, const char *path,
                                 int link);
// Opens the selected sub-list row's page in the browser.
void artist_view2_open_web_page(AppWidgets *widgets);

// The height a review or biography label needs for `text`: 100/240 px per byte plus 30 per line
// break plus 30, at most 32767 (an X window's limit).
int page_text_height(const char *text);
