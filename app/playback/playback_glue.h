// What the parts of the playback glue share among themselves (library tunelark_app_playback).
#pragma once

#include <glib.h>

struct AppWidgets;
typedef struct _GConfClient GConfClient;

// The record that stunelark_init was given, NULL before it and after stunelark_exit; read by the
// idle and timer callbacks. Any thread.
AppWidgets *stunelark_app();
void stunelark_set_app(AppWidgets *widgets);

// Reads the play count from GConf (1 to 100, else 30) and starts the counter at 0. Main thread.
void play_count_load(GConfClient *client);
