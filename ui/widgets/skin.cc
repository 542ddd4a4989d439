/*
 * Builds a skin file's path, preferring a non-empty TUNELARK_SKIN_DIR environment variable over
 * the compiled-in directory.
 */
#include "ui/widgets/skin.h"

#include <cstdlib>

std::string skin_path(std::string_view name) {
  const char *override_dir = std::getenv("TUNELARK_SKIN_DIR");
  std::string path = override_dir != nullptr && *override_dir != '\0' ? override_dir : TUNELARK_SKIN_DIR;
  if (path.back() != '/')
    path += '/';
  path += name;
  return path;
}
