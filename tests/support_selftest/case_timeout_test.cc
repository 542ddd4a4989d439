// Every test program bounds each of its cases, and each stretch of time outside them
// (tests/support/case_timeout.cc): what overruns is named with the cases it kept from running,
// and its program ended, though what ran before stayed within its own bound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where this program hangs outside its cases when it runs for a row below: TUNELARK_HANG_IN.
bool hangs_in(const char *where) {
  const char *asked = std::getenv("TUNELARK_HANG_IN");
  return asked != nullptr && std::string(asked) == where;
}

void hang() {
  std::this_thread::sleep_for(std::chrono::hours(1));
}

// A static object of the program that hangs as it is made, or as it goes at exit.
const bool made = [] {
  if (hangs_in("start-up"))
    hang();
  return true;
}();
struct HangsAtExit {
  ~HangsAtExit() {
    if (hangs_in("exit"))
      hang();
  }
} hangs_at_exit;

std::string own_path() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

TEST(CaseTimeout, WhatOverrunsIsNamedAndEndsItsProgram) {
  const std::string program = own_path();
  ASSERT_FALSE(program.empty());
  struct Case {
    const char *what;
    const char *hang_in;  // TUNELARK_HANG_IN
    const char *cases;    // the filter; the first case takes most of its bound
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"a case",
       "",
       "CaseTimeout.DISABLED_EndsWithinItsBound:CaseTimeout.DISABLED_NeverEnds",
       {"[       OK ] CaseTimeout.DISABLED_EndsWithinItsBound",
        "[  ENDED   ] CaseTimeout.DISABLED_NeverEnds ended the program: it did not end within 2 s (SIGABRT)\n"}},
      {"a suite's set-up",
       "",
       "CaseTimeout.DISABLED_EndsWithinItsBound:DISABLED_HangsInSetUp.*",
       {"[       OK ] CaseTimeout.DISABLED_EndsWithinItsBound",
        "[  ENDED   ] The program ended in DISABLED_HangsInSetUp's set-up: it did not end within 2 s (SIGABRT)\n"
        "[ NOT RUN  ] DISABLED_HangsInSetUp.First\n[ NOT RUN  ] DISABLED_HangsInSetUp.Second\n"}},
      {"a static object made before main",
       "start-up",
       "CaseTimeout.DISABLED_EndsWithinItsBound",
       {"[  ENDED   ] The program ended in its start-up: it did not end within 2 s (SIGABRT)\n"
        "[ NOT RUN  ] CaseTimeout.DISABLED_EndsWithinItsBound\n"}},
      {"the exit",
       "exit",
       "CaseTimeout.DISABLED_EndsWithinItsBound",
       {"[       OK ] CaseTimeout.DISABLED_EndsWithinItsBound",
        "[  ENDED   ] The program ended in its exit: it did not end within 2 s (SIGABRT)\n"}},
  };
  // All at once, in the order written, once, whatever the pass that runs this suite asks of it.
  const auto start = std::chrono::steady_clock::now();
  std::vector<FILE *> children;
  for (const Case &c : cases) {
    const std::string command = std::string("env -u GTEST_REPEAT -u GTEST_SHUFFLE TUNELARK_CASE_TIMEOUT=2 ") +
                                "TUNELARK_OUTSIDE_TIMEOUT=2 TUNELARK_HANG_IN=" + c.hang_in + " '" + program +
                                "' --gtest_also_run_disabled_tests --gtest_filter='" + c.cases + "' 2>&1";
    children.push_back(popen(command.c_str(), "r"));
    ASSERT_NE(children.back(), nullptr);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::string output;
    char buffer[4096];
    while (size_t read = fread(buffer, 1, sizeof buffer, children[i]))
      output.append(buffer, read);
    const int status = pclose(children[i]);
    // The shell reports the program's abort as its own status 128 + SIGABRT, or passes it on.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGABRT))
        << output;
    for (const std::string &said : cases[i].said)
      EXPECT_NE(output.find(said), std::string::npos) << said << "\n---\n" << output;
  }
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 60.0) << "the bounds are per case and per stretch outside them, not per program";
}

// Run only by the case above: the first takes most of its bound, the second never ends; a suite
// whose set-up never ends.
TEST(CaseTimeout, DISABLED_EndsWithinItsBound) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

TEST(CaseTimeout, DISABLED_NeverEnds) {
  hang();
}

class DISABLED_HangsInSetUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hang(); }
};

TEST_F(DISABLED_HangsInSetUp, First) {}
TEST_F(DISABLED_HangsInSetUp, Second) {}

}  // namespace
