// Runs a test program's suites that were registered in a CTest tree of their own (tunelark_test's
// CTEST_DIR) through scripts/ctest-retry, as scripts/test runs the project's: for the tests of the
// suite's own machinery, whose cases are meant to fail, crash, leak or hang.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tunelark::test {

// What scripts/ctest-retry printed, its exit status, and how long it took.
struct CtestRetryRun {
  int status = -1;
  std::string output;
  std::chrono::duration<double> took{};
};

// Runs scripts/ctest-retry in `tree` for the tests that `tests` matches (a ctest regular
// expression), with `environment` ("NAME=value") added to theirs; the environment of a repeated or
// shuffled pass of the calling suite does not reach them. When the output has not ended `bound`
// after the start (zero: never), `overdue` runs once, to end what holds the output open, and the
// output is read on to its end. Runs on the calling thread.
CtestRetryRun ctest_retry_run(const std::string &tree, const std::string &tests,
                              const std::vector<std::string> &environment, std::chrono::seconds bound = {},
                              const std::function<void()> &overdue = {});

}  // namespace tunelark::test
