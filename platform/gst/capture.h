// A process-wide store of the audio that capture sinks played, for tests and benchmarks.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <vector>

// What the capture sinks have played since the last reset.
struct TunelarkCapture {
  std::vector<int16_t> samples;  // interleaved
  int rate = 0;
  int channels = 0;
  gint64 first_audio_us = 0;  // g_get_monotonic_time() when the first buffer reached a sink; 0 if none
};

// Makes a sink (clocked) that appends what it plays to the store.
GstElement *tunelark_capture_make_sink(void);

// Empties the store.
void tunelark_capture_reset(void);

// A copy of the store.
TunelarkCapture tunelark_capture_snapshot(void);

// Waits until a buffer has reached a capture sink since the last reset; FALSE after timeout_ms.
gboolean tunelark_capture_wait_for_audio(guint timeout_ms);
