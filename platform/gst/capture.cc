#include "platform/gst/capture.h"

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Ten minutes of stereo 48 kHz: a runaway test stops growing the store there.
constexpr size_t max_samples = 10 * 60 * 48000 * 2;

struct CaptureStore {
  std::mutex mutex;
  std::condition_variable audio_arrived;
  TunelarkCapture capture;
};

CaptureStore &store() {
  static CaptureStore instance;
  return instance;
}

// Notes the arrival time of the first buffer (the preroll, before anything is played).
void note_first_audio(CaptureStore &s) {
  if (s.capture.first_audio_us == 0) {
    s.capture.first_audio_us = g_get_monotonic_time();
    s.audio_arrived.notify_all();
  }
}

// The sink is driven through its signals, not the app library's functions, which the program
// then need not load at start-up.
GstFlowReturn on_preroll(GstElement *, gpointer) {
  CaptureStore &s = store();
  std::lock_guard lock(s.mutex);
  note_first_audio(s);
  return GST_FLOW_OK;
}

// The rate and channels of raw audio caps; FALSE when either is missing.
gboolean audio_format(GstCaps *caps, gint *rate, gint *channels) {
  const GstStructure *format = caps != nullptr && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
  return format != nullptr && gst_structure_get_int(format, "rate", rate) &&
         gst_structure_get_int(format, "channels", channels) && *rate > 0 && *channels > 0;
}

// Appends a played buffer's samples.
GstFlowReturn on_sample(GstElement *sink, gpointer) {
  GstSample *sample = nullptr;
  g_signal_emit_by_name(sink, "pull-sample", &sample);
  if (!sample)
    return GST_FLOW_EOS;
  gint rate = 0, channels = 0;
  GstBuffer *buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (audio_format(gst_sample_get_caps(sample), &rate, &channels) && buffer &&
      gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    CaptureStore &s = store();
    std::lock_guard lock(s.mutex);
    note_first_audio(s);
    s.capture.rate = rate;
    s.capture.channels = channels;
    const auto *begin = reinterpret_cast<const int16_t *>(map.data);
    size_t count = map.size / sizeof(int16_t);
    if (s.capture.samples.size() + count <= max_samples)
      s.capture.samples.insert(s.capture.samples.end(), begin, begin + count);
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

}  // namespace

GstElement *tunelark_capture_make_sink(void) {
  GstElement *sink = gst_element_factory_make("appsink", nullptr);
  if (!sink)
    return nullptr;
  GstCaps *caps = gst_caps_from_string("audio/x-raw, format=(string)S16LE, layout=(string)interleaved");
  g_object_set(sink, "caps", caps, "sync", TRUE, nullptr);
  gst_caps_unref(caps);
  g_object_set(sink, "emit-signals", TRUE, nullptr);
  g_signal_connect(sink, "new-preroll", G_CALLBACK(on_preroll), nullptr);
  g_signal_connect(sink, "new-sample", G_CALLBACK(on_sample), nullptr);
  return sink;
}

void tunelark_capture_reset(void) {
  CaptureStore &s = store();
  std::lock_guard lock(s.mutex);
  s.capture = TunelarkCapture{};
}

TunelarkCapture tunelark_capture_snapshot(void) {
  CaptureStore &s = store();
  std::lock_guard lock(s.mutex);
  return s.capture;
}

gboolean tunelark_capture_wait_for_audio(guint timeout_ms) {
  CaptureStore &s = store();
  std::unique_lock lock(s.mutex);
  return s.audio_arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                  [&] { return s.capture.first_audio_us != 0; });
}
