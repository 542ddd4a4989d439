// Where the time to first audio goes: one traced play per format on a fresh signed-in client
// (the first play after sign-in, as the benchmark times it) and a second play on the same
// client, each as a timeline from tunelark_player_play_track: the requests as the fake service
// received them (with the kind of their TLS handshake), the player's messages, the bytes
// entering the queue (base stream first, then the ranges) and the first audio at the sink.
// Run by hand: tunelark_playback_trace [--rtt=MS] [--no-keep-alive] [aac|mp3|wma ...]; with a
// round trip the service is reached through the benchmarks' delaying link; with --no-keep-alive
// the service closes every connection after its answer and the track is the benchmark's short
// one there (4 s).

#include <gst/gst.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/playback/bench_service.h"
#include "client/player.h"
#include "client/tunelark.h"
#include "platform/gst/capture.h"

namespace {

constexpr guint kQueueThreshold = 131072;

struct Event {
  gint64 at_us;
  std::string what;
};

// What the player's messages told, with their times; filled on the player's threads.
struct Messages {
  std::mutex mutex;
  std::vector<Event> events;
  double last_level = 0;
};

void on_message(int code, void *payload, void *data, TunelarkPlayer *) {
  auto *messages = static_cast<Messages *>(data);
  const gint64 now = g_get_monotonic_time();
  std::lock_guard lock(messages->mutex);
  std::string what;
  switch (code) {
    case TUNELARK_PLAYER_MESSAGE_SESSION_STARTED:
      what = "player: session started (4001)";
      break;
    case TUNELARK_PLAYER_MESSAGE_TRACK_SET:
      what = "player: track set (4003)";
      break;
    case TUNELARK_PLAYER_MESSAGE_BUFFERING: {
      const double level = std::atof(static_cast<const char *>(payload));
      const long bytes = std::lround(level * kQueueThreshold);
      const long added = std::lround((level - messages->last_level) * kQueueThreshold);
      messages->last_level = level;
      what = "queue: +" + std::to_string(added) + " bytes, " + std::to_string(bytes);
      break;
    }
    case TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE:
      what = "queue: threshold reached (3006)";
      break;
    default:
      return;
  }
  messages->events.push_back({now, what});
}

gint64 steady_us(std::chrono::steady_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// One traced play on `service`; prints the timeline and a summary line.
void trace_play(BenchService &service, Messages &messages, const char *title) {
  tunelark::test::FakeService &server = service.fake().service();
  const size_t first_request = server.request_count();
  {
    std::lock_guard lock(messages.mutex);
    messages.events.clear();
    messages.last_level = 0;
  }
  tunelark_capture_reset();
  const gint64 start = g_get_monotonic_time();
  const bool played =
      tunelark_player_play_track(service.player(), "track-1", nullptr) == 0 && tunelark_capture_wait_for_audio(5000);
  const gint64 first_audio = tunelark_capture_snapshot().first_audio_us;
  tunelark_player_stop(service.player());
  if (!played) {
    std::printf("%s: the track did not play\n", title);
    return;
  }

  std::vector<Event> events;
  {
    std::lock_guard lock(messages.mutex);
    events = messages.events;
  }
  const std::vector<tunelark::test::HttpRequest> requests = server.requests();
  int full = 0, resumed = 0, ranges = 0;
  for (size_t i = first_request; i < requests.size(); ++i) {
    const tunelark::test::HttpRequest &request = requests[i];
    const gint64 at = steady_us(request.received);
    if (at > first_audio)
      continue;
    std::string operation = request.method == "GET" ? "GET " + request.path() : request.soap_operation();
    if (operation == "getEA") {
      ++ranges;
      operation += " at " + std::to_string(FakePlayback::field(request, "position"));
    }
    (request.tls_resumed ? resumed : full) += 1;
    const double handshake_ms = double(at - steady_us(request.accepted)) / 1000.0;
    char connection[96];
    std::snprintf(connection, sizeof connection, " (connection %u, %s TLS, %.1f ms after it)", request.connection,
                  request.tls_resumed ? "resumed" : "full", handshake_ms);
    events.push_back({at, "service: " + operation + connection});
  }
  events.push_back({first_audio, "sink: first audio"});
  std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at_us < b.at_us; });

