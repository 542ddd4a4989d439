/*
 * Prepares one encoded tone on a fake service for two players, the client's own and GStreamer's
 * playbin, and times playbin's first audio. The constructor settles the port the client connects
 * to, direct or through a proxy, before it sets up GStreamer and publishes the media.
 * playbin_first_audio() then runs a pipeline of its own and polls for a first buffer, an error or
 * the deadline. The streaming thread and the waiting thread share a FirstBuffer under its mutex.
 */
#include "bench/playback/bench_service.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

#include "client/player.h"
#include "client/tunelark.h"
#include "platform/gst/audio_output.h"
#include "platform/gst/register.h"

namespace {

// Each tone is encoded once per process: encoding takes longer than a play.
const std::vector<uint8_t> &tone(ToneFormat format, double seconds) {
  // The lock is held while encoding, so two threads that want the same tone do not both encode it.
  // References into a std::map survive later insertions, so the result stays usable after the lock
  // is released.
  static std::mutex mutex;
  static std::map<std::pair<ToneFormat, double>, std::vector<uint8_t>> tones;
  std::lock_guard lock(mutex);
  auto found = tones.find({format, seconds});
  if (found == tones.end())
    found = tones.emplace(std::pair{format, seconds}, make_tone(format, 440, seconds)).first;
  return found->second;
}

// The client's playback setting "fetch_ahead" for a benchmark run: TUNELARK_BENCH_FETCH_AHEAD,
// or the default when it is not set.
std::string fetch_ahead_setting() {
  const char *value = g_getenv("TUNELARK_BENCH_FETCH_AHEAD");
  return value != nullptr ? value : "";
}

// The first buffer at playbin's sink, handed from the streaming thread to the waiting one.
struct FirstBuffer {
  std::mutex mutex;
  std::condition_variable arrived;
  // 0 means that no buffer has arrived yet.
  gint64 at_us = 0;
};

void on_preroll_handoff(GstElement *, GstBuffer *, GstPad *, gpointer data) {
  auto *first = static_cast<FirstBuffer *>(data);
  std::lock_guard lock(first->mutex);
  // Keeps the first time if the signal fires again, for instance at a later preroll.
  if (first->at_us == 0)
    first->at_us = g_get_monotonic_time();
  first->arrived.notify_all();
}

// playbin's source is souphttpsrc for https; it gets the test authority as a desktop player
// would hand it its own.
void on_source_setup(GstElement *, GstElement *source, gpointer database) {
  // playbin chooses the source by the URL, and not every source element has this property; setting
  // an unknown one would raise a GLib warning.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "tls-database"))
    g_object_set(source, "tls-database", database, nullptr);
}

}  // namespace

BenchService::BenchService(ToneFormat format, std::optional<std::chrono::milliseconds> rtt, bool tls, double seconds)
    : fake_(
          [&](std::uint16_t service_port) -> std::uint16_t {
            // Without a round trip the client connects straight to the service's own port.
            if (!rtt)
              return service_port;
            proxy_ = std::make_unique<tunelark::test::LinkProxy>(*rtt);
            proxy_->set_target(service_port);
            return proxy_->port();
          },
          fetch_ahead_setting(), tls) {
  // GStreamer has to be initialised before the elements are registered; repeated calls are
  // harmless.
  gst_init(nullptr, nullptr);
  tunelark_platform_gst_register();
  tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_CAPTURE);
  const std::vector<uint8_t> &media = tone(format, seconds);
  fake_.set_media(media);
  fake_.set_streams({FakeStream{tone_format_name(format), 128, 1, ""}});
  fake_.service().on_get("/whole/track",
                         {.content_type = "application/octet-stream", .body = std::string(media.begin(), media.end())});
  whole_url_ = fake_.url("/whole/track");
  // Borrowed from the client in fake_, so the destructor does not release it.
  player_ = fake_.client()->player;
  tunelark_player_set_volume(player_, 1.0f);
  // NULL if the file cannot be loaded, which is why the destructor tests it.
  database_ = g_tls_file_database_new(fake_.ca_file().c_str(), nullptr);
}

BenchService::~BenchService() {
  if (database_)
    g_object_unref(database_);
}

gint64 playbin_first_audio(const std::string &url, GTlsDatabase *database, guint timeout_ms) {
  GstElement *playbin = gst_element_factory_make("playbin", nullptr);
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  if (!playbin || !sink) {
    // If just one element was made, its floating reference is taken over and dropped, which frees
    // it.
    for (GstElement *element : {playbin, sink}) {
      if (element)
        gst_object_unref(gst_object_ref_sink(element));
    }
    return 0;
  }
  FirstBuffer first;
  // fakesink emits its handoff signals only when signal-handoffs is on.
  g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
  g_signal_connect(sink, "preroll-handoff", G_CALLBACK(on_preroll_handoff), &first);
  // playbin takes over the sink's floating reference, so releasing playbin at the end releases the
  // sink too.
  g_object_set(playbin, "uri", url.c_str(), "audio-sink", sink, nullptr);
  g_signal_connect(playbin, "source-setup", G_CALLBACK(on_source_setup), database);

  GstBus *bus = gst_element_get_bus(playbin);
  gst_element_set_state(playbin, GST_STATE_PLAYING);
  // In microseconds: 5000 ms becomes 5,000,000. The cast comes before the multiplication, which
  // could overflow 32 bits.
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  gint64 result = 0;
  for (;;) {
    {
      std::unique_lock lock(first.mutex);
      // The short wait lets the loop look for errors about every 5 ms. The time returned is the
      // one stamped in the handler, so polling adds nothing to it.
      if (first.arrived.wait_for(lock, std::chrono::milliseconds(5), [&] { return first.at_us != 0; })) {
        result = first.at_us;
        break;
      }
    }
    if (GstMessage *error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
      gst_message_unref(error);
      break;
    }
    if (g_get_monotonic_time() > deadline)
      break;
  }
  // Stops the streaming threads before first, which lives on this stack and is used by the
  // handler, goes out of scope.
  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(playbin);
  return result;
}
