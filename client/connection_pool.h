// The client's connections, which every context of the client shares: the kept ones waiting for
// their next call, the ones being opened or carrying a call, and the TLS sessions that new ones
// resume. Internal to the client library.
#pragma once

#include <openssl/ssl.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/name_cache.h"
#include "client/settings.h"

// At most this many connections are kept; past it the oldest is closed.
inline constexpr size_t kTunelarkKeptConnectionLimit = 16;
// At most this many TLS sessions are kept for one service end.
inline constexpr size_t kTunelarkSessionLimit = 16;
// A way's refusal of extra connections lapses this long after it was last confirmed or acted on
// (a start left the copies out because of it): a server sheds load for a while, a proxy's tunnels
// free up. A lapsed one is tried with one extra connection, not all of them.
inline constexpr std::chrono::minutes kTunelarkRefusalLifetime{3};

// Where a connection goes: the service end, whether over TLS, and the proxy that carries it
// ("host:port", empty for none). A kept connection carries only calls of its own key.
struct TunelarkConnectionKey {
  std::string host;
  int port = 0;
  bool tls = false;
  std::string proxy;

  bool operator==(const TunelarkConnectionKey &) const = default;
  // The first hop of the way: the proxy, or the service end itself.
  std::string first_hop() const { return proxy.empty() ? host + ":" + std::to_string(port) : proxy; }
  // The service end as TLS sessions are kept for it, whichever proxy carries the connection.
  std::string endpoint() const { return host + ":" + std::to_string(port); }
};

// An open connection: its socket and, over TLS, its state.
struct TunelarkConnection {
  int socket = -1;
  SSL *ssl = nullptr;
};

// Owns every connection of a client and every rule about them:
// - a call takes a kept connection of its key (the newest that is usable, not idle past the limit
//   and opened since the last connectivity change) or opens one, and gives it back when it ends;
// - a connectivity change ends every call under way (their sockets are shut down: the calls fail
//   at once with a network error, as no answer can come on the old network) and closes every kept
//   connection; abort does the same for a client that is going away, and refuses every socket after;
// - the network's return after a loss ends only what opened before the loss (the loss ended it
//   already): what opened since went out on the new network;
// - a request whose connection was ended before any byte of it was written is told apart, so
//   that it may go once on a new connection (it went nowhere);
// - a call on a kept connection that got no byte of an answer closes every kept connection of the
//   same first hop, which went with it;
// - a TLS session the server gives is offered once (TLS 1.3 tickets are for one use);
// - a member's connections and sessions are the member's: a change of member (see
//   change_member) closes every kept connection and forgets every session, and a connection
//   opened before it is closed when its call ends, and the sessions given on it are dropped, so
//   that no request of the next member goes on a connection or resumes a session of the last;
//   a connection is the member's of the call that opened it (the generation the call began in),
//   so one that a call of the last member opens after the change is the last member's too;
// - a kept connection idle past the limit is closed by the pool's sweeper thread, which wakes
//   once at the next kept connection's expiry and not at all while none is kept;
// - a track's base stream that waits past its bound for its first answer closes every connection
//   kept to its service end (see yield_to_base_stream);
// - a track's base stream or a picture turned away on its way frees that way of every idle
//   connection kept there but the one the session's next call takes (see free_way);
// - a key whose connect was refused while another connection of that key answered refuses extra
//   connections (see note_refused): no connection is opened ahead for it, and the uses whose
//   connections are extra ones open none, until the refusal lapses or is forgotten;
// - a kept connection goes only to a use of its own kind: an extra use (a play's range copies)
//   takes only what extra uses gave back, the others never take those (one opened ahead may sit
//   unserved in a server's backlog), so a copy never takes the session's own connection;
// - a host's name is resolved once and its answer kept for a while, for the whole process
//   (names()); a connectivity change forgets it.
// Sockets are registered from their creation, so that abort and a connectivity change reach a
// connect and a TLS handshake under way too. Any thread; `mutex_` guards every field but the
// sweeper's descriptors, which are set once in the constructor.
class TunelarkConnectionPool {
 public:
  // A kept connection idle for `idle_limit` is closed.
  explicit TunelarkConnectionPool(std::chrono::seconds idle_limit = kTunelarkKeptConnectionIdleLimit);
  ~TunelarkConnectionPool();
  TunelarkConnectionPool(const TunelarkConnectionPool &) = delete;
  TunelarkConnectionPool &operator=(const TunelarkConnectionPool &) = delete;

