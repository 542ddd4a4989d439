#include "client/range_fetcher.h"

#include <glib.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/records.h"

TunelarkRangeHost::View TunelarkRangeHost::view() const {
  std::lock_guard lock(mutex_);
  return {generation_, copies_refused_};
}

void TunelarkRangeHost::note_copies_refused(unsigned generation) {
  std::lock_guard lock(mutex_);
  if (generation == generation_)
    copies_refused_ = true;
}

void TunelarkRangeHost::forget() {
  std::lock_guard lock(mutex_);
  ++generation_;
  copies_refused_ = false;
}

namespace {

// The contexts a fetcher uses: the session's own only, when the host refuses copies.
std::vector<TunelarkSoap *> usable_contexts(const std::vector<TunelarkSoap *> &contexts,
                                            const TunelarkRangeHost::View &host) {
  g_assert(!contexts.empty());
  return host.copies_refused ? std::vector<TunelarkSoap *>{contexts.front()} : contexts;
}

}  // namespace

TunelarkRangeFetcher::TunelarkRangeFetcher(TunelarkPlaybackSession *session,
                                           const std::vector<TunelarkSoap *> &contexts, TunelarkRangeHost *host)
    : session_(session),
      host_(host),
      host_view_(host != nullptr ? host->view() : TunelarkRangeHost::View{0, false}),
      contexts_(usable_contexts(contexts, host_view_)),
      next_position_(session->position),
      usable_(contexts_.size()),
      retired_(contexts_.size(), false),
      copies_given_up_(contexts_.size() == 1) {}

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
  if (found == ahead_.end() || ((*found)->after_copies && copy_calls_ > 0))
    return nullptr;
  return *found;
}

bool TunelarkRangeFetcher::worker_done_locked(size_t index) const {
  return stopping_ || failed_ || retired_[index] || (at_end_ && waiting_for_locked(index) == nullptr);
}

void TunelarkRangeFetcher::work(size_t index) {
  TunelarkSoap *const soap = contexts_[index];
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Request> request;
    waiting_.wait(lock, [&] { return worker_done_locked(index) || (request = waiting_for_locked(index)) != nullptr; });
    if (worker_done_locked(index))
      break;
    request->state = Request::running;
    request->beside_copies = copy_calls_ > 0 || !copies_given_up_;
    if (index > 0)
      ++copy_calls_;
    lock.unlock();
    TunelarkRangeFailure failure = TunelarkRangeFailure::none;
    TunelarkAudioChunk *chunk =
        tunelark_playback_session_get_audio_at(session_, soap, request->position, request->count, &failure);
    lock.lock();
    if (index > 0 && --copy_calls_ == 0)
      waiting_.notify_all();
    // The session's own context asks again after a copy's failure, and once more after its own
    // failure without an answer while copies were in use: they may have held every connection
    // the server or a proxy would give. After a failure without an answer it waits until no
    // copy's call is under way, so that their connections are free again.
    const bool unanswered = chunk == nullptr && failure == TunelarkRangeFailure::unanswered;
    const bool copies_in_use = request->beside_copies || copy_calls_ > 0;
    const bool own_failure_again = index == 0 && unanswered && copies_in_use && !request->own_context_only;
    const bool ask_again = chunk == nullptr && (index > 0 || own_failure_again);
    // Learned whatever became of the request: a range dropped meanwhile tells as much of the host.
    if (unanswered)
      give_up_copies_locked();
    if (request->dropped) {
      --dropped_running_;
      tunelark_playback_session_free_audio(session_, chunk);
    } else if (ask_again) {
      request->state = Request::waiting;
      request->own_context_only = true;
      request->after_copies = unanswered;
      retire_locked(index);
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

void TunelarkRangeFetcher::give_up_copies_locked() {
  if (copies_given_up_)
    return;
  copies_given_up_ = true;
  // A copy with a call under way ends after it; its answer is still taken.
  for (size_t index = 1; index < contexts_.size(); ++index)
    retire_locked(index);
  if (host_ != nullptr)
    host_->note_copies_refused(host_view_.generation);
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
