// The runtime callbacks of the client's contexts: opening, testing, writing to and closing a
// connection.
#include "client/connection.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdsoap2.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sockios.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/connection_pool.h"
#include "client/host_lookup.h"
#include "client/soap_context.h"
#include "client/track_start_order.h"
#include "soap/common/codec.h"

namespace {

// The runtime's own callbacks, which those below wrap. The same for every context.
int (*runtime_send)(struct soap *, const char *, size_t) = nullptr;
size_t (*runtime_recv)(struct soap *, char *, size_t) = nullptr;

// Holds SIGPIPE back on the calling thread while it lives. A write to a connection that the peer
// has reset raises SIGPIPE, which ends the process unless someone ignores it; a library may not
// count on that. A SIGPIPE that a write raised meanwhile is taken before the old mask returns; one
// that was pending already is left as it was.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHeldBack() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{};
        while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeldBack(const SigpipeHeldBack &) = delete;
  SigpipeHeldBack &operator=(const SigpipeHeldBack &) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool was_pending_ = false;
};

// The pool of the client that owns `soap`, if any.
TunelarkConnectionPool *pool_of(struct soap *soap) {
  TunelarkSoap *owner = TunelarkSoap::owner_of(soap);
  return owner != nullptr ? owner->pool() : nullptr;
}

// Where an SSL keeps the pool and service end its new sessions go to.
struct SessionHome {
  TunelarkConnectionPool *pool;
  std::string endpoint;
};
int home_index = -1;

void free_home(void *, void *home, CRYPTO_EX_DATA *, int, long, void *) {
  delete static_cast<SessionHome *>(home);
}

// A session the server gave for later connections (with TLS 1.3 it comes after the handshake,
// while the connection is read): the pool keeps it for the connection's service end, unless the
// connection is a member's who has left.
int on_new_session(SSL *ssl, SSL_SESSION *session) {
  auto *home = static_cast<SessionHome *>(SSL_get_ex_data(ssl, home_index));
  if (home == nullptr || home->pool == nullptr)
    return 0;
  home->pool->keep_session(home->endpoint, SSL_get_fd(ssl), session);
  return 1;
}

// Closes the context's socket: through the pool, which forgets it first, so that an abort never
// shuts down a descriptor that already belongs to someone else.
int close_socket(struct soap *soap, SOAP_SOCKET socket) {
  if (TunelarkConnectionPool *pool = pool_of(soap)) {
    pool->close(socket);
  } else if (soap_valid_socket(socket)) {
    ::close(socket);
  }
  return SOAP_OK;
}

