// Time to first audio: from tunelark_player_play_track to the first decoded buffer reaching the
// sink, median over repeated plays, beside GStreamer's stock playbin playing the same tone from
// the same fake HTTPS service by one GET; on loopback and through a proxy that adds a network's
// round trip (0, 20 and 100 ms), and from a server without keep-alive over 100 ms; three plays
// from a server that serves one connection at a time, over TLS and over plain HTTP (beside plays
// without copies); the play after one whose range broke; two calls behind a slow name service;
// and the CPU time the process uses per second of playback.
// After the runs one line per round trip and format gives both medians, their ratio and the
// player's connections and requests per play: the machine is shared, so only ratios taken in
// one run are compared. Repetitions of all the benchmarks are interleaved at random (unless the
// command line says otherwise), so that a change of load falls on both sides alike.

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/playback/bench_service.h"
#include "client/account.h"
#include "client/player.h"
#include "client/soap_context.h"
#include "client/tunelark.h"
#include "platform/gst/capture.h"
#include "soap/accountmgmt/accountmgmt.h"
#include "tests/support/silent_port.h"
#include "tests/support/unanswered_names.h"

namespace {

// Long enough for a first play over a 100 ms round trip before any of the mends.
constexpr guint kPlayTimeoutMs = 30000;
constexpr int kRepetitions = 12;

// The link of a run: arguments {format, rtt_ms, proxied}; without the proxy, plain loopback.
std::optional<std::chrono::milliseconds> link_of(const benchmark::State &state) {
  if (state.range(2) == 0)
    return std::nullopt;
  return std::chrono::milliseconds(state.range(1));
}

// The process's user and system CPU time in seconds.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// TLS handshakes and requests that the service saw during one play.
struct WireCount {
  explicit WireCount(tunelark::test::FakeService &service)
      : service_(service),
        full_(service.full_handshake_count()),
        resumed_(service.resumed_handshake_count()),
        connections_(service.connection_count()),
        requests_(service.request_count()) {}

  void report(benchmark::State &state) const {
    state.counters["full_tls"] = double(service_.full_handshake_count() - full_);
    state.counters["resumed_tls"] = double(service_.resumed_handshake_count() - resumed_);
    state.counters["connections"] = double(service_.connection_count() - connections_);
    state.counters["requests"] = double(service_.request_count() - requests_);
  }

