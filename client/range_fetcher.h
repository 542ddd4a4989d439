// Fetches a track's audio ranges ahead of the chunk source: several getEA calls at once, each on
// a playback context of its own, handed out in position order.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "client/session.h"

class TunelarkSoap;

// What the range fetches learned about the playback host, kept from track to track: that it
// turns away connections beyond the session's own (a server that serves one connection at a
// time, a proxy or balancer that limits them), so that later tracks do not wait for copies that
// find no connection. It may stop being true when the network or the member changes: the owner
// forgets it at a sign-in and at a change of connectivity.
// Threads: any; mutex_ guards the fields.
class TunelarkRangeHost {
 public:
  // The facts as a fetcher starting now sees them.
  struct View {
    unsigned generation;  // of the facts: a forget() starts a new one
    bool copies_refused;
  };
  View view() const;
  // Notes that copies found no connection, as seen by a fetcher that began at `generation`; a
  // fetcher that began before the last forget() tells nothing about the host now.
  void note_copies_refused(unsigned generation);
  void forget();

 private:
  mutable std::mutex mutex_;
  unsigned generation_ = 0;
  bool copies_refused_ = false;
};

// Up to one call in flight per context. A range is asked for at the position that follows the
// ranges before it when they are whole; a range shorter than asked for (the end of the track)
// makes the later answers useless, so they are dropped and asking goes on from the true position.
// After a failed range nothing more is handed out. Requests are the ones the sequential fetch
// would make, except that up to one per context beyond the end of the track may be made too.
//
// Connections: a context opens its connection (or takes the one it kept) when it is given a
// range, never ahead and idle. A range that fails on one of the other contexts, whatever the
// failure, is asked again on the session's own context, and that context takes no more ranges of
// the track; only a failure on the session's own context ends the stream. When a copy got no
// answer at all (no connection, or turned away by an HTTP status), the host is taken to refuse
// extra connections: no copy takes further ranges of the track, and the host record keeps it
// for the next tracks, which use the session's context only. The copies may also be what kept
// the session's own context from a connection (a server serving one at a time, a proxy's last
// tunnels): so its first failure without an answer while copies are in use gives them up the
// same way, and the range is asked once more on the session's context alone, once no copy's
// call is under way.
//
// Threads: one worker per context, from start() until the track's ranges are all fetched (an
// empty range, the end of the track), one failed, or the fetcher stops; the constructor, start()
// and the destructor on the starting or stopping thread, next() on the chunk source's streaming
// thread. mutex_ guards everything below it. The session and the contexts must outlive the
// fetcher; each context is held (its lock) only for the call it carries, so the client's
// one-call-per-context rule holds.
class TunelarkRangeFetcher {
 public:
  // `contexts`: at least one, the session's own first. `host`, when given, is what is known of
  // the playback host: when it refuses copies, only the session's own context is used; and it
  // is told when this fetcher finds that it does. It must outlive the fetcher.
  TunelarkRangeFetcher(TunelarkPlaybackSession *session, const std::vector<TunelarkSoap *> &contexts,
                       TunelarkRangeHost *host = nullptr);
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
    bool own_context_only = false;        // failed once on another context: the session's own only
    bool after_copies = false;            // failed unanswered: asked again once no copy's call is under way
    bool beside_copies = false;           // copies were in use when its call began
  };

  void work(size_t index);
  // The first waiting request that the worker of context `index` may take, if any.
  std::shared_ptr<Request> waiting_for_locked(size_t index) const;
  // Whether the worker of context `index` has nothing more to do.
  bool worker_done_locked(size_t index) const;
  // Copy `index` takes no more ranges of the track (the session's own context always does);
  // called with mutex_ held.
  void retire_locked(size_t index);
  // The host turned copies away: none takes further ranges, and the host record learns it.
  // Called with mutex_ held.
  void give_up_copies_locked();
  // Queues requests until every usable context has one; called with mutex_ held.
  void ask_ahead_locked(int count);
  // Forgets every request ahead; asking restarts at `position`. Called with mutex_ held.
  void drop_ahead_locked(int position);

  TunelarkPlaybackSession *const session_;
  TunelarkRangeHost *const host_;
  const TunelarkRangeHost::View host_view_;  // as the fetcher began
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
  bool copies_given_up_;                        // no copy takes ranges: there is none, or the host refuses them
  bool failed_ = false;
  bool at_end_ = false;  // the stream's end (an empty range) was handed out
  bool stopping_ = false;
  // Workers not yet ended. They are detached, so that a thread and its stack go as soon as its
  // work is done; the destructor waits on `ended_` until none is left.
  size_t running_ = 0;
  std::condition_variable ended_;
};
