// Asking for the album and artist pages to be filled once their slide has had time to show.
// Main thread.
#pragma once

struct AppWidgets;

// Runs interface_album_data_timeout (or the artist one) once, 1500 ms from now.
void interface_post_album_fill(AppWidgets *widgets);
void interface_post_artist_fill(AppWidgets *widgets);
