// A worker thread for blocking work off the main loop: it runs the jobs pushed to it one at a
// time, in the order they came. A job that makes several blocking calls reads its cancel flag
// between them, so that dropping or stopping the worker ends it at its next step; a call under way
// is ended by its owner (the service client's tunelark_abort_calls, a download's own flag).
//
// Threads: every function, the destructor included, from any thread but the worker's own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class JobWorker {
 public:
  // Set once the job was dropped, or the worker stopped, while it ran.
  using Job = std::function<void(const std::atomic<bool> &cancel)>;
  using Clock = std::chrono::steady_clock;

  // Starts the thread (std::system_error when it cannot be made).
  JobWorker();
  // stop(), then waits for the job under way.
  ~JobWorker();
  JobWorker(const JobWorker &) = delete;
  JobWorker &operator=(const JobWorker &) = delete;

  // Runs `job` after the jobs pushed before it; nothing once the worker is stopped.
  void push(Job job);
  // The queued jobs never run (they are destroyed here) and the running one is told to end.
  void drop();
  // drop(), and no job runs any more; returns at once.
  void stop();
  // Waits until every job pushed so far has ended or been dropped; false when `deadline` came
  // first.
  bool wait_idle_until(Clock::time_point deadline);
  void wait_idle();

 private:
  void run();
  // With mutex_ held.
  bool idle() const { return !running_ && jobs_.empty(); }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;             // guarded by mutex_
  bool running_ = false;             // guarded by mutex_: a job is under way
  bool stopping_ = false;            // guarded by mutex_
  std::atomic<bool> cancel_{false};  // written under mutex_; read by the job under way
  std::thread thread_;               // last: it starts with the rest in place
};
