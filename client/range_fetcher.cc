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

// The contexts a fetcher uses: the session's own, and the copies the pool allows the start.
std::vector<TunelarkSoap *> usable_contexts(const std::vector<TunelarkSoap *> &contexts, const std::string &endpoint) {
  g_assert(!contexts.empty());
  const size_t copies = contexts.size() > 1 ? contexts[1]->extra_allowed(endpoint, contexts.size() - 1) : 0;
  return {contexts.begin(), contexts.begin() + long(1 + copies)};
}

}  // namespace

TunelarkRangeFetcher::TunelarkRangeFetcher(TunelarkPlaybackSession *session,
                                           const std::vector<TunelarkSoap *> &contexts)
    : session_(session),
      endpoint_(tunelark::soap::default_endpoint(tunelark::soap::playback::unit)),
      contexts_(usable_contexts(contexts, endpoint_)),
      next_position_(session->position),
      usable_(contexts_.size()),
      retired_(contexts_.size(), false),
      given_up_(contexts_.size(), false),
      carrying_(contexts_.size()) {}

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
  // No range is wanted any more: a copy waiting in a server's backlog holds up no track change.
  give_up_copies_locked();
  waiting_.notify_all();
  answered_.notify_all();
  ended_.wait(lock, [this] { return running_ == 0; });
  for (const std::shared_ptr<Request> &request : ahead_)
    tunelark_playback_session_free_audio(session_, request->chunk);
  // The next track's copies start afresh.
  for (size_t index = 1; index < contexts_.size(); ++index)
    contexts_[index]->take_up();
}

size_t TunelarkRangeFetcher::running_workers() {
  std::lock_guard lock(mutex_);
  return running_;
}

bool TunelarkRangeFetcher::answer_begun_locked(const Request &request) const {
  return std::any_of(request.runners.begin(), request.runners.end(),
                     [this](const auto &runner) { return contexts_[runner.first]->answer_begun(); });
}

std::shared_ptr<TunelarkRangeFetcher::Request> TunelarkRangeFetcher::request_for_session_locked(
    Clock::time_point &retry) const {
  const Clock::time_point now = Clock::now();
  for (const std::shared_ptr<Request> &request : ahead_) {
    if (request->answered)
      continue;
    if (request->runners.empty()) {
      // The copies may hold every connection the way gives: a range asked again waits for them.
      if (request->own_context_only && copy_calls_ > 0 && refuses_extra(0))
        return nullptr;
      return request;
    }
    // Carried by copies (the session's context is free): asked beside them once they are behind
    // (kTunelarkBehindAnswerTimes of the session's round trips without a byte of their answer;
    // asked sooner, the session's calls would repeat the copies': 15 % later first audio at a
    // 20 ms round trip), unless an answer began or it failed twice already. One that failed
    // once already goes out again only in place of the copies' calls, given up first (work), so
    // that no range is asked a third time: not while the server serves one of them.
    if (request->failures >= 2 || answer_begun_locked(*request) || session_round_trip_ == Clock::duration::zero())
      continue;
    if (request->failures > 0 && std::any_of(request->runners.begin(), request->runners.end(),
                                             [this](const auto &runner) { return contexts_[runner.first]->served(); }))
      continue;
    Clock::time_point behind = Clock::time_point::min();
    for (const auto &[index, began] : request->runners)
      behind = std::max(behind, began + kTunelarkBehindAnswerTimes * session_round_trip_);
    if (behind <= now)
      return request;
    retry = std::min(retry, behind);
    // A copy still opening its connection may wait in a server's queue: until it is behind, the
    // session's context waits for its range rather than ask one further ahead, which a short
    // track does not have (and a server may be slow to answer). One whose request went out may
    // be answering already, its bytes not yet read on a busy machine: the session's context asks
    // on ahead meanwhile.
    if (std::any_of(request->runners.begin(), request->runners.end(),
                    [this](const auto &runner) { return contexts_[runner.first]->connecting(); }))
      return nullptr;
  }
  return nullptr;
}

std::shared_ptr<TunelarkRangeFetcher::Request> TunelarkRangeFetcher::request_for_locked(
    size_t index, Clock::time_point &retry) const {
  if (index == 0)
    return request_for_session_locked(retry);
  bool first = true;
  for (const std::shared_ptr<Request> &request : ahead_) {
    if (request->answered || !request->runners.empty())
      continue;
    // The first waiting range is the session's while its context is free.
    const bool the_sessions = first && !session_busy_;
    first = false;
    if (!request->own_context_only && !the_sessions)
      return request;
  }
  return nullptr;
}

bool TunelarkRangeFetcher::refuses_extra(size_t index) const {
  return contexts_[index]->refuses_extra(endpoint_);
}

