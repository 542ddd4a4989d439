#include "client/track_start_order.h"

#include <algorithm>
#include <thread>

TunelarkTrackStartOrder &TunelarkTrackStartOrder::get() {
  // Never destroyed: a picture's worker may still ask for its turn while the program exits.
  static auto *order = new TunelarkTrackStartOrder;
  return *order;
}

void TunelarkTrackStartOrder::base_stream_coming() {
  std::lock_guard lock(mutex_);
  waiting_ = true;
  base_open_ = true;
}

void TunelarkTrackStartOrder::base_stream_answered() {
  std::lock_guard lock(mutex_);
  if (!waiting_)
    return;
  waiting_ = false;
  changed_.notify_all();
}

void TunelarkTrackStartOrder::base_stream_closed() {
  std::lock_guard lock(mutex_);
  waiting_ = false;
  base_open_ = false;
  changed_.notify_all();
}

TunelarkTrackStartOrder::Picture::~Picture() {
  std::lock_guard lock(order_.mutex_);
  --order_.pictures_;
  order_.changed_.notify_all();
}

template <class Done>
bool TunelarkTrackStartOrder::wait(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point until,
                                   const std::atomic<bool> *cancel, Done done) {
  constexpr std::chrono::milliseconds kCancelCheck{50};
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until || (cancel != nullptr && cancel->load()))
      return false;
    changed_.wait_until(lock, std::min(until, now + kCancelCheck));
  }
  return true;
}

TunelarkTrackStartOrder::Picture TunelarkTrackStartOrder::picture_turn(const std::atomic<bool> *cancel) {
  std::unique_lock lock(mutex_);
  wait(lock, std::chrono::steady_clock::now() + kLongestWait, cancel, [this] { return !waiting_; });
  ++pictures_;
  return Picture(*this);
}

bool TunelarkTrackStartOrder::wait_for_pictures(std::chrono::milliseconds bound, const std::atomic<bool> *cancel) {
  std::unique_lock lock(mutex_);
  return wait(lock, std::chrono::steady_clock::now() + bound, cancel, [this] { return pictures_ == 0; });
}

bool TunelarkTrackStartOrder::after_base_stream(const std::atomic<bool> *cancel) {
  std::unique_lock lock(mutex_);
  return wait(lock, std::chrono::steady_clock::now() + kLongestBaseStream, cancel, [this] { return !base_open_; });
}

void TunelarkTrackStartOrder::ask_after_release(const std::function<bool()> &ask, const std::atomic<bool> *cancel) {
  constexpr std::chrono::milliseconds kCancelCheck{50};
  for (int n = 0; n < kAsksAfterRelease; ++n) {
    const auto until = std::chrono::steady_clock::now() + n * kPauseAfterRelease;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
      if (cancel != nullptr && cancel->load())
        return;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kCancelCheck));
    }
    if (cancel != nullptr && cancel->load())
      return;
    if (!ask())
      return;
  }
}
