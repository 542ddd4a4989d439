// A fake-service answer held until the test lets it go, for tests that something does not wait
// for the server. By default it gives up after 10 s, before a download's own 20 s low-speed bound,
// so that a fetch that did wait shows as a held answer that timed out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "tests/support/http_response.h"

namespace tunelark::test {

class HeldAnswer {
 public:
  explicit HeldAnswer(std::chrono::seconds give_up = std::chrono::seconds(10)) : give_up_(give_up) {}
  // Lets the answers go and waits until the service's threads have left answer().
  ~HeldAnswer() {
    std::unique_lock lock(mutex_);
    released_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return inside_ == 0; });
  }
  HeldAnswer(const HeldAnswer &) = delete;
  HeldAnswer &operator=(const HeldAnswer &) = delete;

  // The service's thread: holds until released (or the give-up time), then answers `response`.
  HttpResponse answer(HttpResponse response) {
    std::unique_lock lock(mutex_);
    ++entered_;
    ++inside_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, give_up_, [this] { return released_; }))
      timed_out_ = true;
    --inside_;
    changed_.notify_all();
    return response;
  }
  // How many requests are or were held.
  int entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  // Whether the answers are still held: neither let go nor timed out.
  bool holding() {
    std::lock_guard lock(mutex_);
    return entered_ > 0 && !released_ && !timed_out_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const std::chrono::seconds give_up_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0, inside_ = 0;               // guarded by mutex_
  bool released_ = false, timed_out_ = false;  // guarded by mutex_
};

}  // namespace tunelark::test
