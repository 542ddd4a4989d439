// Time to first audio: from tunelark_player_play_track to the first decoded buffer reaching the
// sink, median over repeated plays; and the CPU time the process uses per second of playback.

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "client/player.h"
#include "client/tunelark.h"
#include "platform/gst/audio_output.h"
#include "platform/gst/capture.h"
#include "platform/gst/register.h"
#include "tests/client_playback/fake_playback.h"
#include "tests/support/media/tone_media.h"

namespace {

// The process's user and system CPU time in seconds.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A signed-in client on the fake service, serving a 30-second tone of the format.
struct Setup {
  explicit Setup(ToneFormat format) {
    gst_init(nullptr, nullptr);
    tunelark_platform_gst_register();
    tunelark_audio_output_set(TUNELARK_AUDIO_OUTPUT_CAPTURE);
    fake.set_media(make_tone(format, 440, 30.0));
    fake.set_streams({FakeStream{tone_format_name(format), 128, 1, ""}});
    player = fake.client()->player;
    tunelark_player_set_volume(player, 1.0f);
  }

  FakePlayback fake;
  TunelarkPlayer *player = nullptr;
};

void TimeToFirstAudio(benchmark::State &state) {
  Setup setup(ToneFormat(state.range(0)));
  for (auto _ : state) {
    tunelark_capture_reset();
    const gint64 start = g_get_monotonic_time();
    if (tunelark_player_play_track(setup.player, "track-1", nullptr) != 0 || !tunelark_capture_wait_for_audio(5000)) {
      state.SkipWithError("the track did not play");
      break;
    }
    state.SetIterationTime(double(tunelark_capture_snapshot().first_audio_us - start) / 1e6);
    tunelark_player_stop(setup.player);
  }
}
BENCHMARK(TimeToFirstAudio)
    ->ArgName("format")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(12)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void CpuPerSecondOfPlayback(benchmark::State &state) {
  Setup setup(ToneFormat(state.range(0)));
  for (auto _ : state) {
    if (tunelark_player_play_track(setup.player, "track-1", nullptr) != 0) {
      state.SkipWithError("the track did not play");
      break;
    }
    const double cpu_start = cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    state.counters["cpu_s_per_s"] = (cpu_seconds() - cpu_start) / wall;
    tunelark_player_stop(setup.player);
  }
}
BENCHMARK(CpuPerSecondOfPlayback)->ArgName("format")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
