// What the benchmarks measure a main loop with: the longest gap between runs of a 1 ms timer,
// and the median of several runs. Main thread.
#pragma once

#include <glib.h>

#include <algorithm>
#include <vector>

namespace tunelark::bench {

inline double now_ms() {
  return double(g_get_monotonic_time()) / 1000.0;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The longest gap between two runs of a 1 ms timer while it is installed.
class StallProbe {
 public:
  StallProbe() : last_(now_ms()) { source_ = g_timeout_add_full(G_PRIORITY_HIGH, 1, tick, this, nullptr); }
  ~StallProbe() { g_source_remove(source_); }
  StallProbe(const StallProbe &) = delete;
  StallProbe &operator=(const StallProbe &) = delete;
  double longest_ms() const { return std::max(longest_, now_ms() - last_); }

 private:
  static gboolean tick(gpointer data) {
    auto *probe = static_cast<StallProbe *>(data);
    const double now = now_ms();
    probe->longest_ = std::max(probe->longest_, now - probe->last_);
    probe->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  double last_ = 0, longest_ = 0;
};

}  // namespace tunelark::bench
