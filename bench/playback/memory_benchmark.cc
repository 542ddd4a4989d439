// Resident memory while playing, as the device holds it: the whole program (program_world.h)
// after 60 s of playing an MP3 track from the fake service over HTTPS, beside the least a GTK 2
// player needs to play the same track from the same service (playbin_window.cc), run one after
// the other in this one run. Prints "rss playing_60s_mb=… reference_mb=… ratio=…" (aim: a ratio
// of at most 1.2). Needs a display and a HOME and session bus of its own (docs/playback.md).
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/run_or_report.h"
#include "tests/app/program/program_world.h"
#include "tests/support/icd/icd_process.h"
#include "tests/support/media/tone_media.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;

constexpr auto kPlaying = 60s;
constexpr double kTrackSeconds = 90.0;  // longer than the minute played

// VmRSS of a process in MB; -1 when it cannot be read.
double resident_mb(GPid pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:"))
      return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

// The program, signed in, after a minute of playing the saved queue's track.
double program_mb(tunelark::test::ProgramWorld &world) {
  world.start();
  if (!eventually([&] { return world.name_owned(); }, 30s) ||
      !eventually([&] { return world.list_shows(6, "Music guide"); }, 60s))
    throw std::runtime_error("the program did not sign in");
  world.call_program("play", true);
  const bool playing = eventually(
      [&] {
        auto states = tunelark::test::signal_texts(world.listener(), "state_changed");
        return !states.empty() && states.back() == "s:playing";
      },
      60s);
  if (!playing)
    throw std::runtime_error("the track did not play");
  std::this_thread::sleep_for(kPlaying);
  const double resident = resident_mb(world.pid());
  world.call_program("uninstall", true);
  if (world.wait_exit(60s) != 0)
    throw std::runtime_error("the program did not end well");
  return resident;
}

// The reference, after a minute of playing the same track as one file.
double reference_mb(tunelark::test::ProgramWorld &world) {
  const std::string url = world.playback().url("/whole/track");
  const std::string ca_file = world.playback().ca_file();
  const char *argv[] = {TUNELARK_PLAYBIN_WINDOW, url.c_str(), ca_file.c_str(), nullptr};
  GPid pid = 0;
  int out = -1;
  GError *error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char **>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &pid, nullptr, &out, nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("the reference cannot start: " + message);
  }
  char line[16] = {};
  const ssize_t count = read(out, line, sizeof line - 1);
  close(out);
  double resident = -1;
  if (count > 0 && std::string(line).starts_with("playing")) {
    std::this_thread::sleep_for(kPlaying);
    resident = resident_mb(pid);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  if (resident < 0)
    throw std::runtime_error("the reference did not play");
  return resident;
}

int run() {
  tunelark::test::ProgramWorld world;
  tunelark::test::IcdProcess icd;
  world.prepare_service(kTrackSeconds);
  std::string error;
  const std::vector<uint8_t> whole = make_tone(ToneFormat::Mp3, 440, kTrackSeconds, &error);
  if (!error.empty())
    throw std::runtime_error("no track: " + error);
  world.playback().service().on_get("/whole/track",
                                    {.content_type = "audio/mpeg", .body = std::string(whole.begin(), whole.end())});
  world.start_peers();
  const double program = program_mb(world);
  const double reference = reference_mb(world);
  std::printf("rss playing_60s_mb=%.1f reference_mb=%.1f ratio=%.2f\n", program, reference, program / reference);
  return 0;
}

}  // namespace

int main() {
  return tunelark::bench::run_or_report(run);
}
