// Icon sizes, over GTK's own registry of named sizes.
#include "platform/hildon/hildon_icon_size.h"

#include <algorithm>

gint hildon_get_icon_pixel_size(GtkIconSize size) {
  gint width = 0, height = 0;
  if (!gtk_icon_size_lookup(size, &width, &height))
    return 0;
  return std::max(width, height);
}