  // A usable kept connection of `key` that a use of the same kind gave back (`extra`: see
  // give_back), now carrying the call on `carrier` (its context) of the member generation
  // `member` (see member()), or nothing: a call of a member who has left gets none.
  std::optional<TunelarkConnection> take(const TunelarkConnectionKey &key, uint64_t member, bool extra = false,
                                         const void *carrier = nullptr);
  // Keeps `connection` for the next call of `key`, or closes it when it was opened before the
  // last connectivity change or change of member, or the client is going away.
  // `extra`: the connection of a use whose connections are extra ones (TunelarkSoap::extra).
  void give_back(const TunelarkConnectionKey &key, TunelarkConnection connection, bool extra = false);
  // Closes every kept connection whose first hop is `key`'s (see above).
  void drop_first_hop(const TunelarkConnectionKey &key);

  // An extra connection of `key` is to be opened ahead of the calls that will take it (a play's
  // ranges) by the call on `carrier`: true, and counted as under way until end_ahead(carrier),
  // unless the extra ones kept and those already under way make `enough`, or as many as the key
  // allows (extra_allowed).
  bool begin_ahead(const TunelarkConnectionKey &key, size_t enough, const void *carrier);
  void end_ahead(const void *carrier);
  // A connection of `key` that a call of a use of its own needs, or the track's base stream, may
  // wait behind the extra ones that never answered: a server that serves one connection at a
  // time takes them first, each until its idle close. So the connects ahead of `key` under way
  // end (as ended by the pool: they teach nothing, and one not yet made never is), and the extra
  // connections of `key` kept that never answered close. Those that answered stay: the server
  // serves them, nothing waits behind them.
  void give_way(const TunelarkConnectionKey &key);
  // Closes every kept connection of `key` that an extra use gave back, whether opened ahead or
  // used by a call: the way turned another one away, and these would hold what the play's own
  // connections need there (a proxy's tunnels, a server's slots). The session's own connection
  // stays: closing it would only cost the next session call a tunnel that may be refused.
  void drop_extra(const TunelarkConnectionKey &key);
  // A connection outside the pool on the way whose first hop is `hop` ("host:port",
  // TunelarkConnectionKey::first_hop), a track's base stream or a picture, was turned away before
  // its first answer (a proxy that allows few tunnels, a server that takes few connections) and
  // is to be asked again: every connection kept idle on that way closes, of every key and use,
  // but the one a call of `spare` (the session's own key; not an extra use) takes next, which
  // the session's next range needs. The caller gives none when the session carries a call now:
  // its connection holds its place on the way already, and another one kept of its key is
  // another use's (the details' lookup of a catalogue on the same host). Work beside the start
  // (the copies, the details' lookup) holds the rest there, and the track cannot play without its
  // base stream, nor show its picture, while that work can open a connection again later. A
  // connection carrying a call keeps it: it is kept when the call ends, so the next ask frees it.
  // How many connections of the client's held the way but the one spared: those closed, and
  // those carrying a call.
  size_t free_way(const std::string &hop, const std::optional<TunelarkConnectionKey> &spare);
  // A track's base stream to the service end `end` ("host:port", TunelarkConnectionKey::endpoint)
  // waits for its first answer past its bound: a server that serves one connection at a time
  // may be serving an idle connection of ours, every other one waiting until its idle close.
  // Every connection kept to that end closes, of every use (a call opens a new one, which waits
  // behind the base stream; on a server that is only slow, that costs the next calls a connect
  // each). The extra connections there that the server passed over end (they wait in its queue
  // ahead of the base stream), and so do the connects ahead; a key of that end whose server
  // passed an extra connection over during the start, `start_age` old (see passed_over_),
  // refuses extra connections from now on (see note_refused): such a server takes them in turn,
  // and each one's request is served ahead of the base stream.
  void yield_to_base_stream(const std::string &end, std::chrono::nanoseconds start_age);

