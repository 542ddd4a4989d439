#include "client/range_fetcher.h"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/records.h"

TunelarkRangeFetcher::TunelarkRangeFetcher(TunelarkPlaybackSession *session,
                                           const std::vector<TunelarkSoap *> &contexts, const char *endpoint)
    : session_(session), width_(contexts.size()), endpoint_(endpoint), next_position_(session->position) {
  g_assert(!contexts.empty());
  for (size_t i = 0; i < contexts.size(); ++i)
    workers_.emplace_back([this, soap = contexts[i], i] { work(soap, i > 0); });
}

void TunelarkRangeFetcher::start(int count) {
  g_return_if_fail(count > 0);
  std::lock_guard lock(mutex_);
  next_position_ = session_->position;
  ask_ahead_locked(count);
}

TunelarkRangeFetcher::~TunelarkRangeFetcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
  answered_.notify_all();
  for (std::thread &worker : workers_)
    worker.join();
  for (const std::shared_ptr<Request> &request : ahead_)
    tunelark_playback_session_free_audio(session_, request->chunk);
}

void TunelarkRangeFetcher::work(TunelarkSoap *soap, bool connect_ahead) {
  if (connect_ahead)
    soap->connect_ahead(endpoint_.c_str());
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Request> request;
    waiting_.wait(lock, [&] {
      if (stopping_)
        return true;
      auto found = std::find_if(ahead_.begin(), ahead_.end(),
                                [](const std::shared_ptr<Request> &r) { return r->state == Request::waiting; });
      if (found != ahead_.end())
        request = *found;
      return request != nullptr;
    });
    if (stopping_)
      return;
    request->state = Request::running;
    lock.unlock();
    TunelarkAudioChunk *chunk =
        tunelark_playback_session_get_audio_at(session_, soap, request->position, request->count);
    lock.lock();
    if (request->dropped) {
      --dropped_running_;
      tunelark_playback_session_free_audio(session_, chunk);
    } else {
      request->chunk = chunk;
      request->state = Request::done;
    }
    answered_.notify_all();
  }
}

void TunelarkRangeFetcher::ask_ahead_locked(int count) {
  bool queued = false;
  while (!failed_ && next_position_ >= 0 && ahead_.size() + dropped_running_ < width_) {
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
  if (ahead_.empty())
    return nullptr;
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
    return nullptr;
  }
  const int end = request->position + chunk->__size;
  // A short range ends the track or is not followed by the positions asked for.
  if (chunk->__size < count)
    drop_ahead_locked(end);
  session_->position = end;
  return chunk;
}
