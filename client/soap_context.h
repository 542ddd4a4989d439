// The SOAP contexts of one use of a service, which its calls borrow one at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/connection_pool.h"
#include "soap/common/codec.h"

struct soap;
class TunelarkCallEnd;

// A call that has had this many of its use's answer times (TunelarkSoap::answer_time) without a
// byte of its answer is behind: the server passed it over, or it waits behind another connection
// (one that serves one connection at a time). A new connection's connect and TLS handshake take up
// to three round trips where a request takes one; calls that went out together answer together
// whichever thread reads first, and a busy machine delays some.
inline constexpr int kTunelarkBehindAnswerTimes = 4;

// Whether anyone hears of a call's failure. A failure that someone hears of (the member is told,
// or the caller asks again) must stay one: a request its connection still holds unacknowledged
// when the call gives up is reset with the connection, so that the kernel never delivers it
// later (connection.cc). A failure nobody hears of (a play report, a session's end: dropped and
// never asked again) closes as any other connection, so that the kernel may still deliver the
// request when the path comes back: late is better than never.
enum class TunelarkCallFailure { told, untold };

// HTTP proxy settings as the client keeps them; a missing host means no proxy.
struct TunelarkProxy {
  std::optional<std::string> host;
  int port = 0;
  std::optional<std::string> user;
  std::optional<std::string> password;

  bool operator==(const TunelarkProxy &) const = default;
};

// The runtime contexts of one use of a service (the pages' catalogue calls, the searches, the
// playback session, ...), all with the same namespaces and bounds. A call borrows one for its
// duration (TunelarkSoapCall), so calls of one use run side by side, each on its own connection,
// up to `limit` at once; a further call waits for one to come back. A context is copied from the
// first when every one is lent out, and kept for later calls.
//
// With a pool, the connections are the client's: a call takes a kept connection to its endpoint
// that a use of its kind gave back (extra or not) from the pool or opens one, and gives it back
// when the call ends; no context keeps one between calls. Without a pool (tests of a lone
// context) a context keeps its own.
class TunelarkSoap : public tunelark::soap::ConnectionSource {
 public:
  // Takes ownership of `first`. `extra`: this use's connections are extra ones beside another
  // use's to the same endpoint (a play's range copies), so none is opened while the pool says
  // the way refuses extra connections.
  TunelarkSoap(struct soap *first, TunelarkConnectionPool *pool = nullptr, int limit = 1, bool extra = false);
  ~TunelarkSoap();
  TunelarkSoap(const TunelarkSoap &) = delete;
  TunelarkSoap &operator=(const TunelarkSoap &) = delete;

  // The TunelarkSoap that `soap` belongs to, or NULL.
  static TunelarkSoap *owner_of(const struct soap *soap);

  // The first context, for its settings; calls go through TunelarkSoapCall.
  struct soap *context() const { return first_; }
  TunelarkConnectionPool *pool() const { return pool_; }
  bool extra() const { return extra_; }
  // This use's calls are a track start's own (the session's, its copies'): a connection it opens
  // never waits for the start's base stream, as those of the uses beside a start do
  // (connection.cc, TunelarkTrackStartOrder). Set before the first call; read by the calls.
  void set_track_start_own() { track_start_own_ = true; }
  bool track_start_own() const { return track_start_own_; }
  // Whether the pool says that the way to `endpoint` with this use's proxy refuses extra
  // connections. Any thread.
  bool refuses_extra(const std::string &endpoint) const;
  // How many extra connections to `endpoint` a start may use on this use's way, of `wanted`
  // (TunelarkConnectionPool::extra_allowed, which renews a refusal it acts on). Any thread.
  size_t extra_allowed(const std::string &endpoint, size_t wanted) const;
  // Closes every kept connection to `endpoint` on this use's way that an extra use gave back
  // (TunelarkConnectionPool::drop_extra). Any thread.
  void drop_extra(const std::string &endpoint) const;
  // The extra connections to `endpoint` on this use's way that never answered give way: those
  // being opened ahead end, the kept ones close (TunelarkConnectionPool::give_way). Any thread.
  void give_way(const std::string &endpoint) const;

  // The key of this use's connections to `endpoint`, with its newest proxy settings. Any thread;
  // waits for no call.
  TunelarkConnectionKey key_of(const std::string &endpoint) const;

  // Points every context at copies of `proxy`: the idle ones now, the lent ones when they come
  // back. Never waits for a call; a call under way goes on the old way. Any thread.
  void set_proxy(std::shared_ptr<const TunelarkProxy> proxy);
  // The newest proxy settings. Any thread.
  std::shared_ptr<const TunelarkProxy> proxy() const;

