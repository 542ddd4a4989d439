#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

// The skin and icon theme that the build drew, made the program's own before any test runs:
// TUNELARK_SKIN_DIR names the build tree's skin directory, the icon theme's folder is searched
// first, and the platform theme is a default resource file.
namespace skin_test {

std::string skin_dir();
std::string icon_dir();
std::string skin_file(const std::string &name);

// The image `name` of the skin directory, or NULL.
GdkPixbuf *load(const std::string &name);

}  // namespace skin_test
