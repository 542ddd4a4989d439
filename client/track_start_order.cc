/*
 * Decides when a connection may go ahead of a track's base stream, by holding back callers whose
 * first hop is the same. The player's calls move a small state under mutex_ (decided, coming,
 * answered, closed), and each change that can let a waiter go wakes changed_. Pictures block in
 * picture_turn and stay listed until their Picture is destroyed, which is what wait_for_pictures
 * watches. The freers have a mutex of their own, so running them does not hold up that state.
 */
#include "client/track_start_order.h"

#include <glib.h>

#include <algorithm>
#include <thread>

TunelarkTrackStartOrder &TunelarkTrackStartOrder::get() {
  // Never destroyed: a picture's worker may still ask for its turn while the program exits.
  static auto *order = new TunelarkTrackStartOrder;
  return *order;
}

std::string TunelarkTrackStartOrder::way_of(const char *address, const char *proxy_host, int proxy_port) {
  if (proxy_host != nullptr && *proxy_host != '\0')
    return std::string(proxy_host) + ":" + std::to_string(proxy_port);
  gchar *scheme = nullptr, *host = nullptr;
  gint port = -1;
  std::string way;
  if (address != nullptr && g_uri_split_network(address, G_URI_FLAGS_NONE, &scheme, &host, &port, nullptr) &&
      host != nullptr && *host != '\0') {
    if (port < 0)
      port = g_ascii_strcasecmp(scheme, "https") == 0 ? 443 : 80;
    way = std::string(host) + ":" + std::to_string(port);
  }
  g_free(scheme);
  g_free(host);
  return way;
}

// Wakes nobody, since a decision can only lengthen a wait.
void TunelarkTrackStartOrder::start_decided() {
  std::lock_guard lock(mutex_);
  decided_at_ = std::chrono::steady_clock::now();
  decided_until_ = decided_at_ + kLongestWait;
}

void TunelarkTrackStartOrder::start_called_off() {
  std::lock_guard lock(mutex_);
  // The clock's epoch lies in the past, so decided_locked() turns false; a base stream already
  // coming still holds its pictures.
  decided_until_ = {};
  changed_.notify_all();
}

// Clearing the decision and marking the stream as coming share one lock, so no picture slips
// through between them.
std::optional<std::chrono::steady_clock::time_point> TunelarkTrackStartOrder::start_begins(const std::string &way) {
  std::lock_guard lock(mutex_);
  std::optional<std::chrono::steady_clock::time_point> decided;
  if (decided_locked())
    decided = decided_at_;
  decided_until_ = {};
  coming_locked(way);
  return decided;
}

void TunelarkTrackStartOrder::base_stream_coming(const std::string &way) {
  std::lock_guard lock(mutex_);
  coming_locked(way);
}

void TunelarkTrackStartOrder::coming_locked(const std::string &way) {
  waiting_ = true;
  base_open_ = true;
  way_ = way;
  changed_.notify_all();
}

void TunelarkTrackStartOrder::base_stream_way(const std::string &way) {
  std::lock_guard lock(mutex_);
  // A way told after the stream closed is dropped, or it would linger in way_ with no stream open.
  if (!base_open_)
    return;
  way_ = way;
  changed_.notify_all();
}

void TunelarkTrackStartOrder::base_stream_answered() {
  std::lock_guard lock(mutex_);
  if (!waiting_)
    return;
  // base_open_ stays set: new pictures may go, but after_base_stream still waits for the
  // connection to close.
  waiting_ = false;
  changed_.notify_all();
}

void TunelarkTrackStartOrder::base_stream_closed() {
  std::lock_guard lock(mutex_);
  waiting_ = false;
  base_open_ = false;
  way_.clear();
  changed_.notify_all();
}

TunelarkTrackStartOrder::Picture::~Picture() {
  std::lock_guard lock(order_.mutex_);
  // Several pictures may list the same way; one entry goes for each, so the count stays right.
  order_.pictures_.erase(std::find(order_.pictures_.begin(), order_.pictures_.end(), way_));
  order_.changed_.notify_all();
}

