#include <cstdio>

#include "ui/skin/generate.h"

// The skin generator, run by the build: skin_generator OUTPUT_DIR.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  return skin_generate(argv[1]) ? 0 : 1;
}