// Whether a connection is gone: the peer closed or reset it, or the pool shut it down. Not when
// it is open with nothing to read, as when a receive's bound ran out while the peer works on: an
// exchange that failed so is not asked again, unless its request never reached the peer (below).
bool hung_up(int socket) {
  pollfd watch{socket, POLLIN | POLLRDHUP, 0};
  return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Whether bytes written on `socket` still wait for the peer's acknowledgement (the kernel's send
// queue holds what was not acknowledged, sent or not). When a receive's bound runs out so, the
// peer never had the whole request: the path died (an address or a NAT mapping lost, a router or
// access point changed) and nothing reached the server. A server that is only slow acknowledged
// the request at once.
bool request_unacknowledged(int socket) {
  int queued = 0;
  return ::ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0;
}

// Makes the close of `socket` a reset when the peer's TCP has not acknowledged all that was
// written on it (request_unacknowledged): the kernel would go on sending the request after the
// close, and deliver it when the path comes back, long after the call failed (a change the user
// was told failed would be made then). A request the peer acknowledged is closed as any other.
// Whether it will be reset.
bool reset_if_unacknowledged(int socket) {
  const linger reset{1, 0};
  return request_unacknowledged(socket) && ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0;
}

// Closes the context's connection. A request still unacknowledged is reset with it when someone
// hears of the call's failure (TunelarkCallFailure): that failure stays one. A call nobody hears
// of (a play report, a session's end) closes as any other, so that the kernel may still deliver
// its request when the path comes back.
int close_without_waiting(struct soap *soap) {
  const TunelarkSoap *owner = TunelarkSoap::owner_of(soap);
  const bool failure_told = owner == nullptr || owner->failure_told(soap);
  // Asked first: a close_notify would queue behind the request. A connection reset writes
  // nothing more.
  const bool reset = soap_valid_socket(soap->socket) && failure_told && reset_if_unacknowledged(soap->socket);
  // Only when the socket is the connection's own: a TLS state left over from a socket closed
  // elsewhere must not write anything.
  TunelarkConnection connection{soap_valid_socket(soap->socket) && !reset ? soap->socket : -1, soap->ssl};
  tunelark_tls_close_without_waiting(connection);
  soap->ssl = nullptr;
  if (soap_valid_socket(soap->socket))
    soap->fclosesocket(soap, soap->socket);
  soap->socket = SOAP_INVALID_SOCKET;
  return SOAP_OK;
}

// A send or receive on `soap` failed before any byte of an answer came: when its connection is
// gone, or lost its request, the context's owner is told (the call may go once more on a new
// connection). Asked before the connection is closed, which empties its send queue.
void note_if_lost(struct soap *soap) {
  TunelarkSoap *owner = TunelarkSoap::owner_of(soap);
  if (owner != nullptr && soap_valid_socket(soap->socket) &&
      (hung_up(soap->socket) || request_unacknowledged(soap->socket)))
    owner->note_connection_lost(soap);
}

// Writes nothing on a connection the pool ended; one ended before any byte of its request went
// is told to the context's owner, as the request may then go once more on a new connection.
int send_held_back(struct soap *soap, const char *data, size_t length) {
  SigpipeHeldBack held;
  TunelarkConnectionPool *pool = pool_of(soap);
  bool unsent = false;
  if (pool != nullptr && soap_valid_socket(soap->socket) && !pool->may_write(soap->socket, unsent)) {
    if (unsent)
      TunelarkSoap::owner_of(soap)->note_ended_before_request(soap);
    note_if_lost(soap);
    soap->errnum = ECONNABORTED;
    return SOAP_EOF;
  }
  const int status = runtime_send(soap, data, length);
  if (status != SOAP_OK)
    note_if_lost(soap);
  return status;
}

// A TLS read may write too (an alert, an answer to the peer's key update). The call's first
// bytes are told to the context's owner: the call has begun to receive its answer, and its
// connection answers (what the pool learns of refusals rests on that). The runtime reads
// nothing both when the connection ended and when its receive bound ran out: the socket tells
// them apart.
size_t recv_held_back(struct soap *soap, char *data, size_t length) {
  SigpipeHeldBack held;
  const size_t received = runtime_recv(soap, data, length);
  if (received > 0) {
    if (TunelarkSoap *owner = TunelarkSoap::owner_of(soap))
      owner->note_answer(soap);
  } else if (soap->count == 0) {  // the runtime counts the answer's bytes from its start
    note_if_lost(soap);
  }
  return received;
}

// A bound of a stage of the opening as a point in time.
using Deadline = std::chrono::steady_clock::time_point;

// How long a connect attempt goes alone before the host's next address gets its turn (RFC 8305's
// connection attempt delay, GLib's and libcurl's too): an address whose packets vanish (a broken
// IPv6 route, a node that is down) costs this much, never the call.
constexpr std::chrono::milliseconds kConnectionAttemptDelay{250};

// One of the context's time-outs as the runtime reads it: seconds, or microseconds when
// negative; none (0) waits as long as the peer takes, which abort still ends.
std::chrono::microseconds bound(int timeout) {
  if (timeout > 0)
    return std::chrono::seconds(timeout);
  if (timeout < 0)
    return std::chrono::microseconds(-static_cast<long long>(timeout));
  return std::chrono::hours(24);
}

// Milliseconds from now until `until` for poll(), rounded up, none when it has passed.
int poll_bound(Deadline until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

// One connection being opened: every wait is bounded by the deadline and ends when the pool
// ends a socket of it. The name's resolution is bounded by the call's whole time
// (transfer_timeout): a slow name service is no dead host, and its answer serves every later call
// (name_cache.h). The connect goes on with the first address family answered (host_lookup.h); the
// host's addresses take turns (RFC 8305 section 5): the next one's attempt begins
// kConnectionAttemptDelay after the last began, or as soon as that one failed, the earlier ones
// still running, and the first connected wins; a family that answers later joins the turns. The
// connect, the tunnel and the handshake together by the connect time-out, counted from the
// connect. A failure leaves the context's error set, as the runtime's connect would. The thread of
// the call that opens the connection.
class Opening {
 public:
  // `yield_way`: the first hop (a proxy) on which the connection yields to a track start's base
  // stream, for a use beside the start (see wait_for_way); empty for none. `ask`: 1, or the
  // number of this ask of a connection that the way turned away while that base stream held it.
  Opening(struct soap *soap, TunelarkConnectionPool *pool, std::string yield_way = {}, int ask = 1)
      : soap_(soap),
        pool_(pool),
        whole_(std::chrono::steady_clock::now() + bound(soap->transfer_timeout)),
        deadline_(whole_),
        yield_way_(std::move(yield_way)),
        ask_(ask) {}
  ~Opening() {
    if (ssl_ != nullptr) {
      TunelarkConnection connection{socket_, ssl_};
      tunelark_tls_close_without_waiting(connection);
    }
    if (socket_ >= 0)
      close_socket(soap_, socket_);
    close_attempts();
  }

  // Each step is false, with the context's error set, when it failed. The socket, connected to
  // host:port (the proxy's, or the service's); a name is resolved first (resolve below).
  bool connect(const char *host, int port);
  // The tunnel through an HTTP proxy to host:port, once the way is the connection's (see
  // wait_for_way).
  bool tunnel(const char *host, int port);
  // The TLS handshake, the certificate verified and checked against `host`.
  bool handshake(const char *host, const std::string &endpoint);

  // Whether the step that failed was turned away: the connect refused or timed out, the proxy's
  // tunnel answered with a status, closed or timed out, the TLS handshake cut or timed out. Not
  // when the pool ended the socket (abort, a connectivity change), nor for a name that was not
  // found, a network that cannot be reached or a certificate that does not verify.
  bool refused() const { return refused_; }
  // Whether a step failed because the pool ended the socket (a connectivity change, not abort):
  // seen in a wait, or now, as a step may fail on the end without waiting (a write, a read).
  bool ended_by_pool() {
    if (socket_ >= 0)
      ended();
    return ended_by_pool_;
  }

  // Hands the connection to the context.
  SOAP_SOCKET finish() {
    soap_->ssl = ssl_;
    ssl_ = nullptr;
    const int socket = socket_;
    socket_ = -1;
    return socket;
  }

 private:
  // What ended a wait of the connect's: the pool ended a socket of it (or aborted), or the call
  // was given up.
  enum class Stop { none, ended, given_up };
  // The connect's race over the host's addresses: what is left of it and how it went.
  struct Race {
    // The addresses still to try, in turn; the lists they point into are held by `lists`.
    std::deque<const addrinfo *> turns;
    std::vector<TunelarkAddresses> lists;
    Deadline next_turn{};  // when the next address's turn comes
    int error = ECONNREFUSED;
    // Whether every address tried failed: refused, unreachable or silent past the bound; not
    // ended by the client (ECONNABORTED).
    bool every_address_failed = true;
    Stop stop = Stop::none;
  };

  // The addresses of `host` to go on with, empty with the error set when there are none: the
  // lookup's first list (wait_for_lookup). The lookup stays in lookup_.
  TunelarkAddresses resolve(const char *host);
  // Waits until lookup_ has its next list of addresses: the kept answers, or the resolutions (those
  // under way for the name, joined, or new ones) waited for as a connect is, on sockets of its
  // own that the pool ends (see resolver.h): the deadline, abort and a connectivity change leave
  // them behind, with the error set.
  bool wait_for_lookup();
  // The addresses of `list` take their turns after those still waiting.
  void join(TunelarkAddresses list);
  // Begins the attempts whose turn has come: true when one connected at once (socket_).
  bool take_turns(int port);
  // Begins a connect to `address` (attempts_), or connects at once (socket_); false when it
  // failed at once (noted: attempt_failed), or the client is going away or gave the call up
  // (race_.stop).
  bool begin_attempt(const addrinfo &address, int port);
  // Whether the race goes on: not stopped, something left to try or to wait for, and within the
  // bound (those still under way past it failed, silent).
  bool race_goes_on();
  // Waits for the attempts under way and for a family still to answer until the next turn or the
  // deadline, `watch` telling which woke (none when a family answered just now); false when
  // there was nothing to wait for, or the wait was stopped (race_.stop).
  bool wait_for_race(std::vector<pollfd> &watch);
  // The poll of wait_for_race, on the attempts and on `lookup_socket` (or -1) until `until`; what
  // stopped it early, if anything.
  Stop wait_for_attempts(int lookup_socket, Deadline until, std::vector<pollfd> &watch);
  // Looks at the attempts the wait woke: true when one connected (socket_). One that failed is
  // noted, and when it was the last begun, the next address goes at once.
  bool settle_woken(const std::vector<pollfd> &watch);
  // An attempt failed with `error` (race_).
  void attempt_failed(int error);
  // The race is won (socket_): the attempts still under way lose. True.
  bool won();
  // No address connected: fails with the context's error set.
  bool lost();
  // Closes one attempt, or those still under way: one that lost to another address, or that the
  // client ended, teaches nothing (TunelarkConnectionPool::close_attempt).
  void close_attempt(int socket);
  void close_attempts();
  // Stops watching the resolution on `socket` and closes it, before its number can be handed
  // out again: a name's question is no server's, and teaches nothing.
  void leave_lookup(int socket);
  // Hands `socket` to the pool; false, with the error set, when the client is going away or the
  // call was given up (the socket is then closed as any other: by its step, or with the opening).
  bool adopt(int socket);
  // A connection beside a track start, through the proxy `yield_way_` (connected to it, its
  // CONNECT not sent), yields the way to the start's base stream, as a picture does
  // (TunelarkTrackStartOrder): it waits while that base stream is coming without its answer (at
  // most TunelarkTrackStartOrder::kLongestWait), and, asked again after the way turned it away
  // while the base stream held it, first until that lets go (at most kLongestBaseStream) and the
  // pause before the ask (the proxy may count that close late). The waits are the start's, not
  // the proxy's: the tunnel and the handshake have their whole bound after them. False, with the
  // error set, at the call's own bound, or when the pool or the proxy ended the connection.
  bool wait_for_way();
  // Waits, polling the socket, until `done` or `until`; false as wait_for_way says.
  template <class Done>
  bool hold(Done done, Deadline until);
  // Waits until the socket is ready for `events`: false at `until` (the deadline unless said), or
  // when the pool ended it.
  bool wait(short events) { return wait(events, deadline_); }
  bool wait(short events, Deadline until);
  bool fail(const char *reason, const char *detail, int error = SOAP_TCP_ERROR) {
    soap_set_sender_error(soap_, reason, detail, error);
    return false;
  }
  // The way turned the connection away (see refused()): fails with the context's error set.
  bool turned_away(const char *reason, const char *detail, int error = SOAP_TCP_ERROR) {
    refused_ = !ended();
    return fail(reason, detail, error);
  }
  // Whether the pool ended `socket` (socket_ unless said); remembered for ended_by_pool().
  bool ended() { return ended(socket_); }
  bool ended(int socket) {
    if (pool_ == nullptr || pool_->current(socket))
      return false;
    // Abort ends every socket too, but a client going away sends nothing more.
    ended_by_pool_ = ended_by_pool_ || !pool_->aborted();
    return true;
  }
  bool given_up() const {
    const TunelarkSoap *owner = TunelarkSoap::owner_of(soap_);
    return owner != nullptr && owner->given_up(soap_);
  }

  struct soap *soap_;
  TunelarkConnectionPool *pool_;
  const Deadline whole_;  // the call's whole bound
  Deadline deadline_;
  const std::string yield_way_;
  const int ask_;
  // The lookup whose addresses the connect tries.
  std::optional<TunelarkHostLookup> lookup_;
  // What the pool ends this opening by: the signal of a name's resolution, then the connection.
  int socket_ = -1;
  // The sockets of the connects under way to the host's addresses, the oldest first, while none
  // has won; the pool's.
  std::vector<int> attempts_;
  Race race_;
  SSL *ssl_ = nullptr;
  bool refused_ = false;
  bool ended_by_pool_ = false;
};

bool Opening::wait(short events, Deadline until) {
  for (;;) {
    // Until the deadline: an abort or a connectivity change shuts the socket down, which wakes
    // the poll at once. One that came before the connect began had nothing to shut down yet:
    // ended() sees it.
    if (std::chrono::steady_clock::now() >= until || ended())
      return false;
    pollfd watch{socket_, events, 0};
    const int ready = ::poll(&watch, 1, poll_bound(until));
    if (ready < 0 && errno != EINTR)
      return false;
    if (ended())
      return false;
    if (ready > 0)
      return true;
  }
}

bool Opening::adopt(int socket) {
  if (pool_ == nullptr)
    return true;
  const TunelarkSoap *owner = TunelarkSoap::owner_of(soap_);
  if (!pool_->adopt(socket, owner != nullptr ? owner->call_member(soap_) : pool_->member(), soap_,
                    owner != nullptr && owner->extra()))
    return fail("Connection refused", "The client is closing");
  // Given up before the pool knew the socket: the give-up's end did not reach it.
  if (given_up())
    return fail("Connection refused", "The call was given up");
  return true;
}

bool Opening::wait_for_lookup() {
  for (int socket; (socket = lookup_->wait_socket()) >= 0;) {
    socket_ = socket;
    const bool adopted = adopt(socket_);
    // Not past the deadline, nor past the rest of the resolution delay, which a timer ends.
    const bool woken =
        adopted && wait(POLLIN, std::min(deadline_, std::chrono::steady_clock::now() + lookup_->ready_within()));
    const bool was_ended = ended();
    leave_lookup(std::exchange(socket_, -1));
    if (!adopted)
      return false;
    if (!woken && (was_ended || std::chrono::steady_clock::now() >= deadline_))
      return fail(was_ended ? "Connection refused" : "Timeout",
                  was_ended ? "The name's resolution was left behind" : "The name took too long to resolve");
  }
  return true;
}

TunelarkAddresses Opening::resolve(const char *host) {
  if (host == nullptr) {
    fail("Host not found", "No host to connect to");
    return nullptr;
  }
  lookup_.emplace(host);
  if (!wait_for_lookup())
    return nullptr;
  TunelarkAddresses addresses = lookup_->addresses();
  if (addresses == nullptr)
    fail("Host not found", "get host by name failed in tcp_connect()");
  return addresses;
}

void Opening::join(TunelarkAddresses list) {
  for (const addrinfo *address = list.get(); address != nullptr; address = address->ai_next)
    race_.turns.push_back(address);
  race_.lists.push_back(std::move(list));
}

bool Opening::take_turns(int port) {
  while (!race_.turns.empty() && race_.stop == Stop::none && std::chrono::steady_clock::now() >= race_.next_turn) {
    const addrinfo *address = race_.turns.front();
    race_.turns.pop_front();
    if (begin_attempt(*address, port)) {
      if (socket_ >= 0)
        return true;
      race_.next_turn = std::chrono::steady_clock::now() + kConnectionAttemptDelay;
    }
    // One that failed at once: the next address goes at once.
  }
  return false;
}

bool Opening::begin_attempt(const addrinfo &address, int port) {
  const int socket = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) {
    attempt_failed(errno);
    return false;
  }
  if (!adopt(socket)) {
    close_attempt(socket);
    race_.stop = given_up() ? Stop::given_up : Stop::ended;
    return false;
  }
  const int one = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const sockaddr_storage target = tunelark_address_with_port(address, port);
  if (::connect(socket, reinterpret_cast<const sockaddr *>(&target), address.ai_addrlen) == 0) {
    socket_ = socket;
    return true;
  }
  const int error = errno;
  if (error == EINPROGRESS) {
    attempts_.push_back(socket);
    return true;
  }
  close_socket(soap_, socket);
  attempt_failed(error);
  return false;
}

bool Opening::race_goes_on() {
  if (race_.stop != Stop::none || (attempts_.empty() && race_.turns.empty() && !lookup_->pending()))
    return false;
  if (std::chrono::steady_clock::now() < deadline_)
    return true;
  // Those still under way were silent past the bound.
  if (!attempts_.empty())
    attempt_failed(ETIMEDOUT);
  return false;
}

bool Opening::wait_for_race(std::vector<pollfd> &watch) {
  watch.clear();
  // A family still to answer may bring more addresses; one that answered just now joins first.
  int lookup_socket = -1;
  if (lookup_->pending() && (lookup_socket = lookup_->wait_socket()) < 0 && lookup_->ready())
    return true;
  if (lookup_socket >= 0 && !adopt(lookup_socket)) {
    leave_lookup(lookup_socket);
    race_.stop = given_up() ? Stop::given_up : Stop::ended;
    return false;
  }
  // Nothing to wait for: a family still to answer that cannot be watched is not waited for.
  if (lookup_socket < 0 && attempts_.empty() && race_.turns.empty())
    return false;
  race_.stop =
      wait_for_attempts(lookup_socket, race_.turns.empty() ? deadline_ : std::min(deadline_, race_.next_turn), watch);
  if (lookup_socket >= 0)
    leave_lookup(lookup_socket);
  return race_.stop == Stop::none;
}

Opening::Stop Opening::wait_for_attempts(int lookup_socket, Deadline until, std::vector<pollfd> &watch) {
  watch.clear();
  for (const int attempt : attempts_)
    watch.push_back({attempt, POLLOUT, 0});
  if (lookup_socket >= 0)
    watch.push_back({lookup_socket, POLLIN, 0});
  // An abort or a connectivity change shuts every socket down, which wakes the poll at once; a
  // give-up those of the call. One that came before a socket was adopted: ended() sees it.
  if (::poll(watch.data(), watch.size(), poll_bound(until)) < 0 && errno != EINTR)
    watch.clear();
  const bool was_ended = std::any_of(watch.begin(), watch.end(), [&](const pollfd &w) { return ended(w.fd); });
  if (was_ended || (pool_ != nullptr && pool_->aborted()))
    return Stop::ended;
  return given_up() ? Stop::given_up : Stop::none;
}

bool Opening::settle_woken(const std::vector<pollfd> &watch) {
  // The attempts are the first entries of the watch, in their order.
  std::vector<int> woken;
  for (size_t i = 0; i < attempts_.size() && i < watch.size(); ++i) {
    if (watch[i].revents != 0)
      woken.push_back(attempts_[i]);
  }
  for (const int socket : woken) {
    const bool last = attempts_.back() == socket;
    std::erase(attempts_, socket);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      socket_ = socket;
      return true;
    }
    close_socket(soap_, socket);
    attempt_failed(error != 0 ? error : ECONNREFUSED);
    // The last one begun failed: the next address goes at once.
    if (last)
      race_.next_turn = std::chrono::steady_clock::now();
  }
  return false;
}

