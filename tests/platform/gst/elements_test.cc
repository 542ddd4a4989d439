// The stand-ins for the device's audio elements, driven by small pipelines into the capture sink.

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "platform/gst/audio_output.h"
#include "platform/gst/capture.h"
#include "platform/gst/http_source.h"
#include "platform/gst/register.h"
#include "tests/support/media/gst_environment.h"
#include "tests/support/fake_service.h"
#include "tests/support/media/capture_test.h"
#include "tests/support/media/tone_frequency.h"
#include "tests/support/media/tone_media.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificates.h"

namespace {

class GstElements : public CaptureTest {
 protected:
  // Runs a pipeline to its end; the error's text when it fails.
  static std::string run(GstElement *pipeline) {
    std::string result;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      result = "refused to play";
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message) {
      result = "no end";
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError *error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      result = error->message;
      g_error_free(error);
    }
    if (message)
      gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
  }

  static GstElement *make(const char *factory) {
    GstElement *element = gst_element_factory_make(factory, nullptr);
    EXPECT_NE(element, nullptr) << factory;
    return element;
  }

  // A pipeline of the network source reading `location` into a fake sink, set to play; NULL (with
  // a failure added) when the two do not link.
  static GstElement *play_network_source(const std::string &location) {
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *source = make("gnomevfssrc");
    GstElement *sink = make("fakesink");
    g_object_set(source, "location", location.c_str(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
    if (!gst_element_link(source, sink)) {
      ADD_FAILURE() << "the network source does not link";
      gst_object_unref(pipeline);
      return nullptr;
    }
    EXPECT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    return pipeline;
  }
};

// Links a newly added demultiplexer pad to the element given as data.
void link_demux_pad(GstElement *, GstPad *pad, gpointer next) {
  GstPad *sink = gst_element_get_static_pad(GST_ELEMENT(next), "sink");
  if (!gst_pad_is_linked(sink))
    gst_pad_link(pad, sink);
  gst_object_unref(sink);
}

// An appsrc that hands out the whole of `bytes`, then ends.
GstElement *bytes_source(const std::vector<uint8_t> &bytes) {
  GstElement *source = gst_element_factory_make("appsrc", nullptr);
  g_object_set(source, "format", GST_FORMAT_BYTES, nullptr);
  gst_app_src_push_buffer(GST_APP_SRC(source), gst_buffer_new_memdup(bytes.data(), bytes.size()));
  gst_app_src_end_of_stream(GST_APP_SRC(source));
  return source;
}

TEST_F(GstElements, DeviceFactoryNamesAreRegistered) {
  for (const char *name : {"dspaacsink", "dspmp3sink", "dsppcmsink", "fluasfdemux", "fluwmadec", "gnomevfssrc"}) {
    GstElement *element = gst_element_factory_make(name, nullptr);
    EXPECT_NE(element, nullptr) << name;
    if (element)
      gst_object_unref(gst_object_ref_sink(element));
  }
}

class ToneDecoding : public GstElements, public ::testing::WithParamInterface<ToneFormat> {};

// Each format decodes through the device chain that the player uses for it: the compressed
// sinks take the stream directly, WMA goes through the demultiplexer and the decoder.
TEST_P(ToneDecoding, DecodedToneHasItsFrequency) {
  const double frequency = 1000;
  std::string error;
  std::vector<uint8_t> media = make_tone(GetParam(), frequency, 1.0, &error);
  ASSERT_FALSE(media.empty()) << error;

  GstElement *pipeline = gst_pipeline_new(nullptr);
  GstElement *source = bytes_source(media);
  gst_bin_add(GST_BIN(pipeline), source);
  if (GetParam() == ToneFormat::Wma) {
    GstElement *demux = make("fluasfdemux"), *decoder = make("fluwmadec"), *sink = make("dsppcmsink");
    gst_bin_add_many(GST_BIN(pipeline), demux, decoder, sink, nullptr);
    ASSERT_TRUE(gst_element_link(source, demux));
    ASSERT_TRUE(gst_element_link(decoder, sink));
    g_signal_connect(demux, "pad-added", G_CALLBACK(link_demux_pad), decoder);
  } else {
    GstElement *sink = make(GetParam() == ToneFormat::Aac ? "dspaacsink" : "dspmp3sink");
    gst_bin_add(GST_BIN(pipeline), sink);
    ASSERT_TRUE(gst_element_link(source, sink));
  }
  ASSERT_EQ(run(pipeline), "");

  TunelarkCapture capture = tunelark_capture_snapshot();
  ASSERT_GT(capture.rate, 0);
  EXPECT_GT(capture.samples.size() / capture.channels, size_t(capture.rate) / 2);
  EXPECT_NEAR(tone_frequency(capture.samples, capture.channels, capture.rate), frequency, frequency * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Formats, ToneDecoding, ::testing::Values(ToneFormat::Aac, ToneFormat::Mp3, ToneFormat::Wma),
                         [](const auto &info) { return std::string(tone_format_name(info.param)).substr(4); });

// "volume" is the device's 0..65535 scale and "mute" silences; both reach the sound.
TEST_F(GstElements, VolumeAndMuteReachTheSound) {
  struct Case {
    guint volume;
    gboolean mute;
    bool audible;
  };
  for (const Case &c : {Case{65535, FALSE, true}, Case{0, FALSE, false}, Case{65535, TRUE, false}}) {
    tunelark_capture_reset();
    GstElement *pipeline = gst_parse_launch("audiotestsrc num-buffers=5 freq=440 ! dsppcmsink name=sink", nullptr);
    ASSERT_NE(pipeline, nullptr);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(sink, "volume", c.volume, "mute", c.mute, nullptr);
    guint volume = 0;
    gboolean mute = FALSE;
    g_object_get(sink, "volume", &volume, "mute", &mute, nullptr);
    EXPECT_EQ(volume, c.volume);
    EXPECT_EQ(mute, c.mute);
    gst_object_unref(sink);
    ASSERT_EQ(run(pipeline), "");
    TunelarkCapture capture = tunelark_capture_snapshot();
    ASSERT_FALSE(capture.samples.empty());
    int peak = 0;
    for (int16_t s : capture.samples)
      peak = std::max(peak, std::abs(int(s)));
    EXPECT_EQ(peak > 1000, c.audible) << "volume " << c.volume << " mute " << c.mute << " peak " << peak;
  }
}

// Addresses from the service open the network source only for http and https.
TEST_F(GstElements, NetworkSourceOpensOnlyHttpAndHttps) {
  struct Case {
    const char *location;
    bool allowed;
  };
  for (const Case &c : {Case{"http://127.0.0.1:9/a", true}, Case{"HTTPS://example.com/a", true},
                        Case{"file:///etc/passwd", false}, Case{"/etc/passwd", false},
                        Case{"ftp://example.com/a", false}, Case{"httpx://example.com", false}, Case{nullptr, false}}) {
    EXPECT_EQ(bool(tunelark_http_location_is_allowed(c.location)), c.allowed) << (c.location ? c.location : "NULL");
    GstElement *source = make("gnomevfssrc");
    g_object_set(source, "location", c.location, nullptr);
    GstStateChangeReturn result = gst_element_set_state(source, GST_STATE_READY);
    EXPECT_EQ(result != GST_STATE_CHANGE_FAILURE, c.allowed) << (c.location ? c.location : "NULL");
    gst_element_set_state(source, GST_STATE_NULL);
    gst_object_unref(gst_object_ref_sink(source));
  }
}

// A secure media address may redirect to another secure one, never to plain http.
TEST_F(GstElements, NetworkSourceRefusesARedirectToPlainHttp) {
  tunelark::test::TempDir directory;
  const tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  tunelark::test::FakeService secure(certificates.localhost);
  tunelark::test::FakeService plain;
  const std::string media(20000, 'm');
  for (auto *service : {&secure, &plain})
    service->on_get("/media", {.content_type = "application/octet-stream", .body = media});
  const struct {
    const char *name;
    std::string target;
    std::string result;
  } cases[] = {
      {"to https", secure.url("/media", "localhost"), ""},
      {"to http", plain.url("/media"), "A secure media address redirected to plain http."},
  };
  for (const auto &c : cases) {
    secure.on_get("/moved", {.status = 302, .content_type = "", .headers = {{"Location", c.target}}});
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *source = make("gnomevfssrc");
    GstElement *sink = make("fakesink");
    g_object_set(source, "location", secure.url("/moved", "localhost").c_str(), "ssl-ca-file", certificates.ca.c_str(),
                 nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, sink, nullptr);
    ASSERT_TRUE(gst_element_link(source, sink));
    EXPECT_EQ(run(pipeline), c.result) << c.name;
  }
}

// Read to its end, the stream's connection is closed while the pipeline still plays (a proxy's
// tunnel or a server's slot is free for others), and a pause and play later do not open it again.
TEST_F(GstElements, NetworkSourceClosesItsConnectionAtItsEnd) {
  tunelark::test::FakeService service;
  service.on_get("/media", {.content_type = "application/octet-stream", .body = std::string(20000, 'm')});
  GstElement *pipeline = play_network_source(service.url("/media"));
  ASSERT_NE(pipeline, nullptr);
  GstBus *bus = gst_element_get_bus(pipeline);
  bool told = false;
  while (GstMessage *message = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GST_MESSAGE_ELEMENT)) {
    told = gst_structure_has_name(gst_message_get_structure(message), "http-connection-closed");
    gst_message_unref(message);
    if (told)
      break;
  }
  gst_object_unref(bus);
  EXPECT_TRUE(told);
  for (int wait = 0; wait < 200 && service.open_connection_count() > 0; ++wait)
    g_usleep(10000);
  EXPECT_EQ(service.open_connection_count(), 0u);
  EXPECT_EQ(gst_element_set_state(pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_SUCCESS);
  EXPECT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  g_usleep(200000);
  EXPECT_EQ(service.connection_count(), 1u);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

// Stopped as it lets go of its connection (the stream's end seen at the sink, the release on
// another thread), the source stops at once, every time, and leaves no connection open.
TEST_F(GstElements, NetworkSourceStopsWhileItLetsGoOfItsConnection) {
  tunelark::test::FakeService service;
  service.on_get("/media", {.content_type = "application/octet-stream", .body = std::string(20000, 'm')});
  for (int round = 0; round < 20; ++round) {
    GstElement *pipeline = play_network_source(service.url("/media"));
    ASSERT_NE(pipeline, nullptr);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *end = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND, GST_MESSAGE_EOS);
    EXPECT_NE(end, nullptr) << round;
    if (end != nullptr)
      gst_message_unref(end);
    gst_object_unref(bus);
    const gint64 stopping = g_get_monotonic_time();
    EXPECT_EQ(gst_element_set_state(pipeline, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS) << round;
    EXPECT_LT(g_get_monotonic_time() - stopping, 2 * G_USEC_PER_SEC) << round;
    gst_object_unref(pipeline);
  }
  for (int wait = 0; wait < 200 && service.open_connection_count() > 0; ++wait)
    g_usleep(10000);
  EXPECT_EQ(service.open_connection_count(), 0u);
}

// Without a sound device the automatic output still plays, at the pace of the clock.
TEST_F(GstElements, AutomaticOutputPlaysWithoutSoundDevice) {
  tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_AUTO);
  GstElement *pipeline = gst_parse_launch("audiotestsrc num-buffers=10 ! dsppcmsink", nullptr);
  ASSERT_NE(pipeline, nullptr);
  gint64 start = g_get_monotonic_time();
  EXPECT_EQ(run(pipeline), "");
  // Ten buffers of 1024 samples at 44.1 kHz last about 230 ms.
  EXPECT_GE(g_get_monotonic_time() - start, 150000);
}

}  // namespace
