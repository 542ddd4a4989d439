// The album and artist pages' stores (library ui_screens). Main thread.
#pragma once

#include <glib.h>

struct AppWidgets;

// The album page's tracks (column 0: title) and the artist page's sub-list (column 0: picture,
// column 1: text). 1 on success; 0, after a warning naming what failed, otherwise.
int album_view_create_model(AppWidgets *widgets);
int artist_view2_create_model(AppWidgets *widgets);
// Clear and release the stores; NULL and a missing store are accepted.
void album_view_destroy_model(AppWidgets *widgets);
void artist_view2_destroy_model(AppWidgets *widgets);