void Opening::attempt_failed(int error) {
  race_.error = error;
  race_.every_address_failed = race_.every_address_failed && (error == ECONNREFUSED || error == ETIMEDOUT ||
                                                              error == EHOSTUNREACH || error == ENETUNREACH);
}

bool Opening::won() {
  close_attempts();
  return true;
}

bool Opening::lost() {
  if (race_.stop != Stop::none) {
    // The client ended those still under way: they teach nothing.
    close_attempts();
    if (race_.stop == Stop::given_up)
      return fail("Connection refused", "The call was given up");
    race_.every_address_failed = false;
    race_.error = ECONNABORTED;
  }
  // Those still under way were silent past the bound: they teach what a failed connect does.
  for (const int attempt : attempts_)
    close_socket(soap_, attempt);
  attempts_.clear();
  // The host moved, or its addresses are gone: the next connection asks for its name again. Not
  // when the client ended the connects, or the wait for a later family, itself (a change of
  // network, a call given up).
  if (race_.every_address_failed && !ended_by_pool_ && (pool_ == nullptr || !pool_->aborted()) && !given_up())
    lookup_->forget_failed();
  soap_->errnum = race_.error;
  // The sockets are closed by now: a connect the pool ended failed with ECONNABORTED.
  refused_ = race_.error == ETIMEDOUT || race_.error == ECONNREFUSED;
  return fail(race_.error == ETIMEDOUT ? "Timeout" : "Connection refused", "connect failed in tcp_connect()");
}