  // A new socket, which abort and a connectivity change may shut down from now on, for the call
  // on `carrier` (its context) of the member generation `member`: its connection is that
  // member's whenever it opens; `extra`: the call is an extra use's. False (with the socket left
  // open) when the client is going away.
  bool adopt(int socket, uint64_t member, const void *carrier = nullptr, bool extra = false);
  // Shuts down the sockets of the call on `carrier` (opening, or carrying it), so that the call
  // ends at once; unlike a connectivity change, not as a request that went nowhere. The call's
  // owner gave it up (TunelarkSoap::give_up).
  void end_carried(const void *carrier);
  // The first bytes of an answer came on `socket`: it works now (see note_refused). The call's
  // thread.
  void answered(int socket);
  // Whether the connection that the call on `carrier` carries now ever answered (the server
  // serves it).
  bool carries_answered(const void *carrier) const;
  // Whether `socket` may go on: adopted, and neither aborted nor ended by a connectivity change.
  bool current(int socket) const;
  // `socket` is now a connection of `key`, ready to carry a call (connected, tunnelled, TLS
  // handshake done).
  void made(int socket, const TunelarkConnectionKey &key);
  // Before each write of a request on `socket`: whether it may go (current). When it may not,
  // `unsent` tells whether no byte of the request went on the socket yet, the client not going
  // away: the request went nowhere. Under the lock, so that an end coming after this counts the
  // request as begun. The call's thread.
  bool may_write(int socket, bool &unsent);
  // Forgets and closes `socket`; under the lock, so that a shutdown never meets a descriptor
  // number that was closed and handed out again.
  void close(int socket);
  // As close, for a connect attempt that another of the host's addresses beat: no server passed
  // it over, so it teaches nothing (see passed_over_locked).
  void close_attempt(int socket);

  // Closes every kept connection (a proxy change: they went the old way). Never waits for a call.
  void close_kept();
  // A change of connectivity (the network came): see above; after a loss (lose_network) and no
  // change since, only what opened before the loss ends. Never waits for a call.
  void end_calls();
  // The member signs in or out: see above. Never waits for a call.
  void change_member();
  // The member generation now, which a call takes when it begins: a connection that a call of
  // the last member opens after the change (asking again on a new connection) is the last
  // member's too.
  uint64_t member() const;
  // The network went: ends every call and closes every kept connection, as a change does, and
  // remembers the loss for the change that follows. Never waits for a call.
  void lose_network();
  // The client is going away: see above. Never waits for a call.
  void abort();
  bool aborted() const;

  // A connect to `key` that began at `began` (CLOCK_BOOTTIME) was refused: no connection could
  // be made, the proxy answered the tunnel with a status, or the connect, tunnel or handshake
  // timed out. When another connection of the key answered since `began`, the way takes that one
  // and refuses more: the key refuses extra connections from now on. When none did, but some
  // carry calls that wait for their answer, the first of those answers confirms it (a proxy
  // refuses a tunnel at once while the session's call waits). Otherwise it tells nothing (an
  // outage, a host that is down, a front that restarts: an idle kept connection may be dead).
  void note_refused(const TunelarkConnectionKey &key, const timespec &began);
  // Whether the key refuses extra connections now: confirmed, and not lapsed (a refusal past its
  // lifetime lapses when it is next looked at).
  bool refuses_extra(const TunelarkConnectionKey &key);
  // How many extra connections of `key` a start may use, of `wanted`: none while it refuses them,
  // which renews the refusal (it is acted on); one once the refusal lapsed (a trial: the refusal
  // is forgotten when an extra connection of the key answers, renewed when one is refused);
  // otherwise all.
  size_t extra_allowed(const TunelarkConnectionKey &key, size_t wanted);
  // Forgets every refusal (a proxy change: they were the old way's, and a way used again later
  // is tried afresh).
  void forget_refusals();
  // For tests: how long a refusal holds unless acted on (kTunelarkRefusalLifetime).
  void set_refusal_lifetime(std::chrono::milliseconds lifetime);