template <class Done>
bool TunelarkTrackStartOrder::wait(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point until,
                                   const std::atomic<bool> *cancel, Done done) {
  constexpr std::chrono::milliseconds kCancelCheck{50};
  // The condition is tested before the deadline and the cancel flag, so it wins when they
  // coincide. With 120 ms left the sleeps are at most 50, 50 and 20 ms; waking this often also
  // notices a decision that ran out, which signals nothing.
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until || (cancel != nullptr && cancel->load()))
      return false;
    changed_.wait_until(lock, std::min(until, now + kCancelCheck));
  }
  return true;
}

TunelarkTrackStartOrder::Picture TunelarkTrackStartOrder::picture_turn(const std::string &way,
                                                                       const std::atomic<bool> *cancel) {
  std::unique_lock lock(mutex_);
  // The result is ignored on purpose: after a time-out or a cancel the picture is still counted
  // and returned, so the caller must look at its cancel flag itself.
  wait(lock, std::chrono::steady_clock::now() + kLongestWait, cancel, [&] { return open_locked(way); });
  pictures_.push_back(way);
  return Picture(*this, way, base_on_locked(way));
}

thread_local bool TunelarkTrackStartOrder::starts_tracks_ = false;

void TunelarkTrackStartOrder::this_thread_starts_tracks() {
  starts_tracks_ = true;
}

bool TunelarkTrackStartOrder::way_open(const std::string &way) {
  std::lock_guard lock(mutex_);
  // The starting thread skips only the check for a decided start; an unanswered base stream of
  // this way, or of one not known yet, still holds it.
  return starts_tracks_ ? !waiting_ || (!way_.empty() && way_ != way) : open_locked(way);
}

bool TunelarkTrackStartOrder::base_stream_on(const std::string &way) {
  std::lock_guard lock(mutex_);
  return base_on_locked(way);
}

bool TunelarkTrackStartOrder::wait_for_pictures(const std::string &way, std::chrono::milliseconds bound,
                                                const std::atomic<bool> *cancel) {
  std::unique_lock lock(mutex_);
  return wait(lock, std::chrono::steady_clock::now() + bound, cancel,
              [&] { return std::find(pictures_.begin(), pictures_.end(), way) == pictures_.end(); });
}

bool TunelarkTrackStartOrder::after_base_stream(const std::string &way, const std::atomic<bool> *cancel) {
  std::unique_lock lock(mutex_);
  return wait(lock, std::chrono::steady_clock::now() + kLongestBaseStream, cancel,
              [&] { return !base_on_locked(way); });
}

void TunelarkTrackStartOrder::ask_after_release(const std::function<bool()> &ask, const std::atomic<bool> *cancel) {
  constexpr std::chrono::milliseconds kCancelCheck{50};
  for (int n = 0; n < kAsksAfterRelease; ++n) {
    // The first ask goes at once, the second after 300 ms, the third after a further 600 ms.
    const auto until = std::chrono::steady_clock::now() + n * kPauseAfterRelease;
    for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
      if (cancel != nullptr && cancel->load())
        return;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kCancelCheck));
    }
    // Needed besides the check in the loop, which is not entered for the first ask and may miss a
    // cancel during the last sleep.
    if (cancel != nullptr && cancel->load())
      return;
    if (!ask())
      return;
  }
}

void TunelarkTrackStartOrder::add_way_freer(const void *owner, WayFreer freer) {
  std::lock_guard lock(freers_mutex_);
  freers_.emplace_back(owner, std::move(freer));
}

// Blocks while free_way runs, so the owner may be destroyed afterwards. A freer must not call
// this, add_way_freer or free_way, as the mutex is not recursive.
void TunelarkTrackStartOrder::remove_way_freer(const void *owner) {
  std::lock_guard lock(freers_mutex_);
  std::erase_if(freers_, [owner](const auto &entry) { return entry.first == owner; });
}

bool TunelarkTrackStartOrder::free_way(const std::string &way) {
  std::lock_guard lock(freers_mutex_);
  bool freed = false;
  for (const auto &[owner, freer] : freers_)
    freed = freer(way) || freed;
  return freed;
}
