// Pumping the default GLib main context from a test's main thread, where the program's D-Bus
// filter, idle callbacks and timers run.
#pragma once

#include <functional>

namespace tunelark::test {

// Runs the default main context until `done` holds or `timeout_ms` pass (a guard against hangs,
// which a loaded machine stretches: tests/ui/harness/hang_guard.h); returns whether it held.
bool spin_until(const std::function<bool()> &done, int timeout_ms = 10000);

// Runs the default main context for `ms` milliseconds.
void spin_for(int ms);

}  // namespace tunelark::test
