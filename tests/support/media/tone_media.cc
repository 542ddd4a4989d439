/*
 * Encodes a short sine tone into a compressed stream held in memory, by running a GStreamer
 * pipeline described as text. The format picks the encoding part of that text from the encoders
 * installed, audiotestsrc supplies the samples, and a temporary file takes the output, which is
 * read back once the pipeline has stopped. A failure at any stage before that read gives an empty
 * result and puts its reason in the caller's error string, when there is one.
 */
#include "tests/support/media/tone_media.h"

#include <gst/gst.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <cmath>

namespace {

constexpr int tone_rate = 44100;
constexpr int samples_per_buffer = 1024;

// The first installed encoder of the list, or NULL.
const char *first_installed(std::initializer_list<const char *> factories) {
  // Order is preference: the first name found wins. The lookup returns a reference that must be
  // dropped, and the returned name is the caller's own literal, so it stays valid.
  for (const char *name : factories) {
    if (GstElementFactory *factory = gst_element_factory_find(name)) {
      gst_object_unref(factory);
      return name;
    }
  }
  return nullptr;
}

// The encoding part of the pipeline description for a format, or empty when an encoder is missing.
std::string encoder_chain(ToneFormat format) {
  switch (format) {
    case ToneFormat::Aac:
      // The encoders may differ in the framing they put out, so aacparse and the caps after it
      // force ADTS whichever one was found.
      if (const char *encoder = first_installed({"avenc_aac", "voaacenc", "faac"}))
        return std::string(encoder) + " ! aacparse ! audio/mpeg,stream-format=adts";
      break;
    case ToneFormat::Mp3:
      if (first_installed({"lamemp3enc"}))
        return "lamemp3enc target=bitrate bitrate=128 ! mpegaudioparse";
      break;
    case ToneFormat::Wma:
      // Both elements are needed: the encoder alone gives WMA packets without the ASF container.
      if (first_installed({"avenc_wmav2"}) && first_installed({"asfmux"}))
        return "avenc_wmav2 ! asfmux";
      break;
  }
  return {};
}

// Runs the pipeline to its end; FALSE with the error's text on failure.
bool run_to_end(GstElement *pipeline, std::string *error) {
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus *bus = gst_element_get_bus(pipeline);
  // Blocks until the stream ends or fails, for 60 seconds at most. A timeout gives a null message,
  // which counts as failure and keeps the general text set below.
  GstMessage *message =
      gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
  if (!ok && error) {
    *error = "encoding did not finish";
    if (message) {
      GError *gerror = nullptr;
      gst_message_parse_error(message, &gerror, nullptr);
      *error = gerror->message;
      g_error_free(gerror);
    }
  }
  if (message)
    gst_message_unref(message);
  gst_object_unref(bus);
  // Stopping the pipeline closes the output file, so make_tone reads it complete, and an element
  // must be in the NULL state before its last reference goes.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  return ok;
}

}  // namespace

const char *tone_format_name(ToneFormat format) {
  switch (format) {
    case ToneFormat::Aac:
      return "KBF AAC";
    case ToneFormat::Mp3:
      return "KBF MP3";
    case ToneFormat::Wma:
      return "KBF WMA";
  }
  return "";
}

std::vector<uint8_t> make_tone(ToneFormat format, double frequency, double seconds, std::string *error) {
  std::string chain = encoder_chain(format);
  if (chain.empty()) {
    if (error)
      *error = "no encoder installed for the format";
    return {};
  }
  // asfmux rewrites its header at the end, so the stream goes to a file that it can seek in.
  gchar *path = nullptr;
  int fd = g_file_open_tmp("tunelark-tone-XXXXXX", &path, nullptr);
  if (fd < 0) {
    if (error)
      *error = "no temporary file";
    return {};
  }
  // Only the unique name is needed, since filesink opens the path itself.
  close(fd);
  // Whole buffers only, rounded up: 1 second is 44100 / 1024 = 43.07, so 44 buffers or 45056
  // samples, about 1.02 seconds.
  const int buffers = int(std::ceil(seconds * tone_rate / samples_per_buffer));
  gchar *description = g_strdup_printf(
      "audiotestsrc wave=sine freq=%f volume=0.5 num-buffers=%d samplesperbuffer=%d ! "
      "audio/x-raw,rate=%d,channels=1 ! audioconvert ! %s ! filesink location=\"%s\"",
      frequency, buffers, samples_per_buffer, tone_rate, chain.c_str(), path);
  GError *parse_error = nullptr;
  GstElement *pipeline = gst_parse_launch(description, &parse_error);
  g_free(description);

  std::vector<uint8_t> bytes;
  // gst_parse_launch can return a pipeline and an error together, so either sign counts as failure
  // and each is released on its own below.
  if (!pipeline || parse_error) {
    if (error)
      *error = parse_error ? parse_error->message : "pipeline could not be made";
  } else if (run_to_end(pipeline, error)) {
    gchar *contents = nullptr;
    gsize length = 0;
    if (g_file_get_contents(path, &contents, &length, nullptr))
      bytes.assign(contents, contents + length);
    g_free(contents);
  }
  if (parse_error)
    g_error_free(parse_error);
  if (pipeline)
    gst_object_unref(pipeline);
  g_unlink(path);
  g_free(path);
  return bytes;
}