void TunelarkRangeFetcher::work(size_t index) {
  TunelarkSoap *const soap = contexts_[index];
  std::unique_lock lock(mutex_);
  for (;;) {
    if (index > 0 && !retired_[index] && refuses_extra(index))
      retire_locked(index);
    if (stopping_ || failed_ || retired_[index])
      break;
    Clock::time_point retry = Clock::time_point::max();
    const std::shared_ptr<Request> request = request_for_locked(index, retry);
    if (request == nullptr) {
      if (at_end_)
        break;  // the ranges past the end were answered
      if (retry == Clock::time_point::max()) {
        // Nothing left for the session's context to ask: the track waits for its base stream,
        // or for the chunk source, never for a copy.
        if (index == 0)
          give_up_copies_locked();
        waiting_.wait(lock);
      } else {
        waiting_.wait_until(lock, retry);
      }
      continue;
    }
    // A range that failed once and that copies still carry: their calls are given up (they
    // count as no ask), and the session's is its second. One the server began to serve
    // meanwhile is left to it.
    if (index == 0 && request->failures > 0 && !request->runners.empty() && !give_up_runners_locked(*request))
      continue;
    const Clock::time_point began = Clock::now();
    request->runners.emplace_back(index, began);
    carrying_[index] = request;
    if (index > 0) {
      ++copy_calls_;
      // Under mutex_, as the give-up is: a copy given up before is free again for this range.
      given_up_[index] = false;
      soap->take_up();
    } else {
      session_busy_ = true;
    }
    lock.unlock();
    TunelarkAudioChunk *chunk =
        tunelark_playback_session_get_audio_at(session_, soap, request->position, request->count);
    lock.lock();
    std::erase_if(request->runners, [index](const auto &runner) { return runner.first == index; });
    carrying_[index] = nullptr;
    if (index > 0) {
      --copy_calls_;
    } else {
      session_busy_ = false;
      session_round_trip_ = std::max<Clock::duration>(Clock::now() - began, std::chrono::microseconds(1));
    }
    // A copy whose call failed, or was given up (its connection never answered), takes no more
    // ranges of the track: asked again, it would only fill a server's backlog or fail again.
    if (chunk == nullptr && index > 0)
      retire_locked(index);
    // A copy the way turned away asked nothing, and one the client gave up was no ask the way
    // answered or failed: its range is not counted as asked, and stays the session's to ask.
    const bool asked = chunk != nullptr || index == 0 || !(soap->given_up() || refuses_extra(index));
    if (request->left) {
      --stale_calls_;
      tunelark_playback_session_free_audio(session_, chunk);
      // The room it held is free: the next position goes out now, not once the chunk source
      // takes the front (past a short range, the front may be the session's slower call, and the
      // track's end would wait for it and then a whole round of new connections).
      if (!ahead_.empty())
        ask_ahead_locked(ahead_.front()->count);
    } else if (request->answered) {
      // Another context's answer came first.
      tunelark_playback_session_free_audio(session_, chunk);
    } else if (chunk != nullptr) {
      request->chunk = chunk;
      request->answered = true;
      if (chunk->__size < request->count)
        drop_after_locked(*request);
    } else {
      request->failures += asked ? 1 : 0;
      request->own_context_only = true;
      // Failed for good once asked twice and no other call for it is left.
      request->answered = request->runners.empty() && request->failures >= 2;
    }
    answered_.notify_all();
    waiting_.notify_all();
  }
  // The track's end, a failure or the stop: nothing of the copies is wanted any more.
  if (index == 0)
    give_up_copies_locked();
  --running_;
  ended_.notify_all();
}

void TunelarkRangeFetcher::give_up_copies_locked() {
  for (size_t index = 1; index < contexts_.size(); ++index) {
    const std::shared_ptr<Request> &request = carrying_[index];
    if (request != nullptr && !given_up_[index] && (request->answered || request->left || stopping_))
      given_up_[index] = contexts_[index]->give_up();
  }
  // And what was opened for them ahead and never answered.
  if (contexts_.size() > 1)
    contexts_[1]->give_way(endpoint_);
}

bool TunelarkRangeFetcher::give_up_runners_locked(const Request &request) {
  bool all = true;
  for (const auto &[index, began] : request.runners) {
    if (!given_up_[index])
      given_up_[index] = contexts_[index]->give_up();
    all = all && given_up_[index];
  }
  return all;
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
  // The stream's next range is always asked for, whatever calls for earlier requests still run.
  while (!failed_ && !at_end_ && next_position_ >= 0 && (ahead_.empty() || ahead_.size() + stale_calls_ < usable_)) {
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

void TunelarkRangeFetcher::leave_locked(Request &request) {
  request.left = true;
  stale_calls_ += request.runners.size();
}

void TunelarkRangeFetcher::drop_from_locked(std::deque<std::shared_ptr<Request>>::iterator first, int position) {
  for (auto request = first; request != ahead_.end(); ++request) {
    leave_locked(**request);
    tunelark_playback_session_free_audio(session_, std::exchange((*request)->chunk, nullptr));
  }
  ahead_.erase(first, ahead_.end());
  next_position_ = position;
}

void TunelarkRangeFetcher::drop_ahead_locked(int position) {
  drop_from_locked(ahead_.begin(), position);
}

void TunelarkRangeFetcher::drop_after_locked(const Request &shorter) {
  const auto after = std::find_if(ahead_.begin(), ahead_.end(),
                                  [&](const auto &request) { return request->position > shorter.position; });
  // After an empty range (the end) nothing is asked.
  drop_from_locked(after, shorter.chunk->__size > 0 ? shorter.position + shorter.chunk->__size : -1);
  ask_ahead_locked(shorter.count);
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
  answered_.wait(lock, [&] { return stopping_ || ahead_.front()->answered; });
  if (stopping_)
    return nullptr;
  const std::shared_ptr<Request> request = ahead_.front();
  ahead_.pop_front();
  leave_locked(*request);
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
  // A short range ends the track or is not followed by the positions asked for (unless its
  // worker already asked on from its end).
  if (chunk->__size < count && (ahead_.empty() || ahead_.front()->position != end))
    drop_ahead_locked(end);
  session_->position = end;
  return chunk;
}
