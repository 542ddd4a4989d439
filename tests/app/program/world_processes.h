// The processes of a test's world, told apart from a later process of the same id by their start
// time: for world_end_test.cc, which checks that none outlives its test.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tunelark::test {

struct WorldProcess {
  pid_t pid = 0;
  unsigned long long started = 0;  // in clock ticks since the machine's boot
  std::string name;

  // "<pid> <start> <name>", and back.
  std::string line() const;
  static std::optional<WorldProcess> from_line(const std::string &line);

  // Whether it still runs (a process that ended and waits to be reaped does not).
  bool running() const;
  // Ends it (SIGKILL) when it still runs.
  void kill() const;
};

// The running processes whose parent is `parent`.
std::vector<WorldProcess> processes_started_by(pid_t parent);

}  // namespace tunelark::test
