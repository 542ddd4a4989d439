/*
 * Reads processes from /proc and identifies each by pid and start time together, as a pid alone
 * can be reused. The listing and the liveness check both rest on one parse of the stat file, and
 * the text form lets another process read a listing back and check or kill what it names.
 */
#include "tests/app/program/world_processes.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tunelark::test {
namespace {

// A process's name, state, parent and start time from /proc/<pid>/stat.
struct Stat {
  std::string name;
  char state = '?';
  pid_t parent = 0;
  unsigned long long started = 0;
};

std::optional<Stat> stat_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text))
    return std::nullopt;
  // "pid (name) state ppid ..." where the name may hold spaces and parentheses; the start time is
  // the 22nd field.
  const size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return std::nullopt;
  Stat stat;
  // For "7 (a) b) S 1", open is 2 and close is 7, so the name is the 4 characters "a) b".
  stat.name = text.substr(open + 1, close - open - 1);
  std::istringstream fields(text.substr(close + 1));
  std::string skipped;
  fields >> stat.state >> stat.parent;
  // State and parent were fields 3 and 4; skipping 5 to 21 leaves the start time next.
  for (int field = 5; field < 22; ++field)
    fields >> skipped;
  fields >> stat.started;
  if (!fields)
    return std::nullopt;
  return stat;
}

}  // namespace

std::string WorldProcess::line() const {
  return std::to_string(pid) + " " + std::to_string(started) + " " + name;
}

std::optional<WorldProcess> WorldProcess::from_line(const std::string &line) {
  std::istringstream fields(line);
  WorldProcess process;
  fields >> process.pid >> process.started;
  if (!fields)
    return std::nullopt;
  // The name comes last because it may hold spaces; when it is missing, it stays empty and the
  // line still counts.
  std::getline(fields >> std::ws, process.name);
  return process;
}

bool WorldProcess::running() const {
  const std::optional<Stat> now = stat_of(pid);
  return now && now->started == started && now->state != 'Z' && now->state != 'X';
}

void WorldProcess::kill() const {
  if (running())
    ::kill(pid, SIGKILL);
}

// Finds direct children only, not their own children. A process that ends between the listing and
// the read of its stat is skipped.
std::vector<WorldProcess> processes_started_by(pid_t parent) {
  std::vector<WorldProcess> found;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = std::stoi(name);
    const std::optional<Stat> stat = stat_of(pid);
    if (stat && stat->parent == parent && stat->state != 'Z')
      found.push_back({pid, stat->started, stat->name});
  }
  return found;
}

}  // namespace tunelark::test
