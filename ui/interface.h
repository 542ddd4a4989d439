// The main window's navigation (library ui_screens).
#pragma once

#include <glib.h>

struct AppWidgets;

// One volume step up or down (the hardware keys, the search dialog's F7 and F8). TRUE. Main
// thread.
gboolean interface_volume_up(AppWidgets *widgets);
gboolean interface_volume_down(AppWidgets *widgets);

// Slides back to the browse view. Main thread, under the GDK lock.
void interface_go_back(AppWidgets *widgets);
