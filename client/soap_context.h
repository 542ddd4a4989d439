// One SOAP context of the service client with the lock that makes it carry one call at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

struct soap;

// HTTP proxy settings as the client keeps them; a missing host means no proxy.
struct TunelarkProxy {
  std::optional<std::string> host;
  int port = 0;
  std::optional<std::string> user;
  std::optional<std::string> password;
};

// A kept connection idle longer than this is closed rather than used: see docs/network.md.
inline constexpr std::chrono::seconds kTunelarkKeptConnectionIdleLimit{30};

// Owns a runtime context and its lock. The proxy texts the context points to are this
// object's own copies, replaced only under the lock, so a call in progress never sees them freed.
class TunelarkSoap {
 public:
  // Takes ownership of `context`.
  explicit TunelarkSoap(struct soap *context);
  ~TunelarkSoap();
  TunelarkSoap(const TunelarkSoap &) = delete;
  TunelarkSoap &operator=(const TunelarkSoap &) = delete;

  // The runtime context; use it only while holding mutex() (see TunelarkSoapCall).
  struct soap *context() const {
    return context_;
  }
  std::mutex &mutex() { return mutex_; }

  // Points the context at copies of `proxy` and closes its kept connection; takes the lock.
  void set_proxy(const TunelarkProxy &proxy);

  // Drops the kept connection before the next call on this context: after a change of
  // connectivity it is most likely dead, though nothing shows it until a call waits on it.
  // Any thread; never waits for the call under way.
  void drop_connection_before_next_call() { drop_pending_ = true; }
  bool drop_pending() const { return drop_pending_; }

  // Ends the call under way on this context, if any, without waiting for it, and makes every
  // later call fail at once with a network error: for a client that is going away. The
  // connection's socket is shut down, not closed (the calling thread still owns the descriptor),
  // so a blocked send or receive returns at once. A connect under way is not cut short; it fails
  // when it completes. Any thread; never waits for the context's lock.
  void abort();
  bool aborted() const;

  // Called from the context's runtime callbacks, on the thread that holds the context's lock:
  // a new connection's socket, which abort() may shut down from now on (false, with the socket
  // left open, when the context was aborted); closing a socket, which abort() forgets first.
  bool adopt_socket(int socket);
  void close_socket(int socket);

 private:
  friend class TunelarkSoapCall;
  // Around each call, under the lock: a kept connection that is to be dropped, or that has been
  // idle too long, goes before the call; the end of the call starts the idle time.
  void begin_call();
  void end_call();

  struct soap *context_;
  std::mutex mutex_;
  TunelarkProxy proxy_;  // guarded by mutex_
  // When the last call ended; guarded by mutex_.
  std::chrono::steady_clock::time_point idle_since_ = std::chrono::steady_clock::now();
  std::atomic<bool> drop_pending_{false};
  // socket_mutex_ guards socket_ and aborted_; it is held while the socket is closed, so that
  // abort() never shuts down a descriptor number that was closed and handed out again.
  mutable std::mutex socket_mutex_;
  int socket_ = -1;  // the connection's socket, -1 when none
  bool aborted_ = false;
};

// Holds a context for one call: locks it on creation; on leaving, releases the call's data in
// the context (after the caller has copied what it needs) and unlocks.
class TunelarkSoapCall {
 public:
  explicit TunelarkSoapCall(TunelarkSoap &soap);
  ~TunelarkSoapCall();
  TunelarkSoapCall(const TunelarkSoapCall &) = delete;
  TunelarkSoapCall &operator=(const TunelarkSoapCall &) = delete;

  struct soap *get() const {
    return soap_.context();
  }

 private:
  TunelarkSoap &soap_;
  std::lock_guard<std::mutex> lock_;
};
