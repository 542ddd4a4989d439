// The icon cache.
#include "app/core/icons.h"

#include <gtk/gtk.h>

#include "platform/hildon/hildon_icon_size.h"

namespace {

// Main thread only.
GdkPixbuf *slots[kIconCount];

}  // namespace

void icons_load() {
  icons_unload();
  GtkIconTheme *theme = gtk_icon_theme_get_default();
  if (theme == nullptr)
    return;
  gint size = hildon_get_icon_pixel_size(gtk_icon_size_from_name("gtk-menu"));
  for (int i = 0; i < kIconCount; ++i) {
    if (kIconNames[i] == nullptr)
      continue;
    GError *error = nullptr;
    slots[i] = gtk_icon_theme_load_icon(theme, kIconNames[i], size, GTK_ICON_LOOKUP_NO_SVG, &error);
    // A missing icon leaves its slot empty; the lists fall back to another one.
    if (error != nullptr)
      g_error_free(error);
  }
}

void icons_unload() {
  for (GdkPixbuf *&slot : slots) {
    if (slot != nullptr)
      g_object_unref(slot);
    slot = nullptr;
  }
}

GdkPixbuf *icons_get(int index) {
  return index >= 0 && index < kIconCount ? slots[index] : nullptr;
}
