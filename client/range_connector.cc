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

// Whether a wait that began `since` (none: nothing waits) has lasted `patience` by `now`.
bool waited(const std::optional<Clock::time_point> &since, Clock::duration patience, Clock::time_point now) {
  return since && now - *since >= patience;
}

}  // namespace

TunelarkRangeConnector::TunelarkRangeConnector(TunelarkSoap *session, std::vector<TunelarkSoap *> copies)
    : session_(session), copies_(std::move(copies)) {
  if (!copies_.empty()) {
    session_->when_opening([this] { session_opening(); });
    session_->when_made([this] { session_made(); });
  }
}

TunelarkRangeConnector::~TunelarkRangeConnector() {
  if (!copies_.empty()) {
    session_->when_opening(nullptr);
    session_->when_made(nullptr);
  }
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

bool TunelarkRangeConnector::copies_ahead() const {
  return begun_ || running_ ||
         std::any_of(copies_.begin(), copies_.end(), [](const TunelarkSoap *copy) { return copy->calls_under_way() > 0; });
}

std::optional<Clock::time_point> TunelarkRangeConnector::session_waits_since(const Opening &opening) const {
  // Answered: the server serves this connection, and a later call on it waits for nobody else.
  if (session_->answers() != opening.answers)
    return std::nullopt;
  // Counted from the new connection: the call may have waited for its bound on one that died.
  if (const std::optional<Clock::time_point> since = session_->waiting_since())
    return std::max(*since, opening.at);
  return std::nullopt;
}

bool TunelarkRangeConnector::held_back(const Opening &opening) const {
  const Clock::duration wait = patience();
  const Clock::time_point now = Clock::now();
  // The session's call waits behind ours; or the server passed a copy's call over.
  return waited(session_waits_since(opening), wait, now) ||
         std::any_of(copies_.begin(), copies_.end(),
                     [&](const TunelarkSoap *copy) { return waited(copy->waiting_since(), wait, now); });
}

void TunelarkRangeConnector::give_way_to_session() {
  for (TunelarkSoap *copy : copies_)
    copy->give_up_under_way();
  copies_.front()->give_way(ranges_endpoint());
}

void TunelarkRangeConnector::session_opening() {
  const Opening opening{Clock::now(), session_->answers()};
  const bool ahead = copies_ahead();
  const bool gave_way = ahead && held_back(opening);
  if (gave_way)
    give_way_to_session();
  std::lock_guard lock(watch_mutex_);
  // The session's earlier connection is done with: its look goes too. This one's is asked for
  // once its connect has won (session_made): until then its call waits for no server. Once the
  // copies gave way nothing of theirs is left ahead of it to watch.
  opened_ = opening;
  watching_ = ahead && !gave_way;
  look_at_.reset();
}

void TunelarkRangeConnector::session_made() {
  std::lock_guard lock(watch_mutex_);
  if (ending_ || !watching_)
    return;
  look_at_ = Clock::now() + patience();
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
    const Opening opening = opened_;
    lock.unlock();
    // The call's request went since the last look (its opening over): looked at again once it
    // has waited as long.
    std::optional<Clock::time_point> again;
    if (held_back(opening)) {
      give_way_to_session();
    } else if (const std::optional<Clock::time_point> since = session_waits_since(opening)) {
      again = *since + patience();
    }
    lock.lock();
    if (again && !look_at_ && opened_.at == opening.at && *again > Clock::now())
      look_at_ = again;
  }
}

void TunelarkRangeConnector::arm() {
  if (copies_.empty() || running_)
    return;
  // Until this start's first call has its connection, no connection of the copies is ahead of it.
  begun_ = false;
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
  begun_ = true;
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
