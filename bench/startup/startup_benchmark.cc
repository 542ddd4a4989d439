// Start-up as a user meets it, one run of the whole program (program_world.h): exec to the first
// window mapped, and CONNECTED to the service's six rows shown. The window probe polls every
// 50 ms and the connectivity stand-in's state is polled every 20 ms, so the second figure is that
// coarse. Aim: the window within 300 ms. (Memory while playing: bench/playback.)
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/run_or_report.h"
#include "platform/icd/icd_dbus.h"
#include "tests/app/program/program_world.h"
#include "tests/support/icd/icd_process.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::eventually;

double ms_since(gint64 start_us) {
  return double(g_get_real_time() - start_us) / 1000.0;
}

int run() {
  tunelark::test::ProgramWorld world;
  // The program asks for a network at start; it comes after a while, once the window is up.
  tunelark::test::IcdProcess icd({.connected = false, .connect_delay_ms = 2000});
  world.prepare_service();
  world.start_peers();

  gint64 exec = g_get_real_time();
  world.start();
  if (!eventually([&] { return world.mapped_at() != 0; }, 30s) ||
      !eventually([&] { return world.name_owned(); }, 30s)) {
    std::fprintf(stderr, "the window did not appear\n");
    return 1;
  }
  double window_ms = double(world.mapped_at() - exec) / 1000.0;

  if (!eventually([&] { return icd.state() == ICD_STATE_CONNECTED; }, 30s)) {
    std::fprintf(stderr, "the network did not come\n");
    return 1;
  }
  gint64 connected = g_get_real_time();
  if (!eventually([&] { return world.list_shows(6, "Music guide"); }, 60s)) {
    std::fprintf(stderr, "the service's rows did not appear\n");
    return 1;
  }
  double rows_ms = ms_since(connected);

  world.call_program("uninstall", true);
  int status = world.wait_exit(60s);

  std::printf("exec to window mapped        %8.1f ms  (aim: within 300 ms)\n", window_ms);
  std::printf("CONNECTED to six rows shown  %8.1f ms\n", rows_ms);
  if (status != 0)
    std::fprintf(stderr, "tunelark ended with status %d\n", status);
  return status == 0 ? 0 : 1;
}

}  // namespace

int main() {
  return tunelark::bench::run_or_report(run);
}
