// Bounds each test case of a test program. The suite runs a program's cases a suite at a time in
// one process, so CTest's timeout bounds a whole suite; this bounds each case, as CTest did when
// every case was a process of its own, and names the case that overran. The bound is
// TUNELARK_CASE_TIMEOUT seconds (set by CTest, tunelark_test); without it nothing is watched.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What the watcher knows of the running case. It lives as long as the process: the watcher's
// thread is never joined, and GoogleTest deletes its listeners at exit.
struct Watch {
  explicit Watch(std::chrono::seconds limit) : limit(limit) {}

  // The watcher's own thread.
  [[noreturn]] void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (deadline == Clock::time_point::max()) {
        changed.wait(lock);
      } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                 Clock::now() >= deadline) {
        std::fprintf(stderr, "\n%s did not end within %lld s; ending the program.\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  const std::chrono::seconds limit;
  std::mutex mutex;
  std::condition_variable changed;
  std::string name;                                      // guarded by mutex
  Clock::time_point deadline = Clock::time_point::max();  // guarded by mutex; max while none runs
};

Watch *watch = nullptr;

// Called on GoogleTest's thread.
class CaseTimeout : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &info) override {
    std::lock_guard<std::mutex> lock(watch->mutex);
    watch->name = std::string(info.test_suite_name()) + "." + info.name();
    watch->deadline = Clock::now() + watch->limit;
    watch->changed.notify_one();
  }

  void OnTestEnd(const testing::TestInfo &) override {
    std::lock_guard<std::mutex> lock(watch->mutex);
    watch->deadline = Clock::time_point::max();
    watch->changed.notify_one();
  }
};

// Before main: GoogleTest's listeners may be added before InitGoogleTest.
const bool installed = [] {
  const char *value = std::getenv("TUNELARK_CASE_TIMEOUT");
  const long seconds = value == nullptr ? 0 : std::strtol(value, nullptr, 10);
  if (seconds <= 0) {
    return false;
  }
  watch = new Watch(std::chrono::seconds(seconds));
  std::thread([] { watch->run(); }).detach();
  testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeout);
  return true;
}();

}  // namespace
