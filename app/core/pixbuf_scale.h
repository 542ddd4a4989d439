// Scaling service images for the screens.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

// A copy of `pixbuf` scaled (nearest neighbour) to `width` x `height`. With `keep_aspect` the
// image fits inside that box keeping its ratio; without, -1 for a side keeps the image's own.
// No side comes out below 1 pixel. New pixbuf, NULL for NULL. Any thread.
GdkPixbuf *pixbuf_scale(GdkPixbuf *pixbuf, int width, int height, gboolean keep_aspect);
