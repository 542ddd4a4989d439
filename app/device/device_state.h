// The device: whether this model is supported, the platform's device-state indications (memory
// low, inactivity) and the display-blanking pause that keeps the screen lit under the full-screen
// album art.
// Threads: main thread only, every function; the callbacks and the timer run on the main loop.
#pragma once

#include <glib.h>

struct AppWidgets;
struct osso_hw_state_t;

// TRUE when the component-version file (the setting device/version_file, else the platform's)
// is a regular file that could be read and its first 256 bytes do not name the refused model.
gboolean device_check_model();

// Registers hw_state_changed for memory-low and inactivity with the record's platform context.
// FALSE without record or context, or when the platform refuses.
gboolean hw_state_register(AppWidgets *app);
gboolean hw_state_unregister(AppWidgets *app);
// Inactivity comes and goes with its indication; memory low drops the browse list.
void hw_state_changed(osso_hw_state_t *state, gpointer app);

// 1 while the system is inactive or the main window is not topmost.
int inactivity_get();
void inactivity_enter(AppWidgets *app);
void inactivity_leave(AppWidgets *app);

// Asks for a blanking pause now and then every 50 s until stopped; nothing without record or
// context.
void display_blanking_pause_start(AppWidgets *app);
void display_blanking_pause_stop();
// Tests shorten the period; 0 restores 50 s.
void display_blanking_pause_set_interval(guint milliseconds);
