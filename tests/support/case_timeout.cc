// Watches the cases of a test program, which share a process a suite at a time (tunelark_test):
// - each case is bounded: TUNELARK_CASE_TIMEOUT seconds (set by CTest; without it nothing is
//   bounded), as CTest bounded it when every case was a process of its own; a case that overruns
//   is named and the program ended;
// - a process that ends while a case runs (exit, a crash, a sanitizer's report) fails that case:
//   it is named, and so is every case the process will now never run ("[  ENDED   ]" and
//   "[ NOT RUN  ]" lines on stderr, which scripts/ctest-retry sums up), and an exit with status 0
//   becomes status 1. Crashes go on to the handler that was there before (the sanitizer's, which
//   prints its report, or the default);
// - with TUNELARK_LEAKS_BY_CASE=1 under LeakSanitizer, a case after which more memory is
//   unreachable than before is named ("[  LEAKED  ]"): scripts/ctest-retry asks so of a suite
//   that leaked, to run only the cases that leaked with the slow unwinder. The verdict stays the
//   sanitizer's own check at exit.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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

  // The bound of each case; 0: none. The remaining fields are for the bound's thread.
  std::chrono::seconds limit{0};
  std::mutex mutex;
  std::condition_variable changed;
  Clock::time_point deadline = Clock::time_point::max();  // guarded by mutex; max while none runs

  bool ours() const { return armed.load() && ::getpid() == process; }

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

Watch *const watch = new Watch;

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

  void OnTestIterationStart(const testing::UnitTest &unit, int) override {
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
    watch->note.set({}, watch->to_run);
    watch->armed = true;
  }

  void OnTestStart(const testing::TestInfo &info) override {
    const std::string name = full_name(info);
    std::erase(watch->to_run, name);
    watch->note.set(name, watch->to_run);
    std::lock_guard<std::mutex> lock(watch->mutex);
    watch->deadline = watch->limit.count() > 0 ? Clock::now() + watch->limit : Clock::time_point::max();
    watch->changed.notify_one();
  }

  // After the case's fixture is gone.
  void OnTestEnd(const testing::TestInfo &info) override {
    {
      std::lock_guard<std::mutex> lock(watch->mutex);
      watch->deadline = Clock::time_point::max();
      watch->changed.notify_one();
    }
    watch->note.set({}, watch->to_run);
    if (!watch->check_leaks)
      return;
    if (const size_t leaked = watch->leaks.leaked()) {
      const std::string line = "[  LEAKED  ] " + full_name(info) + " (" + std::to_string(leaked) + " allocation(s))\n";
      say(line.data(), line.size());
    }
  }

  void OnTestProgramEnd(const testing::UnitTest &) override { watch->armed = false; }
};

// Before main: GoogleTest's listeners may be added before InitGoogleTest.
const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new CaseWatch);
  const char *value = std::getenv("TUNELARK_CASE_TIMEOUT");
  const long seconds = value == nullptr ? 0 : std::strtol(value, nullptr, 10);
  if (seconds > 0) {
    watch->limit = std::chrono::seconds(seconds);
    std::thread([] { watch->bound(); }).detach();
  }
  return true;
}();

}  // namespace
