#include "platform/gst/audio_output.h"

#include <atomic>
#include <cstring>

#include "platform/gst/capture.h"

namespace {

std::atomic<TunelarkAudioOutput> chosen_output{TUNELARK_AUDIO_OUTPUT_AUTO};

// TRUE when autoaudiosink finds a real device. autoaudiosink quietly falls back to a fake sink
// on a machine without sound, so its child is inspected; asked once per process, and the silent
// fallback is logged once.
bool sound_device_present() {
  static const bool present = [] {
    bool real = false;
    GstElement *probe = gst_element_factory_make("autoaudiosink", nullptr);
    if (probe && gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
      GstIterator *children = gst_bin_iterate_elements(GST_BIN(probe));
      GValue item = G_VALUE_INIT;
      while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        GstElementFactory *factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        const char *name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
        if (std::strcmp(name, "fakesink") != 0 && std::strcmp(name, "fakeaudiosink") != 0)
          real = true;
        g_value_reset(&item);
      }
      g_value_unset(&item);
      gst_iterator_free(children);
    }
    if (probe) {
      gst_element_set_state(probe, GST_STATE_NULL);
      gst_object_unref(probe);
    }
    if (!real)
      g_message("audio: no sound device found; playing silently");
    return real;
  }();
  return present;
}

// A sink that discards the audio at the pace of the clock, so that playback takes real time.
GstElement *make_silent_sink() {
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  if (sink)
    g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

}  // namespace

void tunelark_audio_output_set(TunelarkAudioOutput output) {
  chosen_output = output;
}

TunelarkAudioOutput tunelark_audio_output_get(void) {
  return chosen_output;
}

void tunelark_audio_output_init_from_environment(void) {
  const char *value = g_getenv("TUNELARK_AUDIO_OUTPUT");
  if (!value || !*value || g_ascii_strcasecmp(value, "auto") == 0)
    return;
  if (g_ascii_strcasecmp(value, "silent") == 0)
    tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_SILENT);
  else if (g_ascii_strcasecmp(value, "capture") == 0)
    tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_CAPTURE);
  else
    g_message("audio: unknown TUNELARK_AUDIO_OUTPUT \"%s\"; using the sound device", value);
}

GstElement *tunelark_audio_output_make_sink(void) {
  switch (tunelark_audio_output_get()) {
    case TUNELARK_AUDIO_OUTPUT_SILENT:
      return make_silent_sink();
    case TUNELARK_AUDIO_OUTPUT_CAPTURE:
      return tunelark_capture_make_sink();
    case TUNELARK_AUDIO_OUTPUT_AUTO:
      break;
  }
  return sound_device_present() ? gst_element_factory_make("autoaudiosink", nullptr) : make_silent_sink();
}
