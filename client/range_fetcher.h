// Fetches a track's audio ranges ahead of the chunk source: several getEA calls at once, each on
// a playback context of its own, handed out in position order.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/session.h"

class TunelarkSoap;

// Up to one call in flight per context. A range is asked for at the position that follows the
// ranges before it when they are whole; a range shorter than asked for (the end of the track)
// makes the later answers useless, so they are dropped and asking goes on from the true position.
// After a failed range nothing more is handed out. Requests are the ones the sequential fetch
// would make, except that up to one per context beyond the end of the track may be made too.
//
// Threads: the constructor, start() and the destructor on the starting or stopping thread, next()
// on the chunk source's streaming thread, one worker thread per context. mutex_ guards ahead_
// (and the requests in it), next_position_, dropped_running_, failed_ and stopping_. The session
// and the contexts must outlive the fetcher; each context is held (its lock) only for the call
// it carries, so the client's one-call-per-context rule holds.
class TunelarkRangeFetcher {
 public:
  // `contexts`: at least one, the session's own first. The others open their connections to
  // `endpoint` at once (TunelarkSoap::connect_ahead), while the session's calls still run.
  TunelarkRangeFetcher(TunelarkPlaybackSession *session, const std::vector<TunelarkSoap *> &contexts,
                       const char *endpoint);
  // Starts no further call, waits for the calls under way and frees every range not handed out.
  ~TunelarkRangeFetcher();
  TunelarkRangeFetcher(const TunelarkRangeFetcher &) = delete;
  TunelarkRangeFetcher &operator=(const TunelarkRangeFetcher &) = delete;

  // Once the session's track is set: asks for the first ranges of `count` bytes from the
  // session's position at once, so that their calls overlap the making of the pipeline.
  void start(int count);

  // The stream's next range of at most `count` bytes (empty at the end of the track), or NULL
  // once a range failed. Free it with tunelark_playback_session_free_audio.
  TunelarkAudioChunk *next(int count);

 private:
  struct Request {
    int position;
    int count;
    enum { waiting, running, done } state = waiting;
    TunelarkAudioChunk *chunk = nullptr;  // when done: the range, NULL when it failed
    bool dropped = false;                 // running, but its answer is no longer wanted
  };

  void work(TunelarkSoap *soap, bool connect_ahead);
  // Queues requests until every context has one; called with mutex_ held.
  void ask_ahead_locked(int count);
  // Forgets every request ahead; asking restarts at `position`. Called with mutex_ held.
  void drop_ahead_locked(int position);

  TunelarkPlaybackSession *const session_;
  const size_t width_;          // calls at once: the number of contexts
  const std::string endpoint_;  // where the other contexts connect ahead
  std::mutex mutex_;
  std::condition_variable waiting_;             // a request was queued, or the fetcher stops
  std::condition_variable answered_;            // a request is done
  std::deque<std::shared_ptr<Request>> ahead_;  // in position order, the stream's next first
  int next_position_;                           // of the next request to queue; -1: none
  size_t dropped_running_ = 0;                  // dropped requests whose call is still under way
  bool failed_ = false;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: they use everything above
};
