// The now-playing panel's start-up step, inside ui_screens.
#pragma once

#include <glib.h>

struct AppWidgets;

// Posts the stored volume and mute flag; TRUE.
gboolean nowplaying_init_volume(AppWidgets *widgets);
