#include "tests/support/peers/main_loop.h"

#include <glib.h>

namespace tunelark::test {

bool spin_until(const std::function<bool()> &done, int timeout_ms) {
  gint64 end = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= end)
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
