#include "client/range_fetcher.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/records.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

namespace {

// The contexts a fetcher uses: the session's own, and the copies whose way takes extra
// connections.
std::vector<TunelarkSoap *> usable_contexts(const std::vector<TunelarkSoap *> &contexts, const std::string &endpoint) {
  g_assert(!contexts.empty());
  std::vector<TunelarkSoap *> usable = {contexts.front()};
  std::copy_if(contexts.begin() + 1, contexts.end(), std::back_inserter(usable),
               [&](TunelarkSoap *copy) { return !copy->refuses_extra(endpoint); });
  return usable;
}

}  // namespace

TunelarkRangeFetcher::TunelarkRangeFetcher(TunelarkPlaybackSession *session,
                                           const std::vector<TunelarkSoap *> &contexts)
    : session_(session),
      endpoint_(tunelark::soap::default_endpoint(tunelark::soap::playback::unit)),
      contexts_(usable_contexts(contexts, endpoint_)),
      next_position_(session->position),
      usable_(contexts_.size()),
      retired_(contexts_.size(), false) {}

void TunelarkRangeFetcher::start(int count) {
  g_return_if_fail(count > 0);
  std::lock_guard lock(mutex_);
  g_return_if_fail(running_ == 0 && !stopping_);
  next_position_ = session_->position;
  ask_ahead_locked(count);
  for (size_t index = 0; index < contexts_.size(); ++index) {
    ++running_;
    std::thread([this, index] { work(index); }).detach();
  }
}

TunelarkRangeFetcher::~TunelarkRangeFetcher() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  waiting_.notify_all();
  answered_.notify_all();
  ended_.wait(lock, [this] { return running_ == 0; });
  for (const std::shared_ptr<Request> &request : ahead_)
    tunelark_playback_session_free_audio(session_, request->chunk);
}

size_t TunelarkRangeFetcher::running_workers() {
  std::lock_guard lock(mutex_);
  return running_;
}

std::shared_ptr<TunelarkRangeFetcher::Request> TunelarkRangeFetcher::waiting_for_locked(size_t index) const {
  auto found = std::find_if(ahead_.begin(), ahead_.end(), [index](const std::shared_ptr<Request> &r) {
    return r->state == Request::waiting && (index == 0 || !r->own_context_only);
  });
  if (found == ahead_.end())
    return nullptr;
  // The copies may hold every connection the way gives: a range asked again waits for them.
  if ((*found)->own_context_only && copy_calls_ > 0 && refuses_extra(0))
    return nullptr;
  return *found;
}

bool TunelarkRangeFetcher::worker_done_locked(size_t index) const {
  return stopping_ || failed_ || retired_[index] || (at_end_ && waiting_for_locked(index) == nullptr);
}

bool TunelarkRangeFetcher::refuses_extra(size_t index) const {
  return contexts_[index]->refuses_extra(endpoint_);
}

void TunelarkRangeFetcher::work(size_t index) {
  TunelarkSoap *const soap = contexts_[index];
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Request> request;
    waiting_.wait(lock, [&] { return worker_done_locked(index) || (request = waiting_for_locked(index)) != nullptr; });
    if (index > 0 && refuses_extra(index))
      retire_locked(index);
    if (worker_done_locked(index))
      break;
    request->state = Request::running;
    if (index > 0)
      ++copy_calls_;
    lock.unlock();
    TunelarkAudioChunk *chunk =
        tunelark_playback_session_get_audio_at(session_, soap, request->position, request->count);
    lock.lock();
    if (index > 0 && --copy_calls_ == 0)
      waiting_.notify_all();
    if (chunk == nullptr && index > 0)
      retire_locked(index);
    // A copy the way turned away asked nothing: its range is not counted as asked.
    const bool asked = chunk != nullptr || index == 0 || !refuses_extra(index);
    if (request->dropped) {
      --dropped_running_;
      tunelark_playback_session_free_audio(session_, chunk);
    } else if (chunk == nullptr && (!asked || request->failures == 0)) {
      request->state = Request::waiting;
      request->own_context_only = true;
      request->failures += asked ? 1 : 0;
      waiting_.notify_all();
    } else {
      request->chunk = chunk;
      request->state = Request::done;
    }
    answered_.notify_all();
  }
  --running_;
  ended_.notify_all();
}

void TunelarkRangeFetcher::retire_locked(size_t index) {
  if (index == 0 || retired_[index])
    return;
  retired_[index] = true;
  --usable_;
  waiting_.notify_all();
}

void TunelarkRangeFetcher::ask_ahead_locked(int count) {
  bool queued = false;
  while (!failed_ && !at_end_ && next_position_ >= 0 && ahead_.size() + dropped_running_ < usable_) {
    auto request = std::make_shared<Request>();
    request->position = next_position_;
    request->count = count;
    ahead_.push_back(std::move(request));
    // No position lies past the largest int; the session refuses a range that would reach it.
    next_position_ = count > G_MAXINT - next_position_ ? -1 : next_position_ + count;
    queued = true;
  }
  if (queued)
    waiting_.notify_all();
}

void TunelarkRangeFetcher::drop_ahead_locked(int position) {
  for (const std::shared_ptr<Request> &request : ahead_) {
    if (request->state == Request::running) {
      request->dropped = true;
      ++dropped_running_;
    } else {
      tunelark_playback_session_free_audio(session_, std::exchange(request->chunk, nullptr));
    }
  }
  ahead_.clear();
  next_position_ = position;
}

TunelarkAudioChunk *TunelarkRangeFetcher::next(int count) {
  std::unique_lock lock(mutex_);
  if (failed_ || count <= 0)
    return nullptr;
  // Asked for another size than the ranges ahead: ask again from the stream's position.
  if (!ahead_.empty() && ahead_.front()->count != count)
    drop_ahead_locked(ahead_.front()->position);
  ask_ahead_locked(count);
  if (ahead_.empty()) {
    // Past the end nothing is asked for: the service would answer an empty range again.
    return at_end_ ? g_new0(TunelarkAudioChunk, 1) : nullptr;
  }
  answered_.wait(lock, [&] { return stopping_ || ahead_.front()->state == Request::done; });
  if (stopping_)
    return nullptr;
  const std::shared_ptr<Request> request = ahead_.front();
  ahead_.pop_front();
  TunelarkAudioChunk *chunk = std::exchange(request->chunk, nullptr);
  if (chunk == nullptr) {
    // No range after a failed one: the stream ends here.
    failed_ = true;
    drop_ahead_locked(request->position);
    waiting_.notify_all();  // the workers end
    return nullptr;
  }
  if (chunk->__size == 0) {
    at_end_ = true;
    waiting_.notify_all();  // the workers end once the ranges past the end are answered
  }
  const int end = request->position + chunk->__size;
  // A short range ends the track or is not followed by the positions asked for.
  if (chunk->__size < count)
    drop_ahead_locked(end);
  session_->position = end;
  return chunk;
}
