// Moves between the album and artist pages that the strip buttons and the side keys share.
// Main thread, under the GDK lock.
#pragma once

struct AppWidgets;

// To the album page (view 2): the review goes back to its parking place, the artist strip takes
// the pages' skins, the slide starts and the page is asked to fill once the slide has shown.
void interface_open_album_page(AppWidgets *widgets);
// To the artist page (view 3), the same way, the sub-list going back to its parking place.
void interface_open_artist_page(AppWidgets *widgets);
// From the artist page back to the album page, whose track list takes the focus.
void interface_back_to_album_page(AppWidgets *widgets);