 private:
  tunelark::test::FakeService &service_;
  unsigned full_, resumed_, connections_;
  size_t requests_;
};

// A track whose ranges all fit under the queue's threshold (128 KiB), for the plays from a
// server without keep-alive: what they measure is how the calls' connections go, not how many
// rounds of ranges a longer track needs first (each range on a connection of its own there).
constexpr double kShortTrackSeconds = 4.0;

// Plays of the player, each timed from tunelark_player_play_track to its first audio. Each
// repetition is a fresh signed-in client, so the first play opens the playback session too, as
// the first play after sign-in does. `cold`: the client holds no connection when the play starts,
// as when the idle limit has closed every one (the TLS sessions the service gave are still
// offered). Without `keep_alive` the service closes every connection after its answer, and the
// track is a short one.
void TimePlays(benchmark::State &state, bool cold, bool keep_alive = true) {
  BenchService setup{ToneFormat(state.range(0)), link_of(state), true, keep_alive ? 30.0 : kShortTrackSeconds};
  setup.fake().service().set_keep_alive(keep_alive);
  for (auto _ : state) {
    tunelark_capture_reset();
    if (cold)
      setup.fake().client()->pool->close_kept();
    const WireCount count(setup.fake().service());
    const gint64 start = g_get_monotonic_time();
    if (tunelark_player_play_track(setup.player(), "track-1", nullptr) != 0 ||
        !tunelark_capture_wait_for_audio(kPlayTimeoutMs)) {
      state.SkipWithError("the track did not play");
      break;
    }
    state.SetIterationTime(double(tunelark_capture_snapshot().first_audio_us - start) / 1e6);
    count.report(state);
    tunelark_player_stop(setup.player());
  }
}

void TimeToFirstAudio(benchmark::State &state) {
  TimePlays(state, false);
}

void ColdTimeToFirstAudio(benchmark::State &state) {
  TimePlays(state, true);
}

// The reference: playbin, as a desktop player uses it, with "fakesink sync=true".
void PlaybinPlays(benchmark::State &state, bool keep_alive) {
  BenchService setup{ToneFormat(state.range(0)), link_of(state), true, keep_alive ? 30.0 : kShortTrackSeconds};
  setup.fake().service().set_keep_alive(keep_alive);
  for (auto _ : state) {
    const WireCount count(setup.fake().service());
    const gint64 start = g_get_monotonic_time();
    const gint64 first_audio = playbin_first_audio(setup.whole_url(), setup.tls_database(), kPlayTimeoutMs);
    if (first_audio == 0) {
      state.SkipWithError("playbin did not play");
      break;
    }
    state.SetIterationTime(double(first_audio - start) / 1e6);
    count.report(state);
  }
}

void PlaybinTimeToFirstAudio(benchmark::State &state) {
  PlaybinPlays(state, true);
}

// A server that closes every connection after its answer (no keep-alive): every call of the
// player opens a connection, the session's own among them, and the copies fetch beside them.
void NoKeepAliveTimeToFirstAudio(benchmark::State &state) {
  TimePlays(state, false, false);
}

void NoKeepAlivePlaybinTimeToFirstAudio(benchmark::State &state) {
  PlaybinPlays(state, false);
}

void TimedPlays(benchmark::internal::Benchmark *benchmark) {
  benchmark->UseManualTime()
      ->Iterations(1)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

void FirstAudioArguments(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgNames({"format", "rtt_ms", "proxied"});
  for (int format = 0; format < 3; ++format) {
    benchmark->Args({format, 0, 0});
    for (int rtt : {0, 20, 100})
      benchmark->Args({format, rtt, 1});
  }
  TimedPlays(benchmark);
}

// MP3 over a 100 ms round trip.
void NoKeepAliveArguments(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgNames({"format", "rtt_ms", "proxied"})->Args({int(ToneFormat::Mp3), 100, 1});
  TimedPlays(benchmark);
}
BENCHMARK(TimeToFirstAudio)->Apply(FirstAudioArguments);
BENCHMARK(ColdTimeToFirstAudio)->Apply(FirstAudioArguments);
BENCHMARK(PlaybinTimeToFirstAudio)->Apply(FirstAudioArguments);
BENCHMARK(NoKeepAliveTimeToFirstAudio)->Apply(NoKeepAliveArguments);
BENCHMARK(NoKeepAlivePlaybinTimeToFirstAudio)->Apply(NoKeepAliveArguments);

// How long a call takes to end after tunelark_abort_calls, while its connect waits for a SYN's
// answer (argument 0) or its TLS handshake waits for the server (1), on the search context,
// whose connect is bounded by 34 s.
void AbortCallUnderWay(benchmark::State &state) {
  using tunelark::test::SilentPort;
  for (auto _ : state) {
    BenchService setup{ToneFormat::Mp3, std::nullopt};
    TunelarkClient *client = setup.fake().client();
    SilentPort silent(state.range(0) == 0 ? SilentPort::Stage::connect : SilentPort::Stage::handshake);
    const std::string endpoint = "https://127.0.0.1:" + std::to_string(silent.port()) + "/search";
    std::atomic<gint64> ended{0};
    std::thread caller([&] {
      TunelarkSoapCall call(*client->search_soap);
      soap_call_TunelarkDirectAccountMgmt__getAccountProperties(call.get(), endpoint.c_str(), nullptr, "m", "c", "p",
                                                                nullptr, "k", nullptr);
      ended = g_get_monotonic_time();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const gint64 aborted = g_get_monotonic_time();
    tunelark_abort_calls(client);
    caller.join();
    state.counters["abort_ms"] = double(ended - aborted) / 1000.0;
  }
}
BENCHMARK(AbortCallUnderWay)->ArgName("stage")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Seconds of audio in the capture store.
double captured_seconds() {
  const TunelarkCapture capture = tunelark_capture_snapshot();
  return capture.rate > 0 && capture.channels > 0 ? double(capture.samples.size()) / capture.channels / capture.rate
                                                  : 0.0;
}

// Waits until the capture store holds `seconds` of audio, or until it stops growing for 5 s.
bool captured_up_to(double seconds) {
  double last = -1;
  gint64 grew = g_get_monotonic_time();
  for (;;) {
    const double now = captured_seconds();
    if (now >= seconds)
      return true;
    if (now > last) {
      last = now;
      grew = g_get_monotonic_time();
    } else if (g_get_monotonic_time() - grew > 5 * G_USEC_PER_SEC) {
      return false;
    }
    g_usleep(50000);
  }
}

// Plays track-1 on `player` from a fresh capture: the time to its first audio in ms, -1 when it
// did not start within kPlayTimeoutMs. The play goes on; the caller stops it.
double first_audio_ms(TunelarkPlayer *player) {
  tunelark_capture_reset();
  const gint64 start = g_get_monotonic_time();
  const bool started =
      tunelark_player_play_track(player, "track-1", nullptr) == 0 && tunelark_capture_wait_for_audio(kPlayTimeoutMs);
  return started ? double(tunelark_capture_snapshot().first_audio_us - start) / 1000.0 : -1.0;
}

// A network change under the kept connections, over a 20 ms round trip: after a play, every link
// through the proxy goes dead at once (a lost NAT mapping, a move to another network), and the
// program hears of the change as the connectivity daemon announces it. Measured: the next play's
// time to first audio and whether it plays to its end; then, once the sign-out has ended the
// playback session, how long tunelark_destroy takes with the other kept connections dead.
void DeadConnections(benchmark::State &state) {
  constexpr double kTrackSeconds = 30.0;  // the bench service's tone
  for (auto _ : state) {
    BenchService setup{ToneFormat::Mp3, std::chrono::milliseconds(20)};
    TunelarkClient *client = setup.fake().client();
    if (tunelark_player_play_track(setup.player(), "track-1", nullptr) != 0 ||
        !tunelark_capture_wait_for_audio(kPlayTimeoutMs)) {
      state.SkipWithError("the first play did not start");
      break;
    }
    tunelark_player_stop(setup.player());
    setup.link()->silence_links();
    tunelark_drop_connections(client);

    const double first_play_ms = first_audio_ms(setup.player());
    state.counters["first_play_ms"] = first_play_ms;
    state.counters["whole"] = first_play_ms >= 0 && captured_up_to(kTrackSeconds - 0.2) ? 1 : 0;
    tunelark_player_stop(setup.player());

    setup.link()->silence_links();
    tunelark_drop_connections(client);
    tunelark_end_playback_session(client);
    const gint64 destroying = g_get_monotonic_time();
    setup.fake().destroy_client();
    state.counters["destroy_ms"] = double(g_get_monotonic_time() - destroying) / 1000.0;
  }
}
BENCHMARK(DeadConnections)->Iterations(1)->Unit(benchmark::kSecond);

// A keep-alive server that serves one connection at a time and closes one idle for 0.7 s, as an
// iterative SOAP server does, over a 20 ms round trip: the time to first audio of three plays on
// one client, and then of a play of the same client with its copies turned off (a player of its
// own on the playback context, no copies; its first play opens its session). The first play finds
// that the copies get no connection; the later ones should not try them again (before, each
// waited out their time-outs: 4 to 8 s a play), and start as soon as the play without copies
// (aim: at most 1.5 times).
void OneConnectionAtATime(benchmark::State &state) {
  for (auto _ : state) {
    BenchService setup{ToneFormat::Mp3, std::chrono::milliseconds(20)};
    setup.fake().service().serve_one_connection_at_a_time(std::chrono::milliseconds(700));
    // That closed the connections idle now; the client learns of it over the link before the
    // first play, as it would of any idle close (a play's first call changes the service, and a
    // change is never sent twice, so one sent just as the server closes fails).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TunelarkClient *client = setup.fake().client();
    TunelarkPlayer *alone =
        tunelark_player_new(client->player_soap.get(), client->developerKey.c_str(), client->cobrandId.c_str());
    tunelark_player_set_credentials(alone, "member", "secret");
    auto play = [](TunelarkPlayer *player) {
      const double ms = first_audio_ms(player);
      tunelark_player_stop(player);
      return ms;
    };
    for (const char *counter : {"first_ms", "second_ms", "third_ms"})
      state.counters[counter] = play(setup.player());
    play(alone);
    state.counters["no_copies_ms"] = play(alone);
    tunelark_player_free(alone);
  }
}
BENCHMARK(OneConnectionAtATime)->Iterations(1)->Unit(benchmark::kSecond);

// A keep-alive server over plain HTTP (the service's documented default scheme) that serves one
// connection at a time and closes one idle for 5 s, over a 20 ms round trip: the copies' connects
// get into its backlog, so nothing tells the pool that they are refused. Three plays on one
// client, each whole, and between them plays of the same client with its copies turned off (a
// player of its own on the playback context, no copies): the time to first audio of each, the
// later plays with copies against the second play without (aim: at most 1.5 times). Run
// kOneConnectionHttpRuns times, each with a new client: a start that fails there, or leaves
// connections waiting in the server's queue, fails the plays after it (aim: every run whole).
constexpr int kOneConnectionHttpRuns = 10;
void OneConnectionHttp(benchmark::State &state) {
  constexpr double kTrackSeconds = 4.0;
  for (auto _ : state) {
    BenchService setup{ToneFormat::Mp3, std::chrono::milliseconds(20), false};
    setup.fake().set_media(make_tone(ToneFormat::Mp3, 440, kTrackSeconds));
    setup.fake().service().serve_one_connection_at_a_time(std::chrono::seconds(5));
    // As in OneConnectionAtATime: the client hears of the idle connections' close first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TunelarkClient *client = setup.fake().client();
    TunelarkPlayer *alone =
        tunelark_player_new(client->player_soap.get(), client->developerKey.c_str(), client->cobrandId.c_str());
    tunelark_player_set_credentials(alone, "member", "secret");
    bool whole = true;
    // The play's time to first audio in ms (-1 when it did not start), played to its end.
    auto play = [&](TunelarkPlayer *player) {
      const double ms = first_audio_ms(player);
      whole = whole && ms >= 0 && captured_up_to(kTrackSeconds - 0.2);
      tunelark_player_stop(player);
      return ms;
    };
    state.counters["first_ms"] = play(setup.player());
    play(alone);  // opens its session
    state.counters["second_ms"] = play(setup.player());
    state.counters["no_copies_ms"] = play(alone);
    state.counters["third_ms"] = play(setup.player());
    state.counters["whole"] = whole ? 1 : 0;
    tunelark_player_free(alone);
  }
}
BENCHMARK(OneConnectionHttp)->Iterations(1)->Repetitions(kOneConnectionHttpRuns)->Unit(benchmark::kSecond);

// The median of `values`; -1 when there are none.
double median(std::vector<double> values) {
  if (values.empty())
    return -1.0;
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// One range that breaks during a play (argument 0: its answer cut halfway; 1: answered 503), over
// a 100 ms round trip with AAC: the time to first audio of the play after it, beside the play
// before it. A broken answer tells nothing of the way, so the later play still fetches on the
// copies (before, it fetched one range per round trip: 1800 ms against 450-600).
void BrokenRange(benchmark::State &state) {
  constexpr int kRounds = 5;
  BenchService setup{ToneFormat::Aac, std::chrono::milliseconds(100)};
  FakePlayback &fake = setup.fake();
  // A warm play's time to first audio in ms, -1 when it did not play.
  auto play = [&] {
    const double ms = first_audio_ms(setup.player());
    for (int i = 0; i < 200 && fake.spoiled() == 0; ++i)
      g_usleep(10000);  // the broken range is among the first: it came before the stop
    tunelark_player_stop(setup.player());
    return ms;
  };
  std::function<tunelark::test::HttpResponse(tunelark::test::HttpResponse)> spoil = FakePlayback::cut_halfway;
  if (state.range(0) == 1)
    spoil = FakePlayback::answer_with({.status = 503, .content_type = "", .body = ""});
  play();  // the first play after sign-in opens the playback session
  for (auto _ : state) {
    std::vector<double> before, after;
    for (int round = 0; round < kRounds; ++round) {
      fake.spoil_ranges(std::nullopt);
      before.push_back(play());
      fake.spoil_ranges(FakePlayback::RangeSpoiling{.spoil = spoil, .times = 1});
      play();
      fake.spoil_ranges(std::nullopt);
      after.push_back(play());
    }
    state.counters["before_ms"] = median(before);
    state.counters["after_ms"] = median(after);
  }
}
BENCHMARK(BrokenRange)->ArgName("failure")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

// A name service whose first server drops queries, so that each name is answered after 5 s (the
// C library then asks the next): a call on the account context after a change of connectivity,
// which forgot the name, waits for the answer and succeeds; the next, right after and on a new
// connection (the kept ones closed), takes the kept answer.
void SlowResolver(benchmark::State &state) {
  for (auto _ : state) {
    BenchService setup{ToneFormat::Mp3, std::nullopt};
    TunelarkClient *client = setup.fake().client();
    tunelark::test::delay_name("localhost", std::chrono::seconds(5));
    tunelark_drop_connections(client);
    // The call's time in ms, -1 when it failed.
    auto timed_call = [client] {
      const gint64 start = g_get_monotonic_time();
      const bool answered = tunelark_direct_get_account_properties(client) == TUNELARK_ERROR_NONE;
      return answered ? double(g_get_monotonic_time() - start) / 1000.0 : -1.0;
    };
    state.counters["first_call_ms"] = timed_call();
    client->pool->close_kept();
    state.counters["second_call_ms"] = timed_call();
    tunelark::test::delay_name("", std::chrono::milliseconds(0));
  }
}
BENCHMARK(SlowResolver)->Iterations(1)->Unit(benchmark::kSecond);

void CpuPerSecondOfPlayback(benchmark::State &state) {
  BenchService setup{ToneFormat(state.range(0))};
  for (auto _ : state) {
    if (tunelark_player_play_track(setup.player(), "track-1", nullptr) != 0) {
      state.SkipWithError("the track did not play");
      break;
    }
    const double cpu_start = cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    state.counters["cpu_s_per_s"] = (cpu_seconds() - cpu_start) / wall;
    tunelark_player_stop(setup.player());
  }
}
BENCHMARK(CpuPerSecondOfPlayback)->ArgName("format")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond);

// The console report, then one line per link and format: both medians, their ratio, and the
// player's connections and requests per play (medians).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred)
        continue;
      if (run.run_name.function_name == "DeadConnections") {
        dead_ = run.counters;
        continue;
      }
      if (run.run_name.function_name == "AbortCallUnderWay") {
        if (auto found = run.counters.find("abort_ms"); found != run.counters.end())
          abort_ms_[run.run_name.args] = found->second.value;
        continue;
      }
      if (run.run_name.function_name == "OneConnectionAtATime") {
        one_at_a_time_ = run.counters;
        continue;
      }
      if (run.run_name.function_name == "SlowResolver") {
        slow_resolver_ = run.counters;
        continue;
      }
      if (run.run_name.function_name == "OneConnectionHttp") {
        if (run.run_type == Run::RT_Iteration)
          one_at_a_time_http_.push_back(run.counters);
        continue;
      }
      if (run.run_name.function_name == "BrokenRange") {
        broken_range_[run.run_name.args] = run.counters;
        continue;
      }
      if (run.aggregate_name != "median")
        continue;
      Median &median = medians_[run.run_name.args][run.run_name.function_name];
      median.ms = run.GetAdjustedRealTime();
      for (auto [name, value] : {std::pair{"connections", &median.connections},
                                 {"requests", &median.requests},
                                 {"full_tls", &median.full_tls},
                                 {"resumed_tls", &median.resumed_tls}}) {
        if (auto found = run.counters.find(name); found != run.counters.end())
          *value = found->second.value;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    static const char *const names[] = {"AAC", "MP3", "WMA"};
    std::printf("\nTime to first audio, median of %d plays; rtt_ms=loopback: no proxy\n", kRepetitions);
    for (const char *rtt : {"loopback", "0", "20", "100"}) {
      for (int format = 0; format < 3; ++format) {
        const std::string link =
            std::string(rtt) == "loopback" ? "rtt_ms:0/proxied:0" : std::string("rtt_ms:") + rtt + "/proxied:1";
        const auto found = medians_.find("format:" + std::to_string(format) + "/" + link);
        if (found == medians_.end())
          continue;
        const auto unkept = found->second.find("NoKeepAliveTimeToFirstAudio"),
                   unkept_reference = found->second.find("NoKeepAlivePlaybinTimeToFirstAudio");
        if (unkept != found->second.end() && unkept_reference != found->second.end()) {
          std::printf("first-audio-no-keep-alive rtt_ms=%s format=%s player_ms=%.1f playbin_ms=%.1f ratio=%.2f\n", rtt,
                      names[format], unkept->second.ms, unkept_reference->second.ms,
                      unkept->second.ms / unkept_reference->second.ms);
        }
        const auto ours = found->second.find("TimeToFirstAudio"),
                   reference = found->second.find("PlaybinTimeToFirstAudio");
        if (ours == found->second.end() || reference == found->second.end())
          continue;
        std::printf(
            "first-audio rtt_ms=%s format=%s player_ms=%.1f playbin_ms=%.1f ratio=%.2f connections=%g "
            "requests=%g\n",
            rtt, names[format], ours->second.ms, reference->second.ms, ours->second.ms / reference->second.ms,
            ours->second.connections, ours->second.requests);
        if (const auto cold = found->second.find("ColdTimeToFirstAudio"); cold != found->second.end()) {
          std::printf(
              "first-audio-cold rtt_ms=%s format=%s player_ms=%.1f playbin_ms=%.1f ratio=%.2f connections=%g "
              "requests=%g\n",
              rtt, names[format], cold->second.ms, reference->second.ms, cold->second.ms / reference->second.ms,
              cold->second.connections, cold->second.requests);
        }
      }
    }
    // The handshakes of a first play after sign-in, over a 20 ms round trip (MP3).
    if (auto found = medians_.find("format:1/rtt_ms:20/proxied:1"); found != medians_.end()) {
      if (auto ours = found->second.find("TimeToFirstAudio"); ours != found->second.end())
        std::printf("tls handshakes_full=%g resumed=%g per_play\n", ours->second.full_tls, ours->second.resumed_tls);
    }
    if (abort_ms_.size() == 2) {
      const double connect = abort_ms_["stage:0"], handshake = abort_ms_["stage:1"];
      std::printf("abort worst_ms=%.1f connect_ms=%.1f handshake_ms=%.1f\n", std::max(connect, handshake), connect,
                  handshake);
    }
    if (!dead_.empty()) {
      std::printf("dead-connections destroy_ms=%.1f first_play_after_change_ms=%.1f whole=%s\n",
                  double(dead_["destroy_ms"]), double(dead_["first_play_ms"]),
                  double(dead_["whole"]) > 0 ? "yes" : "no");
    }
    if (!one_at_a_time_.empty()) {
      std::printf("one-connection-server first_ms=%.1f second_ms=%.1f third_ms=%.1f no_copies_ms=%.1f\n",
                  double(one_at_a_time_["first_ms"]), double(one_at_a_time_["second_ms"]),
                  double(one_at_a_time_["third_ms"]), double(one_at_a_time_["no_copies_ms"]));
    }
    if (!slow_resolver_.empty()) {
      std::printf("slow-resolver first_call_ms=%.1f second_call_ms=%.1f\n", double(slow_resolver_["first_call_ms"]),
                  double(slow_resolver_["second_call_ms"]));
    }
    if (!one_at_a_time_http_.empty()) {
      // The times are the runs' medians; whole when every run was.
      auto median_of = [this](const char *counter) {
        std::vector<double> values;
        for (benchmark::UserCounters &run : one_at_a_time_http_)
          values.push_back(double(run[counter]));
        return median(values);
      };
      const auto whole = std::count_if(one_at_a_time_http_.begin(), one_at_a_time_http_.end(),
                                       [](benchmark::UserCounters &run) { return double(run["whole"]) > 0; });
      std::printf("one-connection-http first_ms=%.1f second_ms=%.1f third_ms=%.1f no_copies_ms=%.1f whole=%s\n",
                  median_of("first_ms"), median_of("second_ms"), median_of("third_ms"), median_of("no_copies_ms"),
                  size_t(whole) == one_at_a_time_http_.size() ? "yes" : "no");
      std::printf("one-connection-http-runs whole=%zu of=%zu\n", size_t(whole), one_at_a_time_http_.size());
    }
    for (auto &[args, counters] : broken_range_) {
      const double before = counters["before_ms"], after = counters["after_ms"];
      std::printf("broken-range rtt_ms=100 format=AAC failure=%s before_ms=%.1f after_ms=%.1f ratio=%.2f\n",
                  args == "failure:0" ? "cut" : "503", before, after, after / before);
    }
  }

 private:
  struct Median {
    double ms = 0, connections = 0, requests = 0, full_tls = 0, resumed_tls = 0;
  };
  std::map<std::string, std::map<std::string, Median>> medians_;  // by arguments, then benchmark
  benchmark::UserCounters dead_;                                  // of the DeadConnections run
  std::map<std::string, double> abort_ms_;                        // by the AbortCallUnderWay stage
  benchmark::UserCounters one_at_a_time_;                         // of the OneConnectionAtATime run
  std::vector<benchmark::UserCounters> one_at_a_time_http_;       // of the OneConnectionHttp runs
  std::map<std::string, benchmark::UserCounters> broken_range_;   // by the BrokenRange failure
  benchmark::UserCounters slow_resolver_;                         // of the SlowResolver run
};

}  // namespace

int main(int argc, char **argv) {
  std::vector<char *> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool chosen = false;
  for (char *argument : arguments)
    chosen = chosen || std::strncmp(argument, "--benchmark_enable_random_interleaving", 38) == 0;
  if (!chosen)
    arguments.insert(arguments.begin() + 1, interleave);
  int count = int(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
    return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
