#pragma once

#include <string>
#include <vector>

#include "tests/ui/harness/gtk_harness.h"

// One frame of a generated animation: a flat colour shown for `delay_cs` hundredths of a second.
struct GifFrame {
  gtk_test::Rgb colour;
  int delay_cs;
};

// Writes an animated GIF of width x height with the given frames, looping for ever.
void write_gif(const std::string &path, int width, int height, const std::vector<GifFrame> &frames);