  // TLS sessions to resume, by service end (TunelarkConnectionKey::endpoint). keep takes over the
  // reference, and frees it at once when `socket`, which it came on, is a member's who has left
  // (adopt); take returns one the caller owns, or NULL when none is left.
  void keep_session(const std::string &endpoint, int socket, SSL_SESSION *session);
  // For the handshake on `socket`: none when the socket is a member's who has left (adopt).
  SSL_SESSION *take_session(const std::string &endpoint, int socket);
  void forget_sessions();

  // How many connections are kept (of one key), and how many connectivity changes came.
  size_t kept_count() const;
  uint64_t connectivity_changes() const;

  // The names the client's connections resolve, kept for the process and for the connectivity
  // generation (see TunelarkNameCache: a change forgets them). Any thread.
  static TunelarkNameCache &names() { return TunelarkNameCache::get(); }

 private:
  struct Kept {
    TunelarkConnectionKey key;
    TunelarkConnection connection;
    timespec since;  // CLOCK_BOOTTIME: it counts the time the device is suspended
    bool extra;      // given back by a use whose connections are extra ones
  };
  struct Open {
    uint64_t generation;                        // the connectivity generation it was opened in
    uint64_t member;                            // the member generation it was opened in
    bool ended;                                 // shut down by abort, a connectivity change or give_way
    bool written;                               // a byte of its current request may have gone (reset when kept)
    std::optional<TunelarkConnectionKey> made;  // its key, once it can carry calls
    const void *carrier = nullptr;              // the context whose call it carries or opens for; none when kept
    bool extra = false;                         // opened by an extra use
    timespec answered{};                        // when an answer last began on it (CLOCK_BOOTTIME); 0: never
    timespec opened{};                          // when it was adopted (CLOCK_BOOTTIME)
    timespec asked{};                           // when its last request began to go (CLOCK_BOOTTIME)
  };
  // A key that refused an extra connection: when it was last confirmed or acted on, and whether
  // it lapsed since (one extra connection is tried).
  struct Refusal {
    TunelarkConnectionKey key;
    timespec since;  // CLOCK_BOOTTIME, as for the kept connections
    bool lapsed = false;
  };
  // A refusal noted while no other connection of its key had answered since the refused attempt
  // began, but some carried calls waiting for their answer (`witnesses`): the first answer on one
  // of them confirms it; it goes when none is left to answer.
  struct PendingRefusal {
    TunelarkConnectionKey key;
    std::vector<int> witnesses;
  };

  // A connection being opened ahead: by the call on `carrier`; `yielded` once give_way ended it.
  struct Ahead {
    TunelarkConnectionKey key;
    const void *carrier;
    bool yielded = false;
  };

  // Closes every kept connection that `drop` names.
  template <typename Drop>
  void drop_kept_if(Drop drop) {
    std::vector<TunelarkConnection> closing;
    {
      std::lock_guard lock(mutex_);
      take_kept_if_locked(drop, closing);
    }
    discard(std::move(closing));
  }
  // Moves every kept connection that `drop` names to `closing`, for the caller to discard once
  // the lock is released. Under the lock.
  template <typename Drop>
  void take_kept_if_locked(Drop drop, std::vector<TunelarkConnection> &closing) {
    std::erase_if(kept_, [&](const Kept &entry) {
      if (!drop(entry))
        return false;
      closing.push_back(entry.connection);
      return true;
    });
    arm_sweep_locked();
  }
  // The key of `extra` when the server passed it over: an extra connection, current and carrying
  // a call (being opened for it, or asking), that never answered, though a connection of its
  // key's own uses was answered a request that went after `extra`'s (or after `extra` began to
  // open): a server that answers slowly answers in turn. Under the lock.
  std::optional<TunelarkConnectionKey> passed_over_locked(const Open &extra) const;
  // Forgets `socket`, then closes it (see close); `passed_over`: whether it may teach that the
  // server passed it over. Under the lock.
  void close_locked(int socket, bool passed_over);
  // Whether a socket may go on; under the lock.
  bool current_locked(const Open &open) const {
    return !aborted_ && !open.ended && open.generation >= current_from_;
  }
  // A change (`loss`: the network went); see end_calls and lose_network.
  void change(bool loss);
  // Takes every kept connection out; under the lock.
  std::vector<TunelarkConnection> take_kept_locked();
  // Shuts down every socket under way and takes every kept connection out; under the lock.
  std::vector<TunelarkConnection> end_all_locked();
  // Closes connections that left the kept list; without the lock (their TLS close may write).
  void discard(std::vector<TunelarkConnection> connections);
  bool refuses_extra_locked(const TunelarkConnectionKey &key) const;
  // Marks the refusals past their lifetime as lapsed; under the lock, before any is looked at.
  void lapse_locked();
  // The refusal of `key` confirmed (or renewed) now; under the lock. The extra connections kept
  // there leave the kept list for `closing`, which the caller discards after the lock.
  void confirm_refusal_locked(const TunelarkConnectionKey &key, std::vector<TunelarkConnection> &closing);
  // `socket` no longer carries a call: it witnesses no pending refusal; under the lock.
  void drop_witness_locked(int socket);
  // How many extra connections of `key` may be used of `wanted` (extra_allowed, without renewing);
  // under the lock.
  size_t allowed_locked(const TunelarkConnectionKey &key, size_t wanted) const;
  // Sets the sweeper's timer to the oldest kept connection's expiry, or stops it when none is
  // kept; under the lock, after every change of kept_.
  void arm_sweep_locked();
  // The sweeper thread: closes the kept connections idle past the limit whenever the timer
  // fires, until the destructor wakes it.
  void sweep();

