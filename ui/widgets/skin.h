#pragma once

#include <string>
#include <string_view>

// Full path of the skin image `name` ("plv_play.png", ...). Every skin image is looked up here, in
// the installed skin directory, or in the directory named by the environment variable
// TUNELARK_SKIN_DIR when it is set (tests and runs from the build tree).
std::string skin_path(std::string_view name);
