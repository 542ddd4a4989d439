// The application record: one per run, made by main and handed to nearly every handler, idle
// callback and timer. The application core's fields are here; the screens add their widgets.
//
// Made with `new AppWidgets()` (its flags shared between threads are atomics) and deleted at the
// end of tear-down; owned strings are freed with it.
// Threads: the fields are written on the main thread during start-up and tear-down and read by
// every thread in between, except where a field says otherwise.
#pragma once

#include <glib.h>
#include <gtk/gtk.h>

#include <atomic>

struct TunelarkClient;
// Handles of the platform's libraries (platform/ stand-ins), used here by pointer only.
struct DBusConnection;
typedef struct _GConfClient GConfClient;
typedef struct osso_af_context_t osso_context_t;
struct pb_playback_t;

// The view shown through the viewport.
enum InterfaceView : int {
  INTERFACE_VIEW_BROWSE = 0,   // browse list and play queue
  INTERFACE_VIEW_PLAYING = 1,  // play queue and now playing
  INTERFACE_VIEW_ALBUM = 2,
  INTERFACE_VIEW_ARTIST = 3,
};

struct AppWidgets {
  // The main window and the browse panel's widgets, made by the window's builder (main thread).
  GtkWidget *main_window = nullptr;
  GtkWidget *browse_back_button = nullptr;  // PlovanButton
  GtkWidget *browse_header = nullptr;       // PlovanLabel: the folder's title
  GtkWidget *browse_busy = nullptr;         // PlovanAnimation: plays while the browse worker is busy
  GtkWidget *browse_view = nullptr;         // GtkTreeView over browse_filter
  GtkWidget *library_button = nullptr;      // PlovanButton: add to or remove from the library
  GtkWidget *add_button = nullptr;          // PlovanButton: add to the play queue

  // Lists and pages (main thread).
  GtkTreeStore *browse_store = nullptr;         // the browse list's store
  GtkTreeModelFilter *browse_filter = nullptr;  // the folder the browse view shows
  gboolean browse_has_items = FALSE;            // the selected browse row can join the play queue
  GtkTreeStore *playlist_store = nullptr;       // the play queue
  InterfaceView current_view = INTERFACE_VIEW_BROWSE;
  GtkTreeStore *album_view_model = nullptr;    // the album page's tracks
  GtkTreeStore *artist_view2_model = nullptr;  // the artist page's sub-list

  // Platform handles and the service client.
  osso_context_t *osso = nullptr;           // NULL before start-up made it and after tear-down
  GConfClient *gconf = nullptr;             // main thread only
  GMutex *app_mutex = nullptr;              // serialises changes of the service's browse entry
  DBusConnection *system_bus = nullptr;     // NULL when it could not be opened
  DBusConnection *session_bus = nullptr;    // carries the program's own D-Bus service
  gboolean art_zoomed = FALSE;              // the album art fills the screen (main thread)
  TunelarkClient *tunelark = nullptr;       // the service client, while one exists
  pb_playback_t *playback = nullptr;        // the audio-resource policy object, when any

  // State flags.
  gboolean device_supported = FALSE;          // start-up goes on only when TRUE
  std::atomic<int> metadata_cancel{0};        // set when SET_MEDIA or CLEAR_VIEW is queued; the
                                              // transport thread clears it
  guint media_changed_source = 0;             // pending now-playing media idle (main thread)
  gboolean skip_pressed = FALSE;              // the next button was pressed (main thread)
  char *account_key = nullptr;                // the active account's key (owned, main thread)
  gboolean not_topmost = FALSE;               // the main window is not topmost (main thread)
  std::atomic<int> playlist_loaded{0};        // a restore of the saved queue was attempted
                                              // since the sign-in began (cleared as one begins)
  std::atomic<int> remote_enabled{0};         // the phone remote companion is on
  gboolean play_enabled = FALSE;              // the play button may be enabled (main thread)

  // Widgets of the main window that the core drives (the window builds them; main thread, or
  // the GDK lock). Buttons are PlovanButtons.
  GtkWidget *playlist_view = nullptr;             // GtkTreeView over playlist_store
  GtkWidget *playlist_up_button = nullptr;
  GtkWidget *playlist_remove_button = nullptr;
  GtkWidget *playlist_down_button = nullptr;
  GtkWidget *playlist_menu_clear_item = nullptr;  // the play-queue menu's "clear"
  GtkWidget *playing_button = nullptr;            // leads to the now-playing view
  GtkWidget *repeat_button = nullptr;
  GtkWidget *shuffle_button = nullptr;
  GtkWidget *album_button = nullptr;

