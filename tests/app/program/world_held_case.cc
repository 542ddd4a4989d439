// A whole-program case that never ends, for world_end_test.cc, which runs it through
// scripts/ctest-retry: its world up (the X server, the private system bus, the connectivity
// stand-in, the service and the program), the processes of that world listed in the folder that
// TUNELARK_ENDING_STATE names, then a wait that only the case's bound ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/program/program_world.h"
#include "tests/app/program/world_processes.h"
#include "tests/support/icd/icd_process.h"
#include "tests/ui/harness/own_display.h"

namespace tunelark::test {
namespace {

TEST(WorldHeld, PastItsBound) {
  ASSERT_TRUE(gtk_test::use_own_display());
  IcdProcess icd;
  ProgramWorld world;
  world.prepare_service();
  world.start_peers();
  world.start();
  const char *state = std::getenv("TUNELARK_ENDING_STATE");
  ASSERT_NE(state, nullptr);
  // What this process started, and what was started beside it (run_isolated's session bus).
  std::ofstream listed(std::filesystem::path(state) / "world");
  for (const WorldProcess &process : processes_started_by(::getpid()))
    listed << process.line() << "\n";
  for (const WorldProcess &process : processes_started_by(::getppid())) {
    if (process.pid != ::getpid())
      listed << process.line() << "\n";
  }
  listed.close();
  world.signed_in();
  std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace
}  // namespace tunelark::test
