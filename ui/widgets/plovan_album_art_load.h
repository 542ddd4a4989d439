// Loading an album-art widget's picture from the service: a worker of the widget's own downloads
// the image, checks it, scales it and hands it back to the main loop.
#pragma once

#include <gtk/gtk.h>

#include "ui/widgets/plovan_album_art.h"

typedef struct osso_af_context_t osso_context_t;

// Where a load runs.
enum PlovanAlbumArtLoadMode : gint {
  PLOVAN_ALBUM_ART_LOAD_HERE = 0,    // in the calling thread, before the call returns
  PLOVAN_ALBUM_ART_LOAD_WORKER = 1,  // on the widget's worker, after the loads asked for before
};

// Loads the picture at `address` scaled to `width` x `height` (with `keep_aspect`, fitting that
// box). When the load ends the main loop sets the picture (none when it failed: a refused image
// is reported in a banner), shows the caption for its default time, makes the widget `sensitive`
// and, when there was a picture, tells the desktop applet through `osso` that new art is there.
// Destroying the widget drops the loads still queued and ends the one running (see ImageFetcher).
// Main thread, under the GDK lock; a load in mode 0 may also run on any thread that holds no GDK
// lock.
void plovan_album_art_load_uri(GtkWidget *widget, const gchar *address, gint width, gint height,
                               gboolean keep_aspect, gint mode, gboolean sensitive, osso_context_t *osso);