  // The rest of the main window, made by its builder (ui/window) and owned by their containers;
  // main thread, or the GDK lock. Buttons are PlovanButtons, labels PlovanLabels, "area" a plain
  // GtkDrawingArea that only shows its skin.
  GtkWidget *main_menu = nullptr;           // GtkMenu: the main menu while one is popped up
  GtkWidget *window_fixed = nullptr;        // GtkFixed: the window's only child
  GtkWidget *viewport = nullptr;            // GtkViewport: 800x480 onto the canvas
  GtkWidget *canvas = nullptr;              // GtkFixed: every screen side by side
  GtkWidget *left_edge = nullptr;           // area
  GtkWidget *right_edge = nullptr;          // area
  GtkWidget *browse_menu_button = nullptr;  // opens the main menu
  GtkWidget *browse_top = nullptr;          // area
  GtkWidget *browse_top_frame = nullptr;    // area
  GtkWidget *browse_left_margin = nullptr;  // area
  GtkWidget *browse_left_margin2 = nullptr; // area
  GtkWidget *browse_top_margin = nullptr;   // area
  GtkWidget *browse_scrollbar = nullptr;    // PlovanScrollBar of browse_view
  GtkWidget *browse_bottom = nullptr;       // area
  GtkWidget *browse_search_area = nullptr;  // area
  GtkWidget *playlist_menu_button = nullptr;  // opens the main menu in view 1
  GtkWidget *add_top = nullptr;             // area
  GtkWidget *add_bottom = nullptr;          // area
  GtkWidget *playlist_top = nullptr;        // area
  GtkWidget *minimize_button = nullptr;     // iconifies the window
  GtkWidget *close_button = nullptr;        // asks before quitting
  GtkWidget *playlist_top_frame = nullptr;  // area
  GtkWidget *playlist_scroll_top = nullptr; // area
  GtkWidget *playlist_scrollbar = nullptr;  // PlovanScrollBar of playlist_view
  GtkWidget *playlist_bottom = nullptr;     // area
  GtkWidget *playlist_menu = nullptr;       // GtkMenu: the play queue's tap-and-hold menu
  GtkWidget *menu_clear_item = nullptr;     // "clear" of the current main menu, when any
  GtkWidget *playing_top = nullptr;         // area
  GtkWidget *playing_bottom = nullptr;      // area
  GtkWidget *nowplaying_top = nullptr;      // area
  GtkWidget *nowplaying_bottom = nullptr;   // area
  GtkWidget *nowplaying_minimize_button = nullptr;
  GtkWidget *nowplaying_minimize_bottom = nullptr;  // area
  GtkWidget *nowplaying_close_button = nullptr;
  GtkWidget *art_fill_left = nullptr;       // area
  GtkWidget *art_fill_top = nullptr;        // area
  GtkWidget *art_frame = nullptr;           // PlovanSeparator under nowplaying_art
  GtkWidget *nowplaying_art = nullptr;      // PlovanAlbumArt: the current item's art
  GtkWidget *art_fill_right = nullptr;      // area
  GtkWidget *volume_fill_top = nullptr;     // area
  GtkWidget *mute_button = nullptr;
  GtkWidget *volume_bar = nullptr;          // PlovanVolumeBar: 0..1
  GtkWidget *volume_fill_bottom = nullptr;  // area
  GtkWidget *position_fill_left = nullptr;  // area
  GtkWidget *elapsed_label = nullptr;       // time played
  GtkWidget *position_fill_middle = nullptr;  // area
  GtkWidget *duration_label = nullptr;      // the item's length
  GtkWidget *position_fill_right = nullptr; // area
  GtkWidget *position_fill_bottom = nullptr;  // area
  GtkWidget *add_track_button = nullptr;    // adds the track to the library
  GtkWidget *add_album_button = nullptr;    // adds the album to the library
  GtkWidget *repeat_fill_left = nullptr;    // area
  GtkWidget *repeat_fill_right = nullptr;   // area
  GtkWidget *shuffle_fill_right = nullptr;  // area
  GtkWidget *position_bar = nullptr;        // PlovanVolumeBar: the play position, 0..1
  GtkWidget *title_label = nullptr;         // the item's title
  GtkWidget *album_label = nullptr;         // the album, a link
  GtkWidget *artist_label = nullptr;        // the artist, a link
  GtkWidget *transport_fill_left = nullptr; // area
  GtkWidget *rewind_button = nullptr;
  GtkWidget *play_button = nullptr;
  GtkWidget *stop_button = nullptr;
  GtkWidget *forward_button = nullptr;
  GtkWidget *album_page = nullptr;          // GtkFixed: the album page (view 2)
  GtkWidget *album_menu_button = nullptr;   // opens the main menu in view 2
  GtkWidget *album_page_bg = nullptr;       // area
  GtkWidget *album_page_art = nullptr;      // GtkImage: the album's art
  GtkWidget *album_minimize_button = nullptr;
  GtkWidget *album_close_button = nullptr;
  GtkWidget *album_top = nullptr;           // area
  GtkWidget *album_artist_label = nullptr;
  GtkWidget *album_name_label = nullptr;
  GtkWidget *album_record_label = nullptr;
  GtkWidget *album_release_label = nullptr;
  GtkWidget *review_button = nullptr;       // shows the review page
  GtkWidget *album_tracks_view = nullptr;   // GtkTreeView over album_view_model
  GtkWidget *album_tracks_scrollbar = nullptr;  // PlovanScrollBar
  GtkWidget *artist_button_bottom = nullptr;    // area; its skin follows the page shown
  GtkWidget *review_page = nullptr;         // GtkFixed: the album review, parked off screen
  GtkWidget *review_scrolled = nullptr;     // GtkScrolledWindow of the review
  GtkWidget *review_content = nullptr;      // GtkFixed inside review_scrolled
  GtkWidget *review_author_label = nullptr;
  GtkWidget *review_title_label = nullptr;  // the album's name; a tap leaves the review
  GtkWidget *review_text_label = nullptr;
  GtkWidget *artist_button = nullptr;       // strip button between album and artist pages
  GtkWidget *artist_page = nullptr;         // GtkFixed: the artist page (view 3)
  GtkWidget *artist_content = nullptr;      // GtkFixed inside the artist page's scrolled window
  GtkWidget *artist_image = nullptr;        // GtkImage: the artist's picture
  GtkWidget *artist_name_label = nullptr;
  GtkWidget *artist_genre_label = nullptr;
  GtkWidget *artist_available_label = nullptr;
  GtkWidget *artist_bio_label = nullptr;
  GtkWidget *artist_menu_button = nullptr;  // opens the main menu in view 3
  GtkWidget *artist_page_bg = nullptr;      // area
  GtkWidget *artist_minimize_button = nullptr;
  GtkWidget *artist_close_button = nullptr;
  GtkWidget *artist_top = nullptr;          // area
  GtkWidget *artist_main_button = nullptr;  // the artist's main releases
  GtkWidget *artist_website_button = nullptr;
  GtkWidget *artist_singles_button = nullptr;
  GtkWidget *artist_contemporaries_button = nullptr;
  GtkWidget *artist_compilations_button = nullptr;
  GtkWidget *artist_influences_button = nullptr;
  GtkWidget *artist_others_button = nullptr;
  GtkWidget *artist_right_frame = nullptr;  // area; its skin follows the page shown
  GtkWidget *album_top_fill = nullptr;      // area
  GtkWidget *album_top_frame = nullptr;     // area
  GtkWidget *album_bottom_frame = nullptr;  // area
  GtkWidget *album_button_top = nullptr;    // area
  GtkWidget *album_button_bottom = nullptr; // area
  GtkWidget *album_art_top = nullptr;       // area
  GtkWidget *album_art_left = nullptr;      // area
  GtkWidget *album_art_below = nullptr;     // area
  GtkWidget *album_divider = nullptr;       // area
  GtkWidget *review_scroll_top = nullptr;   // area
  GtkWidget *review_bg = nullptr;           // area
  GtkWidget *artist_top_fill = nullptr;     // area
  GtkWidget *artist_button_top = nullptr;   // area
  GtkWidget *artist_top_frame = nullptr;    // area
  GtkWidget *artist_bottom_frame = nullptr; // area
  GtkWidget *artist_art_top = nullptr;      // area
  GtkWidget *artist_art_left = nullptr;     // area
  GtkWidget *artist_art_below = nullptr;    // area
  GtkWidget *sublist_header_bg = nullptr;   // area
  GtkWidget *sublist_scrollbar = nullptr;   // PlovanScrollBar of sublist_view
  GtkWidget *review_scrollbar = nullptr;    // PlovanScrollBar of review_scrolled
  GtkWidget *artist_scrollbar = nullptr;    // PlovanScrollBar of the artist page
  GtkWidget *review_heading_label = nullptr;
  gboolean skin_stale = FALSE;              // the theme changed; reskin when next topmost
  GtkWidget *sublist_page = nullptr;        // GtkFixed: the artist sub-list, parked off screen
  GtkWidget *sublist_title_label = nullptr; // the artist's name; a tap leaves the sub-list
  GtkWidget *sublist_heading_label = nullptr;
  GtkWidget *sublist_view = nullptr;        // GtkTreeView over artist_view2_model
  GtkWidget *sublist_busy = nullptr;        // PlovanAnimation: plays while the sub-list fills
  gboolean sublist_filling = FALSE;         // a sub-list fill may go on; cleared to stop it
  gboolean review_shown = FALSE;            // the review page stands in for the album page
  gboolean sublist_shown = FALSE;           // the sub-list page stands in for the artist page
  char *album_page_id = nullptr;            // the album the album page was filled for (owned)
  char *artist_page_id = nullptr;           // the artist the artist page was filled for (owned)
  char *artist_page_url = nullptr;          // that artist's web page, NULL when unknown (owned)
  gboolean album_page_filled = FALSE;       // the album page shows an item (its id may be NULL)
  gboolean artist_page_filled = FALSE;      // the artist page likewise
  guint sublist_generation = 0;             // counts sub-list fills; only the newest goes on
  GdkPixbuf *rating_images[4] = {};         // no rating off/on, empty star, full star (owned)
  GtkWidget *rating_buttons[6] = {};        // [0] no rating, [1..5] the stars
  GtkWidget *rate_label = nullptr;
};
