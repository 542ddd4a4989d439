#pragma once

#include <string>

// Where the generator puts its output below its output directory: the skin directory (every skin
// image) and the base of the icon theme, which holds hicolor/index.theme and hicolor/16x16/apps/.
inline constexpr const char *skin_subdir = "skin";
inline constexpr const char *icon_subdir = "share/icons";

// Name of the busy animation in the icon theme.
inline constexpr const char *busy_icon_name = "qgn_indi_pball_a";

// Writes every skin image, the list icons and the busy animation below `out_dir`, making the
// folders as needed. The same bytes on every run. Returns false, with a message on stderr, when a
// file cannot be written.
bool skin_generate(const std::string &out_dir);