void Opening::close_attempt(int socket) {
  if (pool_ != nullptr)
    pool_->close_attempt(socket);
  else
    ::close(socket);
}

void Opening::close_attempts() {
  for (const int attempt : attempts_)
    close_attempt(attempt);
  attempts_.clear();
}

void Opening::leave_lookup(int socket) {
  lookup_->leave(socket);
  close_attempt(socket);
}

bool Opening::connect(const char *host, int port) {
  TunelarkAddresses first = resolve(host);
  if (first == nullptr)
    return false;
  deadline_ = std::chrono::steady_clock::now() + bound(soap_->connect_timeout);
  race_.next_turn = std::chrono::steady_clock::now();
  join(std::move(first));
  std::vector<pollfd> watch;
  for (;;) {
    // A family that answered since joins the turns.
    if (lookup_->ready()) {
      if (TunelarkAddresses later = lookup_->addresses())
        join(std::move(later));
    }
    if (take_turns(port))
      return won();
    if (!race_goes_on() || !wait_for_race(watch))
      return lost();
    if (settle_woken(watch))
      return won();
  }
}

template <class Done>
bool Opening::hold(Done done, Deadline until) {
  while (!done() && std::chrono::steady_clock::now() < until) {
    if (std::chrono::steady_clock::now() >= whole_)
      return fail("Timeout", "The way stayed the track start's");
    if (ended())
      return fail("Connection refused", "The connection was ended");
    pollfd watch{socket_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, std::min(50, poll_bound(std::min(until, whole_))));
    if (ready > 0)
      return turned_away("Connection reset", "The proxy closed the connection");
  }
  return true;
}

