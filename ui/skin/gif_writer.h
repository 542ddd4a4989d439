#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One frame of an animated GIF: palette indices, row by row, shown for `delay_cs` hundredths of a
// second.
struct GifFrame {
  std::vector<uint8_t> pixels;
  int delay_cs = 10;
};

// An animated GIF that loops for ever; every frame covers the whole image and replaces the last.
struct GifImage {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> palette;  // at most 256 colours
  int transparent = -1;                         // palette index drawn transparent, -1 for none
  std::vector<GifFrame> frames;
};

// The file's bytes. Indices beyond the palette are written as 0.
std::vector<uint8_t> gif_encode(const GifImage &image);

// Writes the image to `path`; false when the file cannot be written.
bool gif_write(const std::string &path, const GifImage &image);