  // Runs `then` once, on the thread of this use's next call that gets its connection (a kept
  // one or a new one), as soon as it has it and before its request goes out; replaces one not
  // yet run, and an empty one removes it. Any thread; `then` must not call on this use.
  void when_connected(std::function<void()> then);
  // A call of this use got its connection (the connection callbacks say so). That call's thread.
  void connected();
  // Runs `then` on the thread of each call of this use that opens a new connection, before its
  // connect, until replaced; an empty one removes it. Any thread; `then` must not call on this
  // use, nor wait for any of its calls.
  void when_opening(std::function<void()> then);
  // A call of this use opens a new connection (the connection callbacks say so). That call's
  // thread.
  void opening();
  // As when_opening, once the new connection's connect has won (connection_made): from then on
  // its call waits for the server.
  void when_made(std::function<void()> then);

  // For calls about to go to `endpoint` on several uses at once (a play's ranges): opens a
  // connection there on this use's context and gives it to the pool, unless the pool keeps or is
  // opening `enough` of that kind already, the way refuses extra connections, or `wanted`, asked
  // once the context is this connect's, says no (the call it was for came first). A call of this
  // use waits meanwhile, then takes it from the pool. When the way refuses extra connections by
  // the time the connect is over (this one was turned away, or another), every connection kept
  // there is closed, since they would hold what the play's own need.
  // Any thread; waits for the connect (within the connect time-out; abort ends it).
  void connect_ahead(const std::string &endpoint, size_t enough, const std::function<bool()> &wanted);

  // The pool ended the connection of the call on `soap` before any byte of its request was
  // written (while it opened, or at the request's first write). That call's thread.
  void note_ended_before_request(struct soap *soap);
  // The connection of the call on `soap` was lost before any byte of its answer came (the
  // connection callbacks saw it closed, reset or shut down). That call's thread.
  void note_connection_lost(struct soap *soap);

  // Bytes of an answer came for the call on `soap` (the connection callbacks' receive). The
  // first of a call tells the pool that its connection answers. That call's thread.
  void note_answer(struct soap *soap);
  // The call on `soap` begins or ends opening a connection (its name's resolution, connect,
  // tunnel and TLS handshake); its request goes once that ends. That call's thread.
  void mark_connecting(struct soap *soap, bool connecting);
  // The connect of the connection that the call on `soap` opens has won (one of the host's
  // addresses took it): what follows, a proxy's tunnel and the TLS handshake, the server or the
  // proxy answers. Runs the when_made hook. That call's thread.
  void connection_made(struct soap *soap);
  // Whether a call of this use has begun to receive its answer. Any thread.
  bool answer_begun() const;
  // How long this use's last answered call waited from its request going on its connection (a
  // kept one, or a new one once its connect and handshake were over) to the first byte of its
  // answer: the server's time and one round trip, whatever opening the connection cost; zero
  // before any was answered on the present network. The use's own, replaced by each answer and
  // forgotten at a change of connectivity (the pool's count of them moved on since it came): it
  // was measured on the old network. Any thread.
  std::chrono::steady_clock::duration answer_time() const;
  // How many calls of this use have had a byte of their answer. Any thread.
  unsigned long answers() const;
  // Since when the oldest call of this use under way that has no byte of its answer waits for the
  // server in its present stage: since its request went on its connection (as answer_time
  // counts), or, while it opens a connection, since its connect won (the server, not the kernel,
  // answers a TLS handshake); none when there is no such call. The name's resolution and the
  // connect's race over the host's addresses are the way's, not the server's: a call still in
  // them waits for no server. Any thread.
  std::optional<std::chrono::steady_clock::time_point> waiting_since() const;
  // Whether a call of this use is opening its connection (its connect, tunnel or TLS
  // handshake): its request has not gone. Any thread.
  bool connecting() const;

  // The answer of this use's calls came another way (a play's range that the session's own
  // context fetched first). Unless a call under way has begun to receive its answer or carries a
  // connection that answered before (the server serves it: its answer comes, and is dropped),
  // they are given up, and true is returned: each call under way (a connect ahead too) ends at
  // once, its connection closed, since it may wait in a server's backlog ahead of the connections
  // the track needs (a TLS handshake that the server reaches would cost it a round trip); until
  // take_up() no call of this use takes or opens a connection. A given-up call teaches the pool
  // nothing and goes out no more. Any thread.
  bool give_up();
  // As give_up, only while a call of this use is under way; a use between calls goes on as it
  // was, and false is returned. Any thread.
  bool give_up_under_way();
  // Whether the server serves a call of this use under way: its answer began, or its connection
  // answered before (give_up leaves such a call alone). Any thread.
  bool served() const;
  void take_up();
  // Whether this use's calls are given up (give_up, until take_up). Any thread.
  bool given_up() const;
  // Ends the call on `soap` (lent), whatever its stage and even when the server serves it: its
  // connection is shut down through the pool, so that it fails at once, and it counts as given
  // up (see give_up) until its context comes back. This use's other calls go on. Any thread.
  void end_call(const struct soap *soap);
  // Whether the call on `soap` is given up: this use's calls are, or that one was ended. Any
  // thread.
  bool given_up(const struct soap *soap) const;

