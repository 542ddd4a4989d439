// Waiting for something that will happen, from a test thread that runs no main loop (the GTK
// harness and the bus peers have spin_until for theirs). Header only.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "tests/ui/harness/hang_guard.h"

namespace tunelark::test {

// Checks `done` every 20 ms until it holds or `timeout` passes, a guard against hangs that a
// loaded machine stretches (hang_guard.h); whether it held. Never the bound of a timed claim:
// time_until measures one.
inline bool eventually(const std::function<bool()> &done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  HangGuard guard(timeout);
  while (!done()) {
    if (guard.expired())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits as eventually does, for at most `guard`: the real time until `done` held, or
// milliseconds::max() when it did not. A timed claim asserts it against its own figure.
inline std::chrono::milliseconds time_until(const std::function<bool()> &done, std::chrono::milliseconds guard) {
  const auto began = std::chrono::steady_clock::now();
  if (!eventually(done, guard))
    return std::chrono::milliseconds::max();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
}

}  // namespace tunelark::test
