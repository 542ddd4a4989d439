// Watches the cases of a test program, which share a process a suite at a time (tunelark_test):
// - each case is bounded: TUNELARK_CASE_TIMEOUT seconds (set by CTest; without it nothing is
//   bounded), as CTest bounded it when every case was a process of its own; a case that overruns
//   is named and the program ended;
// - so is the time outside cases, each stretch of it on its own: TUNELARK_OUTSIDE_TIMEOUT seconds
//   (set by CTest) for the start-up (the static objects, main, the environments' set-up), each
//   suite's set-up and tear-down, the time between cases and the exit (static objects, exit
//   handlers, the sanitizer's leak scan); one that overruns is named ("The program ended in
//   Suite's set-up") with the cases not run, and the program ended;
// - a process that ends while a case runs (exit, a crash, a sanitizer's report) fails that case:
//   it is named, and so is every case the process will now never run ("[  ENDED   ]" and
//   "[ NOT RUN  ]" lines on stderr, which scripts/ctest-retry sums up), and an exit with status 0
//   becomes status 1; so does an end between cases while some remain, named by where it came.
//   Crashes go on to the handler that was there before (the sanitizer's, which prints its
//   report, or the default);
// - with TUNELARK_LEAKS_BY_CASE=1 under LeakSanitizer, a case after which more memory is
//   unreachable than before is named ("[  LEAKED  ]"): scripts/ctest-retry asks so of a suite
//   that leaked, to run only the cases that leaked with the slow unwinder. The verdict stays the
//   sanitizer's own check at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/case_end_note.h"
#include "tests/support/case_leaks.h"

// The sanitizers' hook, when the program has them (weak: absent otherwise): the callback runs as
// a sanitizer's report ends the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

using Clock = std::chrono::steady_clock;
using tunelark::test::CaseEndNote;
using tunelark::test::CaseLeaks;
using tunelark::test::say;

// A bound in whole seconds from the environment; 0 (none) when unset.
std::chrono::seconds bound_from(const char *variable) {
  const char *value = std::getenv(variable);
  return std::chrono::seconds(value == nullptr ? 0 : std::max(0L, std::strtol(value, nullptr, 10)));
}

// The positive patterns of the program's filter (--gtest_filter, or GTEST_FILTER): the cases not
// run, as far as they are known before GoogleTest has read its arguments.
std::vector<std::string> filter_patterns() {
  std::string filter = std::getenv("GTEST_FILTER") != nullptr ? std::getenv("GTEST_FILTER") : "*";
  std::ifstream arguments("/proc/self/cmdline");
  constexpr char kFlag[] = "--gtest_filter=";
  for (std::string argument; std::getline(arguments, argument, '\0');) {
    if (argument.rfind(kFlag, 0) == 0)
      filter = argument.substr(sizeof kFlag - 1);
  }
  std::vector<std::string> patterns;
  std::istringstream positive(filter.substr(0, filter.find('-')));
  for (std::string pattern; std::getline(positive, pattern, ':');) {
    if (!pattern.empty())
      patterns.push_back(pattern);
  }
  if (patterns.empty())
    patterns.push_back("*");
  return patterns;
}

// The watch of one process. It lives as long as the process: the bound's thread is never joined,
// and the exit and signal handlers may run after GoogleTest has deleted its listeners.
struct Watch {
  CaseEndNote note;
  CaseLeaks leaks;
  // The process the cases run in: a child forked by a case (a death test) has its own end.
  pid_t process = 0;
  // Set from the first round's start until every case has ended (OnTestProgramEnd).
  std::atomic<bool> armed{false};
  std::vector<std::string> to_run;  // this round's cases that have not started; GoogleTest's thread
  bool check_leaks = false;         // after each case of this round; GoogleTest's thread

  // The bound of each case, and of each stretch of time outside cases; 0: none. The remaining
  // fields are for the bound's thread.
  const std::chrono::seconds case_limit = bound_from("TUNELARK_CASE_TIMEOUT");
  const std::chrono::seconds outside_limit = bound_from("TUNELARK_OUTSIDE_TIMEOUT");
  std::mutex mutex;
  std::condition_variable changed;
  Clock::time_point deadline = Clock::time_point::max();  // guarded by mutex; max while unbounded
  std::chrono::seconds limit{0};                          // guarded by mutex: the one running

  bool ours() const { return armed.load() && ::getpid() == process; }

  // Bounds what begins now by `bound` (0: not at all). Any thread.
  void arm(std::chrono::seconds bound) {
    std::lock_guard<std::mutex> lock(mutex);
    limit = bound;
    deadline = bound.count() > 0 ? Clock::now() + bound : Clock::time_point::max();
    changed.notify_one();
  }

  // A case begins; GoogleTest's thread.
  void enter_case(const std::string &name) {
    note.set_case(name, to_run);
    arm(case_limit);
  }
  // The program is outside cases from now on, `where` ("in Suite's set-up"); GoogleTest's thread.
  void enter_phase(const std::string &where) {
    note.set_phase(where, to_run);
    arm(outside_limit);
  }

  // The bound's own thread.
  [[noreturn]] void bound() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (deadline == Clock::time_point::max()) {
        changed.wait(lock);
      } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
        const std::string how = "it did not end within " + std::to_string(limit.count()) + " s (SIGABRT)";
        note.say_once(how.c_str());
        std::abort();
      }
    }
  }
};