  std::printf("\n%s\n%8s  %s\n", title, "ms", "event");
  for (const Event &event : events) {
    if (event.at_us >= start)
      std::printf("%8.1f  %s\n", double(event.at_us - start) / 1000.0, event.what.c_str());
  }
  std::printf("%s: first audio at %.1f ms; before it %d requests (%d getEA), %d full and %d resumed TLS handshakes\n",
              title, double(first_audio - start) / 1000.0, full + resumed, ranges, full, resumed);
}

// playbin on the same service: when its GET arrived and when its first audio came.
void trace_playbin(BenchService &service, const char *title) {
  tunelark::test::FakeService &server = service.fake().service();
  const size_t first_request = server.request_count();
  const gint64 start = g_get_monotonic_time();
  const gint64 first_audio = playbin_first_audio(service.whole_url(), service.tls_database(), 5000);
  const std::vector<tunelark::test::HttpRequest> requests = server.requests();
  std::printf("\n%s\n", title);
  for (size_t i = first_request; i < requests.size(); ++i)
    std::printf("%8.1f  service: %s %s (%s TLS, %.1f ms after the connection)\n",
                double(steady_us(requests[i].received) - start) / 1000.0, requests[i].method.c_str(),
                requests[i].path().c_str(), requests[i].tls_resumed ? "resumed" : "full",
                double(steady_us(requests[i].received) - steady_us(requests[i].accepted)) / 1000.0);
  if (first_audio)
    std::printf("%8.1f  sink: first audio\n", double(first_audio - start) / 1000.0);
  else
    std::printf("playbin did not play\n");
}

}  // namespace

int main(int argc, char **argv) {
  gst_init(&argc, &argv);
  struct Format {
    const char *name;
    ToneFormat format;
  };
  const Format formats[] = {{"aac", ToneFormat::Aac}, {"mp3", ToneFormat::Mp3}, {"wma", ToneFormat::Wma}};
  std::optional<std::chrono::milliseconds> rtt;
  bool keep_alive = true;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (g_str_has_prefix(argv[i], "--rtt="))
      rtt = std::chrono::milliseconds(std::atoi(argv[i] + 6));
    else if (std::strcmp(argv[i], "--no-keep-alive") == 0)
      keep_alive = false;
    else
      names.emplace_back(argv[i]);
  }
  for (const Format &format : formats) {
    bool wanted = names.empty();
    for (const std::string &name : names)
      wanted = wanted || g_ascii_strcasecmp(name.c_str(), format.name) == 0;
    if (!wanted)
      continue;
    {
      // Loads the plug-ins and the tone, so that the traced plays pay no one-time costs.
      BenchService warm_up(format.format, rtt);
      tunelark_player_play_track(warm_up.player(), "track-1", nullptr);
      tunelark_player_stop(warm_up.player());
      playbin_first_audio(warm_up.whole_url(), warm_up.tls_database(), 5000);
    }
    const double seconds = keep_alive ? 30.0 : 4.0;
    BenchService service(format.format, rtt, true, seconds);
    service.fake().service().set_keep_alive(keep_alive);
    Messages messages;
    tunelark_set_message_callback(service.fake().client(), on_message, &messages);
    std::string name = format.name;
    for (char &c : name)
      c = char(std::toupper(static_cast<unsigned char>(c)));
    trace_play(service, messages, (name + ", first play after sign-in").c_str());
    trace_play(service, messages, (name + ", second play").c_str());
    BenchService reference(format.format, std::nullopt, true, seconds);
    reference.fake().service().set_keep_alive(keep_alive);
    trace_playbin(reference, (name + ", playbin, first contact with the service").c_str());
    trace_playbin(reference, (name + ", playbin, second play").c_str());
  }
  return 0;
}