  mutable std::mutex mutex_;
  std::map<int, Open> open_;                  // every socket the pool knows, kept or under way
  std::vector<Ahead> ahead_;                  // one per connection being opened ahead
  std::vector<Kept> kept_;                    // oldest first
  const std::chrono::seconds idle_limit_;
  uint64_t generation_ = 0;
  // Counts the changes of member. What a member's connections carried (their requests, and the
  // sessions given on them) is known by this and forgotten when it moves on: see change_member.
  uint64_t member_ = 0;
  // Sockets opened in a generation before this one are ended: the last change that ended calls.
  uint64_t current_from_ = 0;
  // The network went (lose_network) and no change came since: the next leaves what opened since
  // the loss alone. Learned from the daemon's word; forgotten at the next change.
  bool lost_ = false;
  bool aborted_ = false;
  std::map<std::string, std::deque<SSL_SESSION *>> sessions_;
  // What the pool learned of the ways: the keys (host, port, TLS, proxy) that refuse extra
  // connections. The pool owns it; mutex_ guards it. The evidence: a connect to the key turned
  // away (note_refused) while another connection of the key answered since the attempt began,
  // or, when those carrying calls were still waiting for their answers, once one of them answers
  // (pending_); or a track's base stream that waited past its bound at the key's service end while
  // an extra connection of the key never answered, though a later request of its own uses was
  // (yield_to_base_stream); never an idle kept connection (it may be dead), a call that broke or
  // was answered with an error, or an outage. Held while acted on: a start that leaves the copies
  // out because of it renews it (extra_allowed). Past refusal_lifetime_ without that it lapses (lapse_locked,
  // when next looked at) and one extra connection is tried: forgotten when an extra connection of
  // the key answers (answered), held again when one is refused. Forgotten at every connectivity
  // change (change, the network's loss and its return alike) and at a proxy change
  // (forget_refusals).
  std::vector<Refusal> refused_;
  std::vector<PendingRefusal> pending_;
  // The keys whose servers passed an extra connection over (passed_over_locked) as it closed, and
  // when: the pool learns it at the close, and holds it for a base stream to the key's service end
  // that waits past its bound in the same start (yield_to_base_stream), which acts on it and
  // forgets it; a connectivity change forgets it too. The latest per key.
  std::vector<std::pair<TunelarkConnectionKey, timespec>> passed_over_;
  std::chrono::milliseconds refusal_lifetime_ = kTunelarkRefusalLifetime;
  // The sweeper's timerfd (CLOCK_BOOTTIME, so that a suspend counts as idle time) and the
  // eventfd that stops it; then the thread, which uses them.
  int sweep_timer_ = -1;
  int sweep_stop_ = -1;
  std::thread sweeper_;
};
