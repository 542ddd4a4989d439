#include "platform/gst/capture.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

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

GstFlowReturn on_preroll(GstAppSink *, gpointer) {
  CaptureStore &s = store();
  std::lock_guard lock(s.mutex);
  note_first_audio(s);
  return GST_FLOW_OK;
}

// Appends a played buffer's samples.
GstFlowReturn on_sample(GstAppSink *sink, gpointer) {
  GstSample *sample = gst_app_sink_pull_sample(sink);
  if (!sample)
    return GST_FLOW_EOS;
  GstAudioInfo info;
  GstBuffer *buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (gst_audio_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer &&
      gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    CaptureStore &s = store();
    std::lock_guard lock(s.mutex);
    note_first_audio(s);
    s.capture.rate = GST_AUDIO_INFO_RATE(&info);
    s.capture.channels = GST_AUDIO_INFO_CHANNELS(&info);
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
  GstAppSinkCallbacks callbacks = {};
  callbacks.new_preroll = on_preroll;
  callbacks.new_sample = on_sample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, nullptr, nullptr);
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
