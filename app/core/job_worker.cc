/*
 * Callers append to one queue and a single thread takes jobs from its front. It runs them with the
 * mutex released, so others can push, drop or wait meanwhile. Worker and waiters sleep on the same
 * condition variable, which is why it is always notify_all.
 */
#include "app/core/job_worker.h"

#include <utility>

JobWorker::JobWorker() : thread_(&JobWorker::run, this) {}

JobWorker::~JobWorker() {
  stop();
  thread_.join();
}

void JobWorker::push(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_)
      return;
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void JobWorker::drop() {
  std::deque<Job> dropped;  // destroyed outside the lock: a job may hold what takes locks to free
  {
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
    cancel_ = true;
  }
  changed_.notify_all();
}

void JobWorker::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set before drop() empties the queue, so that a push arriving in between is refused.
    stopping_ = true;
  }
  drop();
}

bool JobWorker::wait_idle_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return idle(); });
}

void JobWorker::wait_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return idle(); });
}

void JobWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_)
      return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Cleared under the lock that takes the job: an earlier drop() does not cancel it, a later one
    // does.
    cancel_ = false;
    running_ = true;
    lock.unlock();
    job(cancel_);
    job = nullptr;  // what it holds goes before the worker counts as idle
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}
