#pragma once

#include <gtk/gtk.h>

// The pixel size of a GTK icon size (the larger side of its box); 0 for a size GTK does not
// know. Main thread.
gint hildon_get_icon_pixel_size(GtkIconSize size);
