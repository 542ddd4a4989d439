#include "tests/support/peers/main_loop.h"

#include <glib.h>

#include "tests/ui/harness/hang_guard.h"

namespace tunelark::test {

bool spin_until(const std::function<bool()> &done, int timeout_ms) {
  HangGuard guard{std::chrono::milliseconds(timeout_ms)};
  while (!done()) {
    if (guard.expired())
      return false;
    // Never block for long: the condition may be met by another thread.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(1000);
  }
  return true;
}

void spin_for(int ms) {
  spin_until([] { return false; }, ms);
}

}  // namespace tunelark::test
