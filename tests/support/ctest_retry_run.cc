/*
 * Builds a shell command, runs it through popen and gathers its output on the calling thread until
 * the pipe ends, calling overdue at most once on the way. The status and the time are taken after
 * pclose has waited for the shell.
 */
#include "tests/support/ctest_retry_run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tunelark::test {

CtestRetryRun ctest_retry_run(const std::string &tree, const std::string &tests,
                              const std::vector<std::string> &environment, std::chrono::seconds bound,
                              const std::function<void()> &overdue) {
  std::string command = "cd '" + tree + "' && env -u GTEST_REPEAT -u GTEST_SHUFFLE -u GTEST_RANDOM_SEED";
  for (const std::string &variable : environment)
    command += " '" + variable + "'";
  command += " '" TUNELARK_CTEST_RETRY "' -R '" + tests + "' 2>&1";
  CtestRetryRun run;
  const auto start = std::chrono::steady_clock::now();
  FILE *child = popen(command.c_str(), "r");
  if (child == nullptr)
    return run;
  // A zero bound counts as already dealt with, so the loop goes straight to the blocking read.
  bool overdue_done = bound.count() == 0;
  for (char buffer[4096];;) {
    if (!overdue_done) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(start + bound - std::chrono::steady_clock::now());
      pollfd readable{.fd = fileno(child), .events = POLLIN, .revents = 0};
      // The time left is checked as well as poll's result, since output that keeps coming would
      // never let poll time out.
      if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
        overdue_done = true;
        if (overdue)
          overdue();
        continue;
      }
    }
    const ssize_t read = ::read(fileno(child), buffer, sizeof buffer);
    if (read < 0 && errno == EINTR)
      continue;
    if (read <= 0)
      break;
    run.output.append(buffer, static_cast<size_t>(read));
  }
  const int status = pclose(child);
  run.took = std::chrono::steady_clock::now() - start;
  // -1 also stands for a shell that a signal ended.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tunelark::test
