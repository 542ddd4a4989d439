// The bound of a test's wait for something that will happen: it only catches a hang, so a busy
// machine must not set it off. Its time runs at the share of the machine a process can get: in
// full while the machine runs no more processes than it has cores (the 1-minute load average), in
// proportion when it runs more (at load 40 on 8 cores, a 10 s bound lasts some 50 s). A wait that
// only lets time pass, to see that something does not happen, is stretched alike: its check only
// gets stronger.
//
// Header only, for the GTK harness, the bus peers' main loop and the whole-program world alike.
// Threads: one guard per waiting thread.
#pragma once

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tunelark::test {

class HangGuard {
 public:
  explicit HangGuard(std::chrono::milliseconds bound)
      : left_us_(std::chrono::duration_cast<std::chrono::microseconds>(bound).count()),
        last_us_(g_get_monotonic_time()) {}

  // Whether the bound has run out; call it between the checks of the wait.
  bool expired() {
    gint64 now = g_get_monotonic_time();
    left_us_ -= static_cast<gint64>(static_cast<double>(now - last_us_) * share());
    last_us_ = now;
    return left_us_ < 0;
  }

 private:
  // The share of its time that a process gets while the machine runs more than it has cores.
  static double share() {
    static const double cores = static_cast<double>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    double load = 0;
    if (getloadavg(&load, 1) != 1 || load <= cores)
      return 1.0;
    return cores / load;
  }

  gint64 left_us_;
  gint64 last_us_;
};

}  // namespace tunelark::test
