#include "tests/support/media/tone_frequency.h"

#include <algorithm>
#include <cstdlib>

double tone_frequency(const std::vector<int16_t> &samples, int channels, int rate) {
  if (channels <= 0 || rate <= 0)
    return 0;
  const size_t frames = samples.size() / size_t(channels);
  const size_t begin = frames / 10, end = frames - frames / 10;
  int peak = 0;
  for (size_t i = begin; i < end; ++i)
    peak = std::max(peak, std::abs(int(samples[i * channels])));
  if (peak < 100)
    return 0;

  // A crossing counts only after the signal went clearly negative, so that noise near zero does
  // not add crossings; its time is interpolated between the two samples around zero.
  const int low = -peak / 4;
  bool armed = false;
  int crossings = 0;
  double first = 0, last = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    const int previous = samples[(i - 1) * channels], current = samples[i * channels];
    if (current < low)
      armed = true;
    if (armed && previous < 0 && current >= 0) {
      const double at = double(i - 1) + double(-previous) / double(current - previous);
      if (crossings == 0)
        first = at;
      last = at;
      ++crossings;
      armed = false;
    }
  }
  if (crossings < 2)
    return 0;
  return (crossings - 1) / ((last - first) / rate);
}
