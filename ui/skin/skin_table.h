#pragma once

#include <string>
#include <vector>

#include "ui/skin/painters.h"

// What the generator does with an image's alpha channel.
enum class Role {
  background,  // a window background: RGBA, every pixel opaque
  face,        // drawn over a background: real transparency
  picture,     // an opaque picture without alpha channel
  mask,        // alpha used as a one-bit mask: only 0 or 255
};

// One image of the skin: its file name, its size and how it is drawn.
struct SkinImage {
  std::string name;
  int width, height;
  Role role;
  Painter paint;
};

// Every image of the skin directory.
const std::vector<SkinImage> &skin_images();

// One icon of the program's icon theme (16 pixels, the "gtk-menu" size).
struct ThemeIcon {
  const char *name;
  Painter paint;
};

// The list icons, by name.
const std::vector<ThemeIcon> &theme_icons();
