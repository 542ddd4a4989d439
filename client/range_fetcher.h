// Fetches a track's audio ranges ahead of the chunk source: several getEA calls at once, each on
// a playback context of its own, handed out in position order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/session.h"

class TunelarkSoap;

// Up to one call in flight per context. A range is asked for at the position that follows the
// ranges before it when they are whole; a range shorter than asked for (the end of the track)
// makes the later answers useless, so they are dropped and asking goes on from the true position.
// After a range that failed for good nothing more is handed out. Requests are the ones the
// sequential fetch would make, except that up to one per context beyond the end of the track may
// be made too, and a range the session's context asks beside a copy (below).
//
// The track's own path is the session's context: it takes the ranges in order, and the copies
// only fetch ahead, so that the stream never waits on a copy. When the session's context is free
// the front-most range that none answers is its own to ask: a waiting one (while the session's
// context is free the copies leave it the first waiting range), or one a copy carries whose
// answer has not begun although the copy has had four times the session's last round trip (a
// server that serves one connection at a time leaves the copies' calls in its backlog); until
// then, while that copy is still opening its connection, the session's context waits for that
// range rather than ask further ahead, where a short track has nothing. Whichever answer comes
// first is handed out; the other is dropped. A range a copy has begun to answer is left to it.
// A range answered short (the end of the track) drops the requests after it at once, and asking
// goes on from its end; a call for a dropped request still holds its room ahead until it ends,
// and the next position goes out as it does (not once the front range is handed out: the front
// may be the session's slower call, and the track's end would wait for it). When the session's
// context has nothing left to ask (the track waits for its base stream or its chunk source), and
// when its worker ends (the track's end, a failure, the stop), a copy's call for a range answered
// otherwise or no longer wanted that still waits for the first answer of its connection is given
// up (TunelarkSoap::give_up: its connection closed at once, so that it holds no server slot ahead
// of the base stream's and the session's next connection; the copy takes no more ranges of the
// track), and so are the copies' connects ahead and the connections opened ahead that no call
// took (TunelarkSoap::give_way).
//
// Connections: a context opens its connection (or takes a kept one) when it is given a range,
// never ahead and idle. A range is a read: one that fails, on any context and however it fails
// (a fault, an answer cut or reset, an HTTP status, no connection), is asked again once on the
// session's own context, on another connection than the one that failed (a failed call closes
// its own); only when that second ask fails too does the stream end. Only asks that the way
// answered, refused or failed count: a copy's call that the client gave up (above, and
// TunelarkRangeConnector's give-up) is none, and its range stays the session's to ask as a first
// ask. A range that failed once and that a copy still carries goes out again only in place of
// that copy's call, given up first (not while the server serves it), so that no range is asked a
// third time. A copy whose range failed, or whose call was given up, takes no more ranges of the
// track. What a failure says of the way is the pool's to learn
// (TunelarkConnectionPool::note_refused): while the pool says the way refuses extra connections,
// no copy takes a range (a copy turned away so asked nothing, and its range is not counted as
// asked), and a range asked again waits until no copy's call is under way, so that their
// connections are free again (a proxy's last tunnels). A start leaves out the copies the pool
// does not allow it (TunelarkConnectionPool::extra_allowed: none while the way refuses extra
// connections, one when that refusal lapsed).
//
// Threads: one worker per context, from start() until the track's ranges are all fetched (an
// empty range, the end of the track), one failed, or the fetcher stops; the constructor, start()
// and the destructor on the starting or stopping thread, next() on the chunk source's streaming
// thread. mutex_ guards everything below it; under it the workers ask the copies whether their
// answer began and give them up (each TunelarkSoap's own lock, then the pool's). The session and
// the contexts must outlive the fetcher; each context is held (its lock) only for the call it
// carries, so the client's one-call-per-context rule holds.
class TunelarkRangeFetcher {
 public:
  // `contexts`: at least one, the session's own first; the copies the pool does not allow the
  // start are left out.
  TunelarkRangeFetcher(TunelarkPlaybackSession *session, const std::vector<TunelarkSoap *> &contexts);
  // Starts no further call, waits for the calls under way and frees every range not handed out.
  ~TunelarkRangeFetcher();
  TunelarkRangeFetcher(const TunelarkRangeFetcher &) = delete;
  TunelarkRangeFetcher &operator=(const TunelarkRangeFetcher &) = delete;

