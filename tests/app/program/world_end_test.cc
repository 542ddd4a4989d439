// A whole-program case ended by its bound ends its world: ctest reports it failed within its
// bound and 30 s, and no process of its world outlives it (world_held_case.cc, run through
// scripts/ctest-retry as scripts/test runs the project's).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program/world_processes.h"
#include "tests/support/ctest_retry_run.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

// The processes that the held case listed in `state`.
std::vector<WorldProcess> listed_world(const TempDir &state) {
  std::vector<WorldProcess> world;
  std::ifstream file(state.path() / "world");
  for (std::string line; std::getline(file, line);) {
    if (std::optional<WorldProcess> process = WorldProcess::from_line(line))
      world.push_back(*process);
  }
  return world;
}

TEST(WorldEnd, ACaseEndedByItsBoundEndsItsWorld) {
  constexpr std::chrono::seconds kCaseBound{TUNELARK_WORLD_CASE_BOUND};
  TempDir state;
  const CtestRetryRun run = ctest_retry_run(TUNELARK_WORLD_ENDING_TREE, R"(\.WorldHeld$)",
                                            {"TUNELARK_ENDING_STATE=" + state.path().string()}, kCaseBound + 30s, [&] {
                                              // What keeps ctest waiting: named and ended, so that the run and this
                                              // case end.
                                              for (const WorldProcess &process : listed_world(state)) {
                                                EXPECT_FALSE(process.running())
                                                    << process.line() << " outlived its test";
                                                process.kill();
                                              }
                                            });
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  ENDED   ] WorldHeld.PastItsBound ended the program: it did not end within " +
                            std::to_string(kCaseBound.count()) + " s (SIGABRT)"),
            std::string::npos)
      << run.output;
  EXPECT_LT(run.took, kCaseBound + 30s) << run.output;
  const std::vector<WorldProcess> world = listed_world(state);
  // Its X server, the system bus, the connectivity stand-in, the program and the session bus.
  EXPECT_GE(world.size(), 5u) << run.output;
  // Those that do not write to the test's output (the X server) may still be going.
  for (const WorldProcess &process : world) {
    EXPECT_TRUE(eventually([&] { return !process.running(); })) << process.line() << " outlived its test";
    process.kill();
  }
}

}  // namespace
}  // namespace tunelark::test
