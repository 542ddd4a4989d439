// The demo's pictures: album art and artist images, each a colour of its own with the name
// written on it, drawn at the first start and kept in the state directory.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tools/demo/catalogue.h"

namespace tunelark::demo {

// PNG files by their path below the images address: "album/<id>.png", "artist/<id>.png".
// Read-only once made, so any thread may read them.
using Images = std::map<std::string, std::string>;

// Draws the pictures missing in `directory` and reads them all. Throws std::runtime_error when
// one cannot be written or read.
Images load_images(const std::filesystem::path &directory, const Catalogue &catalogue);

}  // namespace tunelark::demo
