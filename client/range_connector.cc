#include "client/range_connector.h"

#include <algorithm>
#include <string>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the copies connect: the playback service.
std::string ranges_endpoint() {
  return tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
}

// The least a call waits before it counts as behind: on a fast way a busy machine delays some
// answers by more than a few answer times, and a wrong guess gives the copies up.
constexpr std::chrono::milliseconds kHeldBackFloor{250};

// Whether a call that began `since` (none: no call waits) has waited `patience` by `now`,
// counted from `from` when it began before.
bool waited(const std::optional<Clock::time_point> &since, Clock::time_point from, Clock::duration patience,
            Clock::time_point now) {
  return since && now - std::max(*since, from) >= patience;
}

}  // namespace

TunelarkRangeConnector::TunelarkRangeConnector(TunelarkSoap *session, std::vector<TunelarkSoap *> copies)
    : session_(session), copies_(std::move(copies)) {
  if (!copies_.empty())
    session_->when_opening([this] { session_opening(); });
}

TunelarkRangeConnector::~TunelarkRangeConnector() {
  if (!copies_.empty())
    session_->when_opening(nullptr);
  {
    std::lock_guard lock(watch_mutex_);
    ending_ = true;
  }
  watch_wake_.notify_all();
  if (watch_.joinable())
    watch_.join();
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();
}

Clock::duration TunelarkRangeConnector::patience() const {
  return std::max<Clock::duration>(kTunelarkBehindAnswerTimes * session_->answer_time(), kHeldBackFloor);
}

bool TunelarkRangeConnector::held_back(Clock::time_point opened) const {
  const Clock::duration wait = patience();
  const Clock::time_point now = Clock::now();
  // The session's call waits behind ours, counted from its new connection (it may have waited
  // for its bound on a connection that died before); or the server passed a copy's call over.
  return waited(session_->waiting_since(), opened, wait, now) ||
         std::any_of(copies_.begin(), copies_.end(), [&](const TunelarkSoap *copy) {
           return waited(copy->waiting_since(), Clock::time_point::min(), wait, now);
         });
}

void TunelarkRangeConnector::give_way_to_session() {
  for (TunelarkSoap *copy : copies_)
    copy->give_up_under_way();
  copies_.front()->give_way(ranges_endpoint());
}

void TunelarkRangeConnector::session_opening() {
  const Clock::time_point now = Clock::now();
  if (held_back(now)) {
    give_way_to_session();
    return;
  }
  std::lock_guard lock(watch_mutex_);
  if (ending_)
    return;
  opened_ = now;
  look_at_ = now + patience();
  if (!watch_.joinable())
    watch_ = std::thread([this] { watch(); });
  watch_wake_.notify_all();
}

void TunelarkRangeConnector::watch() {
  std::unique_lock lock(watch_mutex_);
  while (!ending_) {
    if (!look_at_) {
      watch_wake_.wait(lock);
      continue;
    }
    if (watch_wake_.wait_until(lock, *look_at_) != std::cv_status::timeout || Clock::now() < *look_at_)
      continue;  // woken: a later look, or the end
    look_at_.reset();
    const Clock::time_point opened = opened_;
    lock.unlock();
    if (held_back(opened))
      give_way_to_session();
    lock.lock();
  }
}

void TunelarkRangeConnector::arm() {
  if (copies_.empty() || running_)
    return;
  const size_t allowed = copies_.front()->extra_allowed(ranges_endpoint(), copies_.size());
  if (allowed > 0)
    session_->when_connected([this, allowed, start = disarms_.load()] { begin(allowed, start); });
}

void TunelarkRangeConnector::disarm() {
  ++disarms_;
  session_->when_connected(nullptr);
}

void TunelarkRangeConnector::release() {
  if (copies_.empty())
    return;
  // A given-up copy's connect ends at once, and one that gets its connection closes it.
  for (TunelarkSoap *copy : copies_)
    copy->give_up();
  {
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
      thread_.join();
  }
  for (TunelarkSoap *copy : copies_)
    copy->take_up();
  copies_.front()->drop_extra(ranges_endpoint());
}

void TunelarkRangeConnector::begin(size_t count, unsigned start) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();  // it has ended: arm() saw it so
  running_ = true;
  thread_ = std::thread([this, count, start] {
    const std::string endpoint = ranges_endpoint();
    const auto in_time = [this, start] { return disarms_ == start; };
    std::vector<std::thread> connects;
    for (size_t index = 0; index < count; ++index)
      connects.emplace_back([&, copy = copies_[index]] { copy->connect_ahead(endpoint, count, in_time); });
    for (std::thread &connect : connects)
      connect.join();
    running_ = false;
  });
}
