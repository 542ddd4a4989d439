// The service glue's playback half (library tunelark_app_playback).
#pragma once

#include <glib.h>

struct AppWidgets;

// Starts the current track in the player; TRUE when it plays. Transport thread.
gboolean stunelark_play_song(AppWidgets *widgets);
// A user action picked or steered playback: the count of tracks played in a row starts again.
// Any thread.
void stunelark_reset_play_counter();