  // Once the session's track is set: starts the workers and asks for the first ranges of `count`
  // bytes from the session's position at once. Once only.
  void start(int count);

  // The stream's next range of at most `count` bytes (empty at the end of the track), or NULL
  // once a range failed. Free it with tunelark_playback_session_free_audio.
  TunelarkAudioChunk *next(int count);

  // Workers running now (for tests).
  size_t running_workers();

 private:
  using Clock = std::chrono::steady_clock;

  struct Request {
    int position;
    int count;
    // The contexts whose call for it is under way, and when each call began.
    std::vector<std::pair<size_t, Clock::time_point>> runners;
    bool answered = false;                // `chunk` is its answer: a range, or NULL when it failed for good
    TunelarkAudioChunk *chunk = nullptr;  // owned until handed out
    bool left = false;                    // no longer ahead (handed out or dropped): later answers are dropped
    bool own_context_only = false;        // failed once: asked again on the session's own context
    int failures = 0;                     // asks that failed; the second ends the stream
  };

  void work(size_t index);
  // The request the worker of context `index` should ask now, if any; `retry` is lowered to when
  // a copy's call becomes one that the session's context may ask beside it. Under mutex_.
  std::shared_ptr<Request> request_for_locked(size_t index, Clock::time_point &retry) const;
  std::shared_ptr<Request> request_for_session_locked(Clock::time_point &retry) const;
  // Whether a copy's call for `request` has begun to receive its answer; under mutex_.
  bool answer_begun_locked(const Request &request) const;
  // The copies' calls for a range answered otherwise or no longer wanted that still wait for the
  // first answer of their connection are given up (TunelarkSoap::give_up), and the copies'
  // connections that never answered give way (TunelarkSoap::give_way). Under mutex_.
  void give_up_copies_locked();
  // The copies' calls for `request` are given up (TunelarkSoap::give_up); whether every one is.
  // Under mutex_.
  bool give_up_runners_locked(const Request &request);
  // Copy `index` takes no more ranges of the track (the session's own context always does);
  // called with mutex_ held.
  void retire_locked(size_t index);
  // Whether the pool says that the way of context `index` refuses extra connections.
  bool refuses_extra(size_t index) const;
  // Queues requests until every usable context has one; called with mutex_ held.
  void ask_ahead_locked(int count);
  // `request` is no longer ahead; its calls still under way count as stale. Under mutex_.
  void leave_locked(Request &request);
  // `shorter` was answered short (the end of the track): the requests after it are forgotten,
  // and asking goes on from its end. Under mutex_.
  void drop_after_locked(const Request &shorter);
  // Forgets every request ahead; asking restarts at `position`. Called with mutex_ held.
  void drop_ahead_locked(int position);
  // Forgets the requests ahead from `first` on; asking restarts at `position`. Under mutex_.
  void drop_from_locked(std::deque<std::shared_ptr<Request>>::iterator first, int position);

  TunelarkPlaybackSession *const session_;
  const std::string endpoint_;  // where the ranges are asked for
  const std::vector<TunelarkSoap *> contexts_;
  std::mutex mutex_;
  std::condition_variable waiting_;                 // a request was queued or came back, or the fetcher stops
  std::condition_variable answered_;                // a request is answered
  std::deque<std::shared_ptr<Request>> ahead_;      // in position order, the stream's next first
  int next_position_;                               // of the next request to queue; -1: none
  size_t stale_calls_ = 0;                          // calls under way whose request is no longer ahead
  size_t copy_calls_ = 0;                           // calls under way on the copies
  size_t usable_;                                   // contexts still given ranges
  std::vector<bool> retired_;                       // by context: takes no more ranges
  std::vector<bool> given_up_;                      // by context: its call under way was given up
  std::vector<std::shared_ptr<Request>> carrying_;  // by context: the request its call is for
  bool session_busy_ = false;                       // a call of the session's context is under way
  Clock::duration session_round_trip_{};            // of the session's last call; zero before the first
  bool failed_ = false;
  bool at_end_ = false;  // the stream's end (an empty range) was handed out
  bool stopping_ = false;
  // Workers not yet ended. They are detached, so that a thread and its stack go as soon as its
  // work is done; the destructor waits on `ended_` until none is left.
  size_t running_ = 0;
  std::condition_variable ended_;
};
