/*
 * Picks the resource file and registers it with GTK; an environment variable that is set but empty
 * counts as unset.
 */
#include "platform/theme/platform_theme.h"

#include <gtk/gtk.h>

#include <cstdlib>

std::string platform_theme_file() {
  const char *override_file = std::getenv("TUNELARK_PLATFORM_THEME");
  return override_file != nullptr && *override_file != '\0' ? override_file : TUNELARK_PLATFORM_THEME_FILE;
}

void platform_theme_add_default() {
  gtk_rc_add_default_file(platform_theme_file().c_str());
}
