#pragma once

#include <gtk/gtk.h>

// Short notices and the one progress banner. The posting functions may be called from any
// thread: they copy the request and hand it to the main loop, where it is shown over the owner
// window.

// Sets the window that owns all banners (NULL: none).
void banner_set_parent_window(GtkWidget *window);

// Shows `text` (UTF-8) as an information banner, unless banners are suppressed.
void banner_show_information(const gchar *text);

// Moves the progress banner to `fraction` (0.0 to 1.0), showing it with `text` first if it is not
// shown; a fraction outside 0 to 1 (or not a number) removes it. Without further updates it goes away by itself: 10 s
// after a fraction below 1, 500 ms after 1.0.
void banner_show_progress(gdouble fraction, const gchar *text);

// While set, no information banner is posted and every progress update removes the progress banner.
void banner_set_suppressed(gboolean suppressed);

// 1 while the progress banner is shown, else 0; any thread (the value may be a moment old).
gint banner_progress_is_shown();

// How long the progress banner stays after an update below 1.0, and after 1.0.
inline constexpr guint banner_progress_hide_ms = 10000;
inline constexpr guint banner_progress_done_ms = 500;

// Where the banner module's timers run: the GLib main loop unless a test installs a clock of its
// own to run time forward.
struct BannerClock {
  guint (*add)(guint ms, GSourceFunc function, gpointer data);
  void (*remove)(guint id);
};

// Installs `clock` (NULL: the main loop again).
void banner_set_clock(const BannerClock *clock);