// Made before the program's other static objects (start_watch).
Watch *watch = nullptr;

// The signals of a crash, and what was there before this watch.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous[std::size(kCrashSignals)];

// A crash: the note, then the previous handler. Any thread.
void on_crash(int signal, siginfo_t *info, void *) {
  if (watch->ours()) {
    char how[32] = "signal SIG";
    const char *abbreviation = sigabbrev_np(signal);
    strncat(how, abbreviation != nullptr ? abbreviation : "?", sizeof how - strlen(how) - 1);
    watch->note.say_once(how);
  }
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal)
      sigaction(signal, &previous[i], nullptr);
  }
  // A fault comes again as this returns, to the previous handler with its own address; a signal
  // that was sent (abort, raise, kill) is sent again.
  if (info == nullptr || info->si_code <= 0)
    raise(signal);
}

// exit() from anywhere while cases remain: the status is not 0. The thread that called exit.
void on_exit_call(int status, void *) {
  if (!watch->ours() || !watch->note.early())
    return;
  char how[32];
  std::snprintf(how, sizeof how, "exit(%d)", status);
  watch->note.say_once(how);
  if (status == 0) {
    std::fflush(nullptr);
    ::_exit(1);
  }
}

// A sanitizer's report ends the program (its own exit, which skips the exit handlers).
void on_sanitizer_death() {
  watch->leaks.pass_on_report();
  if (watch->ours() && watch->note.early())
    watch->note.say_once("a sanitizer's report (above)");
}

std::string full_name(const testing::TestInfo &info) {
  return std::string(info.test_suite_name()) + "." + info.name();
}

// GoogleTest's thread.
class CaseWatch : public testing::EmptyTestEventListener {
  void OnTestProgramStart(const testing::UnitTest &) override {
    watch->process = ::getpid();
    // GoogleTest has made its premature-exit file (tests/support/run_suite): another test program
    // that a case starts must not take it over.
    ::unsetenv("TEST_PREMATURE_EXIT_FILE");
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &action, &previous[i]);
    ::on_exit(on_exit_call, nullptr);
    if (__sanitizer_set_death_callback != nullptr)
      __sanitizer_set_death_callback(on_sanitizer_death);
  }

  void OnTestIterationStart(const testing::UnitTest &unit, int iteration) override {
    watch->to_run.clear();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
      const testing::TestSuite &suite = *unit.GetTestSuite(i);
      for (int j = 0; j < suite.total_test_count(); ++j) {
        if (suite.GetTestInfo(j)->should_run())
          watch->to_run.push_back(full_name(*suite.GetTestInfo(j)));
      }
    }
    // A process of one case needs no check of its own: the check at exit is that case's.
    watch->check_leaks = watch->to_run.size() > 1 && CaseLeaks::wanted();
    watch->enter_phase(iteration == 0 ? "in its start-up" : "before its round " + std::to_string(iteration + 1));
    watch->armed = true;
  }

  void OnEnvironmentsSetUpStart(const testing::UnitTest &) override {
    watch->enter_phase("in the environments' set-up");
  }

  // Before the suite's SetUpTestSuite.
  void OnTestSuiteStart(const testing::TestSuite &suite) override {
    watch->enter_phase("in " + std::string(suite.name()) + "'s set-up");
  }

  void OnTestStart(const testing::TestInfo &info) override {
    const std::string name = full_name(info);
    std::erase(watch->to_run, name);
    watch->enter_case(name);
  }

  // After the case's fixture is gone: then its suite's next case, or its tear-down.
  void OnTestEnd(const testing::TestInfo &info) override {
    const std::string suite = info.test_suite_name();
    const bool last = std::none_of(watch->to_run.begin(), watch->to_run.end(), [&](const std::string &name) {
      return name.size() > suite.size() && name.compare(0, suite.size(), suite) == 0 && name[suite.size()] == '.';
    });
    watch->enter_phase(last ? "in " + suite + "'s tear-down" : "after " + full_name(info));
    if (!watch->check_leaks)
      return;
    if (const size_t leaked = watch->leaks.leaked()) {
      const std::string line = "[  LEAKED  ] " + full_name(info) + " (" + std::to_string(leaked) + " allocation(s))\n";
      say(line.data(), line.size());
    }
  }

  void OnTestSuiteEnd(const testing::TestSuite &suite) override {
    watch->enter_phase("after " + std::string(suite.name()));
  }

  void OnEnvironmentsTearDownStart(const testing::UnitTest &) override {
    watch->enter_phase("in the environments' tear-down");
  }

  void OnTestProgramEnd(const testing::UnitTest &) override {
    watch->armed = false;
    watch->enter_phase("in its exit");
  }
};

// Before the program's other static objects (a fixture's static may hang too), after the
// libraries' own: the bounds run from here.
__attribute__((constructor(102))) void start_watch() {
  watch = new Watch;
  watch->note.set_phase("in its start-up", filter_patterns());
  watch->arm(watch->outside_limit);
  if (watch->case_limit.count() > 0 || watch->outside_limit.count() > 0)
    std::thread([] { watch->bound(); }).detach();
}

// Before main: GoogleTest's listeners may be added before InitGoogleTest.
const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new CaseWatch);
  return true;
}();

}  // namespace
