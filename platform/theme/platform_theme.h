#pragma once

#include <string>

// The platform's GTK theme: a stand-in resource file installed with the program, giving the stock
// widgets (tree-view rows, menus, entries) the skin's colours and font.

// The theme's file: the one named by the environment variable TUNELARK_PLATFORM_THEME when set
// (runs from the build tree), else the installed one.
std::string platform_theme_file();

// Adds the theme as a default resource file. Call before gtk_init, which reads default files.
void platform_theme_add_default();
