// Input given before a sign-in's first page and saved queue are in: a tap on the now-playing strip
// and Up/Down at the still empty browse list are kept, then act as they would once those are in.
// Main thread, under the GDK lock.
#pragma once

#include <glib.h>

struct AppWidgets;

// An Up (`down` 0) or Down for the focused browse list: kept while the list waits for its rows,
// and behind steps kept before it. TRUE when kept.
bool window_keep_list_step(AppWidgets *widgets, gint down);