bool Opening::wait_for_way() {
  if (yield_way_.empty())
    return true;
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  const auto now = [] { return std::chrono::steady_clock::now(); };
  bool waited = false;
  const auto wait_until = [&](auto done, Deadline until) {
    if (done())
      return true;
    waited = true;
    return hold(done, until);
  };
  if (ask_ > 1) {
    if (!wait_until([&] { return !order.base_stream_on(yield_way_); },
                    now() + TunelarkTrackStartOrder::kLongestBaseStream))
      return false;
    const Deadline paused = now() + (ask_ - 1) * TunelarkTrackStartOrder::kPauseAfterRelease;
    if (!wait_until([&] { return now() >= paused; }, paused))
      return false;
  }
  if (!wait_until([&] { return order.way_open(yield_way_); }, now() + TunelarkTrackStartOrder::kLongestWait))
    return false;
  if (waited)
    deadline_ = std::min(whole_, now() + bound(soap_->connect_timeout));
  return true;
}

bool Opening::tunnel(const char *host, int port) {
  if (!wait_for_way())
    return false;
  std::string request = "CONNECT " + std::string(host) + ":" + std::to_string(port) + " HTTP/1.1\r\nHost: " +
                        std::string(host) + ":" + std::to_string(port) + "\r\n";
  if (soap_->proxy_userid != nullptr && soap_->proxy_passwd != nullptr) {
    const std::string pair = std::string(soap_->proxy_userid) + ":" + soap_->proxy_passwd;
    const char *encoded = soap_s2base64(soap_, reinterpret_cast<const unsigned char *>(pair.data()), nullptr,
                                        static_cast<int>(pair.size()));
    if (encoded != nullptr)
      request += "Proxy-Authorization: Basic " + std::string(encoded) + "\r\n";
  }
  request += "\r\n";
  for (size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait(POLLOUT))
        return turned_away("Timeout", "The proxy took no request");
    } else {
      return turned_away("Connection reset", "The proxy closed the connection");
    }
  }
  // The proxy's answer, read to the end of its head byte by byte: what follows is the server's.
  std::string head;
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    if (head.size() > 16384)
      return fail("HTTP error", "The proxy's answer is too long", SOAP_HTTP_ERROR);
    char byte;
    const ssize_t n = ::recv(socket_, &byte, 1, 0);
    if (n == 1) {
      head += byte;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait(POLLIN))
        return turned_away("Timeout", "The proxy did not answer");
    } else {
      return turned_away("Connection reset", "The proxy closed the connection");
    }
  }
  int status = 0;
  if (std::sscanf(head.c_str(), "HTTP/%*d.%*d %d", &status) != 1 || status != 200) {
    // Like the runtime, the proxy's status is the call's error.
    return turned_away("HTTP error", "The proxy refused the tunnel",
                       status >= 100 && status <= 599 ? status : SOAP_HTTP_ERROR);
  }
  return true;
}

