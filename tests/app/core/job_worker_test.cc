// The worker thread for blocking work: order, dropping, stopping and waiting.
#include "app/core/job_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = JobWorker::Clock;

// A job that blocks until let go, then says whether it was told to end.
class Gate {
 public:
  // The job keeps a pointer to this gate, so the gate must live until the job has finished. A gate
  // serves one run only: a second set_value on the promise would throw.
  JobWorker::Job job() {
    return [this](const std::atomic<bool> &cancel) {
      entered_.set_value();
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wakeups and an open() that came before the wait began.
      opened_.wait(lock, [this] { return open_; });
      // Read only after the gate opens, so a drop or stop made while the job was blocked is seen.
      cancelled_ = cancel.load();
    };
  }
  void wait_entered() { entered_future_.wait(); }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  bool cancelled() const { return cancelled_; }

 private:
  std::promise<void> entered_;
  std::future<void> entered_future_ = entered_.get_future();
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::atomic<bool> cancelled_{false};
};

TEST(JobWorker, RunsInOrderAndDropForgetsWhatIsQueued) {
  JobWorker worker;
  std::vector<std::string> ran;  // written by the worker; read once it is idle
  auto note = [&ran](const char *name) { return [&ran, name](const std::atomic<bool> &) { ran.push_back(name); }; };
  Gate gate;
  worker.push(note("first"));
  worker.push(gate.job());
  worker.push(note("dropped"));
  // Once the gate's job is running, "first" has finished and only "dropped" is still queued.
  // Without this wait the drop could take the earlier jobs too.
  gate.wait_entered();
  worker.drop();
  worker.push(note("after the drop"));
  gate.open();
  ASSERT_TRUE(worker.wait_idle_until(Clock::now() + 10s));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the drop"}));
  EXPECT_TRUE(gate.cancelled()) << "the running job is told";
}

TEST(JobWorker, StopReturnsAtOnceAndTheWaitsAreBounded) {
  Gate gate;
  // Declared outside the block, like the gate, so that both outlive the worker whose jobs refer to
  // them.
  bool later = false;
  {
    JobWorker worker;
    worker.push(gate.job());
    gate.wait_entered();
    // The gate is still closed, so this wait has to run out its 50 ms and report false.
    EXPECT_FALSE(worker.wait_idle_until(Clock::now() + 50ms));
    worker.stop();
    worker.push([&later](const std::atomic<bool> &) { later = true; });
    gate.open();
    EXPECT_TRUE(worker.wait_idle_until(Clock::now() + 10s));
    worker.wait_idle();
  }
  EXPECT_TRUE(gate.cancelled());
  EXPECT_FALSE(later) << "nothing runs once stopped";
}

}  // namespace
