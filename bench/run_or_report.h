// The main of a benchmark program that prints its lines from one function: an exception it
// throws (a service that could not be started, a track that did not play) is reported and the
// program ends with status 1.
#pragma once

#include <cstdio>
#include <exception>

namespace tunelark::bench {

inline int run_or_report(int (*run)()) {
  try {
    return run();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

}  // namespace tunelark::bench
