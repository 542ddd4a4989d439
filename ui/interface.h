// The main window's navigation (library ui_screens).
#pragma once

struct AppWidgets;

// Slides back to the browse view. Main thread, under the GDK lock.
void interface_go_back(AppWidgets *widgets);