bool Opening::handshake(const char *host, const std::string &endpoint) {
  ssl_ = SSL_new(soap_->ctx);
  if (ssl_ == nullptr || !SSL_set_fd(ssl_, socket_))
    return fail("SSL/TLS error", "Cannot set up TLS", SOAP_SSL_ERROR);
  in6_addr literal;
  const bool is_address = ::inet_pton(AF_INET, host, &literal) == 1 || ::inet_pton(AF_INET6, host, &literal) == 1;
  if (!is_address)
    SSL_set_tlsext_host_name(ssl_, host);
  SSL_set_ex_data(ssl_, home_index, new SessionHome{pool_, endpoint});
  if (pool_ != nullptr) {
    if (SSL_SESSION *session = pool_->take_session(endpoint, socket_)) {
      SSL_set_session(ssl_, session);
      SSL_SESSION_free(session);
    }
  }
  for (;;) {
    ERR_clear_error();
    const int result = SSL_connect(ssl_);
    if (result == 1)
      break;
    const int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
      if (!wait(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT))
        return turned_away("SSL/TLS error", ended() ? "The connection was ended" : "Timeout in the TLS handshake",
                           SOAP_SSL_ERROR);
      continue;
    }
    // The server closed or reset the connection before it was set up.
    if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) {
      ERR_clear_error();
      return turned_away("SSL/TLS error", "The connection closed in the TLS handshake", SOAP_SSL_ERROR);
    }
    // The library's own text, which tells an alert the service expects an upgrade for.
    char text[256] = "SSL_connect error";
    if (const unsigned long code = ERR_peek_error())
      ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    soap_set_sender_error(soap_, soap_strdup(soap_, text), "SSL_connect error in tcp_connect()", SOAP_SSL_ERROR);
    return false;
  }
  X509 *certificate = SSL_get1_peer_certificate(ssl_);
  const bool verified = certificate != nullptr && SSL_get_verify_result(ssl_) == X509_V_OK;
  // An address is matched against the certificate's iPAddress names, a name against its DNS
  // names (RFC 2818 section 3.1): X509_check_host never matches an address.
  const int matched =
      !verified    ? 0
      : is_address ? X509_check_ip_asc(certificate, host, 0)
                   : X509_check_host(certificate, host, 0, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr);
  const bool matches = matched == 1;
  X509_free(certificate);
  if (!verified)
    return fail("SSL/TLS error", "The server's certificate cannot be verified", SOAP_SSL_ERROR);
  if (!matches)
    return fail("SSL/TLS error", "The server's certificate is not for this host", SOAP_SSL_ERROR);
  return true;
}