  // Whether someone hears of a failure of the call on `soap` (see TunelarkCallFailure); true for
  // a context not lent. Any thread.
  bool failure_told(const struct soap *soap) const;

  // The pool's member generation when the call on `soap` began (0 without a pool): the
  // connections it opens or takes are that member's. That call's thread.
  uint64_t call_member(const struct soap *soap) const;

  // How many calls may run at once, and how many contexts are lent out now. Any thread.
  int limit() const { return limit_; }
  int calls_under_way() const;

 private:
  friend class TunelarkSoapCall;
  // A context for one call, with the newest proxy settings; waits while `limit` are lent out.
  struct soap *borrow(TunelarkCallFailure failure);
  // Takes the context back: releases the call's data and gives its connection to the pool, or
  // closes it when the proxy changed during the call. Takes mutex_, then the pool's lock.
  void give_back(struct soap *soap);
  void apply_proxy(struct soap *soap, const std::shared_ptr<const TunelarkProxy> &proxy);
  // The proxy settings `soap` points to; under mutex_.
  std::shared_ptr<const TunelarkProxy> &proxy_of(struct soap *soap);

  bool attach_kept_connection(struct soap *soap) override;
  void kept_connection_silent(struct soap *soap) override;
  bool ended_before_request(struct soap *soap) override;
  bool connection_lost(struct soap *soap) override;

  struct soap *const first_;
  TunelarkConnectionPool *const pool_;
  const int limit_;
  const bool extra_;
  bool track_start_own_ = false;  // see set_track_start_own

  // What is known of the call on a lent context, from its loan (borrow) until the context comes
  // back (give_back).
  struct Call {
    const struct soap *soap;
    uint64_t member;                              // the pool's member generation when it was lent
    std::chrono::steady_clock::time_point began;  // when it was lent
    // The pool's end stopped its request before it went (the connection callbacks say so);
    // forgotten when asked.
    bool ended_before_request = false;
    // Its connection was lost before any byte of its answer came; forgotten when asked.
    bool connection_lost = false;
    bool answer_began = false;  // bytes of its answer came (note_answer)
    bool connecting = false;    // opening its connection (mark_connecting)
    bool ended = false;         // end_call
    bool failure_told = true;   // see TunelarkCallFailure
    // When its present stage began: its new connection's connect won, or its request went on a
    // connection (a kept one attached, or a new one's opening over). None before either, and
    // while it resolves a name or connects.
    std::optional<std::chrono::steady_clock::time_point> stage_began{};
  };
  // give_up and served under mutex_.
  bool give_up_locked();
  bool served_locked() const;
  // The record of the call on `soap`, if lent; under mutex_.
  Call *call_locked(const struct soap *soap);
  const Call *call_locked(const struct soap *soap) const;
  // Sets the flag `what` of the call on `soap`; take() reads and forgets it (false for a given-up
  // call). Each takes mutex_.
  void mark(struct soap *soap, bool Call::*what);
  bool take(struct soap *soap, bool Call::*what);

  // mutex_ guards every field below; returned_ is signalled when a context comes back.
  mutable std::mutex mutex_;
  std::condition_variable returned_;
  std::shared_ptr<const TunelarkProxy> proxy_ = std::make_shared<TunelarkProxy>();
  // Every context (first_ among them) and the proxy settings it points to.
  std::vector<std::pair<struct soap *, std::shared_ptr<const TunelarkProxy>>> contexts_;
  std::vector<struct soap *> idle_;
  std::function<void()> when_connected_;
  std::function<void()> when_opening_;
  std::function<void()> when_made_;
  std::vector<Call> calls_;                            // one per lent context
  bool given_up_ = false;                              // give_up() until take_up()
  std::chrono::steady_clock::duration answer_time_{};  // answer_time()
  uint64_t answer_network_ = 0;                        // the pool's connectivity changes when it came
  unsigned long answers_ = 0;                          // answers()
};

// Holds one context of a TunelarkSoap for one call: borrows it on creation; on leaving, releases
// the call's data in the context (after the caller has copied what it needs) and gives it back.
// The call is bound to the end its thread has (TunelarkCallEnd) while it holds the context.
class TunelarkSoapCall {
 public:
  explicit TunelarkSoapCall(TunelarkSoap &soap, TunelarkCallFailure failure = TunelarkCallFailure::told);
  ~TunelarkSoapCall();
  TunelarkSoapCall(const TunelarkSoapCall &) = delete;
  TunelarkSoapCall &operator=(const TunelarkSoapCall &) = delete;

  struct soap *get() const {
    return context_;
  }

 private:
  TunelarkSoap &soap_;
  struct soap *context_;
  TunelarkCallEnd *const end_;
};
