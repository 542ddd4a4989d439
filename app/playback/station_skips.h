// The skip limit of stations: five skips of one station within a minute use its skips up; 60
// seconds after the fifth, skipping is free again. The table of counts exists while the member
// is signed in.
//
// Threads: the table is guarded by its own mutex; the skip and the release run on the main loop.
#pragma once

#include <glib.h>

struct AppWidgets;

// Makes the table at sign-in and destroys it at sign-out (with the pending releases).
void station_skips_create();
void station_skips_destroy();

// Counts one skip of the current media's station. The fifth tells the applet and the remote that
// skipping is off and starts the release timer. Nothing when signed out, without media or when
// the station's skips are used up. Main thread.
void stunelark_station_skip(AppWidgets *widgets);
// FALSE while the current item is a station's track whose skips are used up. Any thread.
gboolean stunelark_is_skip_enabled();

// Where the release timers run: the GLib main loop unless a test installs a clock of its own.
struct StationSkipClock {
  guint (*add)(guint ms, GSourceFunc function, gpointer data);
  void (*remove)(guint id);
};
// Installs `clock` (NULL: the main loop again).
void station_skips_set_clock(const StationSkipClock *clock);
