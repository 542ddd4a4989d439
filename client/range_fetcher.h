// Fetches a track's audio ranges ahead of the chunk source: several getEA calls at once, each on
// a playback context of its own, handed out in position order.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/session.h"

class TunelarkSoap;

// Up to one call in flight per context. A range is asked for at the position that follows the
// ranges before it when they are whole; a range shorter than asked for (the end of the track)
// makes the later answers useless, so they are dropped and asking goes on from the true position.
// After a range that failed for good nothing more is handed out. Requests are the ones the sequential fetch
// would make, except that up to one per context beyond the end of the track may be made too.
//
// Connections: a context opens its connection (or takes a kept one) when it is given a range,
// never ahead and idle. A range is a read: one that fails, on any context and however it fails
// (a fault, an answer cut or reset, an HTTP status, no connection), is asked again once on the
// session's own context, on another connection than the one that failed (a failed call closes
// its own); only when that second ask fails too does the stream end. A copy whose range failed
// takes no more ranges of the track. What a failure says of the way is the pool's to learn, and
// only from a refused connect (TunelarkConnectionPool::note_refused): while the pool says the way
// refuses extra connections, no copy takes a range (a copy turned away so asked nothing, and its
// range is not counted as asked), and a range asked again waits until no copy's call is under
// way, so that their connections are free again (a server serving one connection at a time, a
// proxy's last tunnels).
//
// Threads: one worker per context, from start() until the track's ranges are all fetched (an
// empty range, the end of the track), one failed, or the fetcher stops; the constructor, start()
// and the destructor on the starting or stopping thread, next() on the chunk source's streaming
// thread. mutex_ guards everything below it. The session and the contexts must outlive the
// fetcher; each context is held (its lock) only for the call it carries, so the client's
// one-call-per-context rule holds.
class TunelarkRangeFetcher {
 public:
  // `contexts`: at least one, the session's own first; the copies whose way the pool says
  // refuses extra connections are left out.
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
  struct Request {
    int position;
    int count;
    enum { waiting, running, done } state = waiting;
    TunelarkAudioChunk *chunk = nullptr;  // when done: the range, NULL when it failed
    bool dropped = false;                 // running, but its answer is no longer wanted
    bool own_context_only = false;        // failed once: asked again on the session's own context
    int failures = 0;                     // asks that failed; the second ends the stream
  };

  void work(size_t index);
  // The first waiting request that the worker of context `index` may take, if any.
  std::shared_ptr<Request> waiting_for_locked(size_t index) const;
  // Whether the worker of context `index` has nothing more to do.
  bool worker_done_locked(size_t index) const;
  // Copy `index` takes no more ranges of the track (the session's own context always does);
  // called with mutex_ held.
  void retire_locked(size_t index);
  // Whether the pool says that the way of context `index` refuses extra connections.
  bool refuses_extra(size_t index) const;
  // Queues requests until every usable context has one; called with mutex_ held.
  void ask_ahead_locked(int count);
  // Forgets every request ahead; asking restarts at `position`. Called with mutex_ held.
  void drop_ahead_locked(int position);

  TunelarkPlaybackSession *const session_;
  const std::string endpoint_;  // where the ranges are asked for
  const std::vector<TunelarkSoap *> contexts_;
  std::mutex mutex_;
  std::condition_variable waiting_;             // a request was queued, or the fetcher stops
  std::condition_variable answered_;            // a request is done
  std::deque<std::shared_ptr<Request>> ahead_;  // in position order, the stream's next first
  int next_position_;                           // of the next request to queue; -1: none
  size_t dropped_running_ = 0;                  // dropped requests whose call is still under way
  size_t copy_calls_ = 0;                       // calls under way on the copies
  size_t usable_;                               // contexts still given ranges
  std::vector<bool> retired_;                   // by context: takes no more ranges
  bool failed_ = false;
  bool at_end_ = false;  // the stream's end (an empty range) was handed out
  bool stopping_ = false;
  // Workers not yet ended. They are detached, so that a thread and its stack go as soon as its
  // work is done; the destructor waits on `ended_` until none is left.
  size_t running_ = 0;
  std::condition_variable ended_;
};
