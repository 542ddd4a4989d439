// Opens a play's range copies' connections while the play's session calls go out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TunelarkSoap;

// A track's first ranges go out on every copy at once as soon as the track is set; opened only
// then, their connections (a connect and a TLS handshake each) would come after the session's
// calls instead of beside them. So a start arms the connector on the session's own context, and
// once that context's first call of the start has its connection, each copy opens one and gives
// it to the pool (none where the pool keeps enough already); a copy's range call meanwhile waits
// for its copy's connect and takes the connection from the pool.
//
// Never before the session's call has its connection: a proxy that allows few tunnels, or a
// server that serves one connection at a time, would give the copies what the session's call
// needs. Nor ahead of it, where they hold it back: when a call on the session's context opens a
// new connection (its kept one was lost, or the server keeps none), and the copies hold that
// connection back, the copies' connections that never answered give way (TunelarkSoap::give_way)
// and the copies' calls still waiting for a first answer are given up
// (TunelarkSoap::give_up_under_way), as they wait in such a server's queue ahead of it; a copy
// whose call was given up takes no more ranges of the track. Only connections of ours made before
// the session's can be ahead of it in a server's queue: the copies' of this start, and their
// calls. Without them (a start's first call, which the copies connect after) nothing is watched.
// With them, they hold it back where the way serves one connection at a time, judged by the
// server's own times (see held_back()): a copy's call passed over (it has waited
// kTunelarkBehindAnswerTimes of the session's answer times for the server: its TLS handshake
// unanswered, or its request since it went) when the session's connection opens, or the
// session's call waiting that long for the server since (a watch looks then). A call
// that opens a connection is no such sign: a server that closes every connection after its answer
// serves the copies beside the session's calls, and keeps them.
//
// A copy that is turned away beside a connection that answers teaches the pool that the way
// refuses extra connections (TunelarkConnectionPool::note_refused): the copies' connections
// opened ahead are closed, and later starts connect no copy while it holds, and one when it has
// lapsed (TunelarkConnectionPool::extra_allowed). The copies' connections are theirs: the pool
// gives them to no other use.
//
// Threads: arm(), disarm(), release() and the destructor on the starting thread, under the
// player's start lock; begin() on the thread of the call that got its connection, the opening
// and made hooks on that of a session's call that opens one. The connects run on a thread of the
// connector's (one per copy beside it), which the next arm() leaves alone while it runs and the
// destructor joins (the connects are bounded by the connect time-out; an abort ends them at
// once). mutex_ guards thread_. The watch is a thread of the connector's too, made at the first
// look it is asked for and joined by the destructor; watch_mutex_ guards the fields it reads.
// begun_ and running_ are atomic: the opening hook reads them.
class TunelarkRangeConnector {
 public:
  // For the calls on `session` (the playback context); it and the `copies` outlive the connector.
  TunelarkRangeConnector(TunelarkSoap *session, std::vector<TunelarkSoap *> copies);
  ~TunelarkRangeConnector();
  TunelarkRangeConnector(const TunelarkRangeConnector &) = delete;
  TunelarkRangeConnector &operator=(const TunelarkRangeConnector &) = delete;

  // The next call on the session's context that has its connection starts the copies'
  // connects, unless the pool allows the start no extra connection (which renews the way's
  // refusal) or the connects of an earlier start still run.
  void arm();
  // The start's session calls are over: a later call starts nothing.
  void disarm();
  // The start failed: the copies' connects under way end, and every connection the copies keep
  // on the way is closed. Kept, they would hold a proxy's tunnels or a server's slots that the
  // next start needs: a server that serves one connection at a time would serve each of them,
  // until its idle close, before the next start's own. After disarm; no fetcher may use the
  // copies meanwhile.
  void release();

 private:
  // On the thread of the session's call: begins the connects of the first `count` copies (as
  // many as the pool allowed the start when it was armed) for the start armed at `start`.
  void begin(size_t count, unsigned start);
  // A session's new connection: when it began to open, and the session's answers then.
  struct Opening {
    std::chrono::steady_clock::time_point at;
    unsigned long answers = 0;
  };

  // A call on the session's context opens a new connection (its thread): when connections of
  // the copies are ahead of it, the copies give way now if they hold it back, or the watch looks
  // once the session's call has waited long enough for the server to show it, counted from when
  // the connection's connect won (session_made, on the same thread): a dead address the connect
  // passed over, or a slow name service, is the way's time, never the server's.
  void session_opening();
  void session_made();
  // Whether the copies have connections or calls that a server may have queued ahead of a
  // connection the session opens now: their connects of this start began, or a call is under way.
  bool copies_ahead() const;
  // How long a wait for the server lasts before it counts as behind: from the session's last
  // answer time, at least kHeldBackFloor.
  std::chrono::steady_clock::duration patience() const;
  // Since when the session's call that made `opening` waits for the server in its present stage
  // (TunelarkSoap::waiting_since: a server that serves one connection at a time leaves its TLS
  // handshake unanswered, or its request); none once the connection answered or no call waits.
  std::optional<std::chrono::steady_clock::time_point> session_waits_since(const Opening &opening) const;
  // Whether the copies hold the session's calls back now (see above), the session's new
  // connection opened as `opening` says. Any thread.
  bool held_back(const Opening &opening) const;
  // The copies' calls still waiting for a first answer are given up, and their connections that
  // never answered give way. Any thread.
  void give_way_to_session();
  // The watch's thread: looks at each time it is asked for, until the destructor ends it.
  void watch();

  TunelarkSoap *const session_;
  const std::vector<TunelarkSoap *> copies_;
  std::mutex mutex_;
  std::thread thread_;                // the connects of the last start
  std::atomic<bool> running_{false};  // while thread_ connects
  std::atomic<bool> begun_{false};    // the copies' connects of the armed start began
  // Counts the disarms. A copy's connect that gets its context only after its start's session
  // calls were over is not made: the copy's range call had the context first and connected
  // itself, and a connect then would only queue behind the play's own connections.
  std::atomic<unsigned> disarms_{0};

  std::mutex watch_mutex_;
  std::condition_variable watch_wake_;  // a look was asked for, or the connector ends
  std::optional<std::chrono::steady_clock::time_point> look_at_;
  Opening opened_;         // the session's last new connection
  bool watching_ = false;  // copies were ahead of it when it began to open, and did not give way
  bool ending_ = false;
  std::thread watch_;  // made at the first look asked for
};
