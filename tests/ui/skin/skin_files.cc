#include "tests/ui/skin/skin_files.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/theme/platform_theme.h"

namespace skin_test {

namespace {

// Before main, so before the harness runs gtk_init: the resource file must be known by then.
const bool prepared = [] {
  setenv("TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR, 1);
  // The build tree's icon theme is found first, as in a run from the build tree.
  const char *data_dirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = std::string(TUNELARK_BUILD_DATA_DIR) + ":" +
                     (data_dirs != nullptr && *data_dirs != '\0' ? data_dirs : "/usr/local/share:/usr/share");
  setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  setenv("TUNELARK_PLATFORM_THEME", TUNELARK_PLATFORM_THEME_SOURCE, 1);
  platform_theme_add_default();
  return true;
}();

}  // namespace

std::string skin_dir() {
  return TUNELARK_BUILD_SKIN_DIR;
}

std::string icon_dir() {
  return TUNELARK_BUILD_ICON_DIR;
}

std::string skin_file(const std::string &name) {
  return skin_dir() + "/" + name;
}

GdkPixbuf *load(const std::string &name) {
  return gdk_pixbuf_new_from_file(skin_file(name).c_str(), nullptr);
}

}  // namespace skin_test
