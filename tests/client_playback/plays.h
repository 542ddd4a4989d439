// Playing a track into the capture and timing it, for the tests that play whole tracks. Header
// only.
#pragma once

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "client/player.h"
#include "platform/gst/capture.h"
#include "tests/support/eventually.h"

namespace tunelark::test {

// Seconds of audio in the capture store.
inline double captured_seconds() {
  const TunelarkCapture capture = tunelark_capture_snapshot();
  return capture.rate > 0 ? double(capture.samples.size()) / capture.channels / capture.rate : 0.0;
}

// Plays the track to its end, where `at_end` runs before the stop; the time from the play to its
// first audio in ms, or -1 when it did not play whole.
inline double play_timed(TunelarkPlayer *player, double track_seconds, const std::function<void()> &at_end = {}) {
  tunelark_capture_reset();
  const gint64 start = g_get_monotonic_time();
  if (tunelark_player_play_track(player, "t", nullptr) != 0)
    return -1;
  const double first_audio_ms = double(tunelark_capture_snapshot().first_audio_us - start) / 1000.0;
  const bool whole = eventually([&] { return captured_seconds() >= track_seconds - 0.05; }, std::chrono::seconds(40));
  if (at_end)
    at_end();
  tunelark_player_stop(player);
  return whole ? first_audio_ms : -1;
}

// Plays the track until its first audio and stops it: the time from the play to its first audio
// in ms, or -1 when it did not start.
inline double play_to_first_audio(TunelarkPlayer *player) {
  tunelark_capture_reset();
  const gint64 start = g_get_monotonic_time();
  const bool started = tunelark_player_play_track(player, "t", nullptr) == 0;
  tunelark_player_stop(player);
  return started ? double(tunelark_capture_snapshot().first_audio_us - start) / 1000.0 : -1;
}

// The median of `values`, which are not empty.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace tunelark::test
