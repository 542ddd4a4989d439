// Every test program bounds each of its cases (tests/support/case_timeout.cc): a case that overruns
// is named and its program ended, though the other cases of its process ran within their bounds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string own_path() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

TEST(CaseTimeout, AnOverrunningCaseIsNamedAndEndsItsProgram) {
  const std::string program = own_path();
  ASSERT_FALSE(program.empty());
  // In the order written, once, whatever the pass that runs this suite asks of it.
  const std::string command = "env -u GTEST_REPEAT -u GTEST_SHUFFLE TUNELARK_CASE_TIMEOUT=2 '" + program +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter='CaseTimeout.DISABLED_EndsWithinItsBound:CaseTimeout.DISABLED_NeverEnds'"
                              " 2>&1";
  const auto start = std::chrono::steady_clock::now();
  FILE *child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buffer[4096];
  while (size_t read = fread(buffer, 1, sizeof buffer, child))
    output.append(buffer, read);
  const int status = pclose(child);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The shell reports the program's abort as its own status 128 + SIGABRT, or passes it on.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) ||
              (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGABRT))
      << output;
  EXPECT_NE(output.find("[       OK ] CaseTimeout.DISABLED_EndsWithinItsBound"), std::string::npos) << output;
  EXPECT_NE(output.find("CaseTimeout.DISABLED_NeverEnds ended the program: it did not end within 2 s"),
            std::string::npos)
      << output;
  EXPECT_LT(seconds, 60.0) << "the bound is per case, not per program";
}

// Run only by the case above: the first takes most of its bound, the second never ends.
TEST(CaseTimeout, DISABLED_EndsWithinItsBound) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

TEST(CaseTimeout, DISABLED_NeverEnds) {
  std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace
