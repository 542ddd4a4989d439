// Time to first audio: from tunelark_player_play_track to the first decoded buffer reaching the
// sink, median over repeated plays, beside GStreamer's stock playbin playing the same tone from
// the same fake HTTPS service by one GET; and the CPU time the process uses per second of
// playback. After the runs a table gives, per format, both medians and their ratio: the machine
// is shared, so only ratios taken in one run are compared. Repetitions of all the benchmarks are
// interleaved at random (unless the command line says otherwise), so that a change of load
// falls on both sides alike.

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/playback/bench_service.h"
#include "client/player.h"
#include "platform/gst/capture.h"

namespace {

constexpr guint kPlayTimeoutMs = 5000;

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
        requests_(service.request_count()) {}

  void report(benchmark::State &state) const {
    state.counters["full_tls"] = double(service_.full_handshake_count() - full_);
    state.counters["resumed_tls"] = double(service_.resumed_handshake_count() - resumed_);
    state.counters["requests"] = double(service_.request_count() - requests_);
  }

 private:
  tunelark::test::FakeService &service_;
  unsigned full_, resumed_;
  size_t requests_;
};

// A play of the player: each repetition is a fresh signed-in client, so the play opens the
// playback session too, as the first play after sign-in does.
void TimeToFirstAudio(benchmark::State &state) {
  BenchService setup{ToneFormat(state.range(0))};
  for (auto _ : state) {
    tunelark_capture_reset();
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

// The reference: playbin, as a desktop player uses it, with "fakesink sync=true".
void PlaybinTimeToFirstAudio(benchmark::State &state) {
  BenchService setup{ToneFormat(state.range(0))};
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

void FirstAudioArguments(benchmark::internal::Benchmark *benchmark) {
  benchmark->ArgName("format")
      ->DenseRange(0, 2)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(12)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}
BENCHMARK(TimeToFirstAudio)->Apply(FirstAudioArguments);
BENCHMARK(PlaybinTimeToFirstAudio)->Apply(FirstAudioArguments);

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

// The console report, then a table of the medians of both players per format and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.aggregate_name == "median" && !run.error_occurred)
        medians_[run.run_name.args][run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    static const char *const names[] = {"AAC", "MP3", "WMA"};
    std::printf("\nTime to first audio, median of 12 (ms)\n%-6s %10s %10s %8s\n", "format", "player", "playbin",
                "ratio");
    for (int format = 0; format < 3; ++format) {
      const auto found = medians_.find("format:" + std::to_string(format));
      if (found == medians_.end())
        continue;
      const std::map<std::string, double> &times = found->second;
      const auto ours = times.find("TimeToFirstAudio"), reference = times.find("PlaybinTimeToFirstAudio");
      if (ours == times.end() || reference == times.end())
        continue;
      std::printf("%-6s %10.1f %10.1f %8.2f\n", names[format], ours->second, reference->second,
                  ours->second / reference->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> medians_;  // by arguments, then benchmark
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
