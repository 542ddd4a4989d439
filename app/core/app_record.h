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
  GtkWidget *main_menu = nullptr;        // GtkMenu: the main menu while one is popped up
  GtkWidget *menu_clear_item = nullptr;  // "clear" of the current main menu, when any
};