// Opens a connection to the endpoint's `host` and `port` (through the context's proxy when it has
// one): connect, tunnel for TLS through a proxy, TLS handshake. The server's certificate is
// checked against the host with OpenSSL's X509_check_host: the subjectAltName names when there
// are any, the CN only when there are none (the media source would refuse such a certificate
// too); a host given as an address, against the certificate's addresses (X509_check_ip_asc). A
// mismatch closes the connection before any request byte is sent.
SOAP_SOCKET open_connection(struct soap *soap, const char *endpoint, const char *host, int port) {
  SigpipeHeldBack held;
  TunelarkConnectionPool *pool = pool_of(soap);
  if (pool != nullptr && pool->aborted()) {
    soap_set_sender_error(soap, "Connection refused", "The client is closing", SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
  }
  TunelarkSoap *owner = TunelarkSoap::owner_of(soap);
  // A TLS state left by a failed call still names that call's socket.
  if (soap->ssl != nullptr && !soap_valid_socket(soap->socket))
    tunelark::soap::close_connection(soap);
  const TunelarkConnectionKey key = tunelark_connection_key(soap);
  if (pool != nullptr && owner != nullptr && owner->extra() && pool->refuses_extra(key)) {
    soap_set_sender_error(soap, "Connection refused", "The way turns extra connections away", SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
  }
  if (owner != nullptr && owner->given_up(soap)) {
    soap_set_sender_error(soap, "Connection refused", "The call was given up", SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
  }
  if (owner != nullptr)
    owner->opening();
  soap->errnum = 0;
  const bool tls = endpoint != nullptr && std::strncmp(endpoint, "https:", 6) == 0;
  const bool proxied = soap->proxy_host != nullptr && *soap->proxy_host != '\0';
  // A tunnel of a use beside a track start yields to the start's base stream on the same proxy
  // (Opening::wait_for_way): the track cannot play without it, while the call can wait.
  const std::string yield_way =
      tls && proxied && owner != nullptr && !owner->track_start_own() ? key.first_hop() : std::string();
  for (int ask = 1;; ++ask) {
    // When the attempt began: a refusal teaches the pool only beside a connection that answered
    // since (TunelarkConnectionPool::note_refused).
    timespec began{};
    clock_gettime(CLOCK_BOOTTIME, &began);
    Opening opening(soap, pool, yield_way, ask);
    if (owner != nullptr)
      owner->mark_connecting(soap, true);
    const bool connected = opening.connect(proxied ? soap->proxy_host : host, proxied ? soap->proxy_port : port);
    // From here the server (or the proxy) answers: the call waits for it, not for the way.
    if (connected && owner != nullptr)
      owner->connection_made(soap);
    const bool opened = connected && (!tls || !proxied || opening.tunnel(host, port)) &&
                        (!tls || opening.handshake(host, key.endpoint()));
    if (owner != nullptr)
      owner->mark_connecting(soap, false);
    if (opened) {
      const SOAP_SOCKET socket = opening.finish();
      if (pool != nullptr)
        pool->made(socket, key);
      if (owner != nullptr)
        owner->connected();
      return socket;
    }
    // A given-up call was ended here: that says nothing of the way.
    if (owner != nullptr && owner->given_up(soap))
      return SOAP_INVALID_SOCKET;
    if (pool != nullptr && opening.refused())
      pool->note_refused(key, began);
    // Turned away while the start's base stream held the way: nothing of the request went, and
    // it is asked again once the base stream lets go (kAsksAfterRelease asks in all).
    if (!yield_way.empty() && opening.refused() && ask < TunelarkTrackStartOrder::kAsksAfterRelease &&
        TunelarkTrackStartOrder::get().base_stream_on(yield_way)) {
      soap->error = SOAP_OK;
      continue;
    }
    // Nothing of the request went: one the pool's end stopped may go once more.
    if (owner != nullptr && opening.ended_by_pool())
      owner->note_ended_before_request(soap);
    return SOAP_INVALID_SOCKET;
  }
}

// Whether the context's kept connection may carry the next call; SOAP_OK when it may (or when
// there is none). Replaces the runtime's test, which reads a TLS connection with unread records
// as dead.
int poll_kept_connection(struct soap *soap) {
  if (!soap_valid_socket(soap->socket))
    return SOAP_OK;
  return tunelark_connection_usable(TunelarkConnection{soap->socket, soap->ssl}) ? SOAP_OK : SOAP_EOF;
}

}  // namespace

void tunelark_connection_install(struct soap *soap) {
  static std::once_flag indices;
  std::call_once(indices, [] { home_index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, free_home); });
  if (soap->ctx != nullptr) {
    SSL_CTX_set_session_cache_mode(soap->ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(soap->ctx, on_new_session);
  }
  runtime_send = soap->fsend;
  runtime_recv = soap->frecv;
  soap->fopen = open_connection;
  soap->fpoll = poll_kept_connection;
  soap->fclose = close_without_waiting;
  soap->fclosesocket = close_socket;
  soap->fsend = send_held_back;
  soap->frecv = recv_held_back;
  // Plain sockets need no signal mask for that: the runtime passes these flags to send().
  soap->socket_flags = MSG_NOSIGNAL;
}

TunelarkConnectionKey tunelark_connection_key(const struct soap *soap) {
  TunelarkConnectionKey key;
  key.host = soap->host;
  key.port = soap->port;
  // The runtime keeps the endpoint only until the request is out; a connection it carried is
  // known by its TLS state.
  key.tls = soap->ssl != nullptr || std::strncmp(soap->endpoint, "https:", 6) == 0;
  if (soap->proxy_host != nullptr && *soap->proxy_host != '\0')
    key.proxy = std::string(soap->proxy_host) + ":" + std::to_string(soap->proxy_port);
  return key;
}

bool tunelark_connection_usable(const TunelarkConnection &connection) {
  SigpipeHeldBack held;  // SSL_peek may write, as any TLS read may
  pollfd watch{connection.socket, POLLIN, 0};
  const int ready = ::poll(&watch, 1, 0);
  if (ready == 0)
    return true;
  if (ready < 0 || (watch.revents & (POLLERR | POLLHUP | POLLNVAL)))
    return false;
  const int flags = ::fcntl(connection.socket, F_GETFL);
  ::fcntl(connection.socket, F_SETFL, flags | O_NONBLOCK);
  bool usable;
  char byte;
  if (connection.ssl != nullptr) {
    const int peeked = SSL_peek(connection.ssl, &byte, 1);
    usable = peeked <= 0 && SSL_get_error(connection.ssl, peeked) == SSL_ERROR_WANT_READ;
    ERR_clear_error();
  } else {
    usable = ::recv(connection.socket, &byte, 1, MSG_PEEK) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  ::fcntl(connection.socket, F_SETFL, flags);
  return usable;
}

void tunelark_tls_close_without_waiting(TunelarkConnection &connection) {
  if (connection.ssl == nullptr)
    return;
  SigpipeHeldBack held;
  if (connection.socket >= 0) {
    const int flags = ::fcntl(connection.socket, F_GETFL);
    ::fcntl(connection.socket, F_SETFL, flags | O_NONBLOCK);
    SSL_shutdown(connection.ssl);
  }
  // Marked as shut down both ways, so that OpenSSL keeps the session for resumption.
  SSL_set_shutdown(connection.ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
  ERR_clear_error();
  SSL_free(connection.ssl);
  connection.ssl = nullptr;
}
