// Name resolution that a call can leave behind. getaddrinfo cannot be ended, so a name is resolved
// on a detached thread of its own that shares the question and the answer with its waiters (as
// libcurl's threaded resolver does): a waiter that is ended goes without waiting, and the thread
// finishes on its own, or is dropped with the process at exit. Any number of waiters may watch one
// resolution, each on a socket of its own, and one waiter several (host_lookup.h: a host's two
// address families). Internal to the client library.
#pragma once

#include <netdb.h>
#include <sys/socket.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Addresses as getaddrinfo gives them, shared by whoever holds them. They carry no port: each
// connection puts its own in (tunelark_address_with_port).
using TunelarkAddresses = std::shared_ptr<const addrinfo>;

// `address` with `port`, ready to connect to.
sockaddr_storage tunelark_address_with_port(const addrinfo &address, int port);

// One resolution of a host name's addresses of one family (AF_INET or AF_INET6) for stream
// sockets, shared by the resolving thread, the lookups that wait for it and the process's name
// cache (name_cache.h). The families are asked apart, so that one whose questions go unanswered
// holds nothing up. Any thread.
class TunelarkResolution {
 public:
  // Starts resolving `host`'s addresses of `family`: a literal address is answered at once, with
  // no thread (without addresses when it is of the other family); a name on a detached thread.
  // Without a thread the resolution is answered at once, with no addresses, as a temporary failure.
  static std::shared_ptr<TunelarkResolution> start(const char *host, int family);

  // The question alone, for start(), which resolves it.
  TunelarkResolution(const char *host, int family);
  // Closes the waiters' ends still held (none once answered).
  ~TunelarkResolution();
  TunelarkResolution(const TunelarkResolution &) = delete;
  TunelarkResolution &operator=(const TunelarkResolution &) = delete;

  // Watches for the answer on behalf of the waiter whose end of a socket pair is `waiter_end`:
  // `thread_end`, the other end or a duplicate of it, which this takes, is shut down for writing
  // and closed when the answer comes, so that the waiter's end reads end of file (a duplicate
  // shut down does that for every resolution the waiter watches). False, with `thread_end` shut
  // down and closed at once, when the answer is in already.
  bool watch(int waiter_end, int thread_end);
  // The waiter of `waiter_end` goes, with or without the answer: the end this holds for it is
  // closed now rather than when the answer comes, which may be never. Before the waiter closes
  // its own end, whose number may be handed out again.
  void leave(int waiter_end);

  // The family asked for.
  int family() const { return family_; }
  // Whether the answer is in, the addresses (empty when the host has none of the family, or
  // before), and getaddrinfo's result (0 with addresses; EAI_AGAIN for a temporary failure).
  bool answered() const;
  TunelarkAddresses addresses() const;
  int error() const;
  // How long ago the answer came, on CLOCK_BOOTTIME (a suspend counts); zero before.
  std::chrono::nanoseconds age() const;

 private:
  // The resolving thread's work (resolver.cc): getaddrinfo, then answer(). `share` is the
  // thread's own std::shared_ptr to the resolution, which it frees.
  static void *resolve_apart(void *share);
  // Stores the answer and wakes every waiter; once, by the resolving thread or by start().
  void answer(addrinfo *found, int error);

  const std::string host_;
  const int family_;
  mutable std::mutex mutex_;
  bool answered_ = false;        // guarded by mutex_
  TunelarkAddresses addresses_;  // guarded by mutex_
  int error_ = 0;                // guarded by mutex_
  timespec answered_at_{};       // guarded by mutex_
  // The end this holds for each waiter, shut down when the answer is in (end of file is the
  // signal), or closed when its waiter leaves. Guarded by mutex_.
  struct Waiter {
    int waiter_end;
    int thread_end;
  };
  std::vector<Waiter> waiters_;
};
