// Name resolution that a call can leave behind. getaddrinfo cannot be ended, so a name is resolved
// on a detached thread of its own that shares the question and the answer with its waiters (as
// libcurl's threaded resolver does): a waiter that is ended goes without waiting, and the thread
// finishes on its own, or is dropped with the process at exit. Any number of calls may wait for
// one resolution, each on a socket of its own. Internal to the client library.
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

// One resolution of a host name for stream sockets, shared by the resolving thread, the calls
// that wait for it and the process's name cache (name_cache.h). Any thread.
class TunelarkResolution {
 public:
  // Starts resolving `host`: a literal address is answered at once, with no thread; a name on a
  // detached thread. Without a thread the resolution is answered at once, with no addresses.
  static std::shared_ptr<TunelarkResolution> start(const char *host);

  // The question alone, for start(), which resolves it.
  explicit TunelarkResolution(const char *host);
  // Closes the waiters' ends still open (none once answered).
  ~TunelarkResolution();
  TunelarkResolution(const TunelarkResolution &) = delete;
  TunelarkResolution &operator=(const TunelarkResolution &) = delete;

  // A socket of one waiter's own that reads end of file once the answer is in, for that waiter to
  // wait on, then to leave() and close; -1 when the answer is in already (or no socket can be
  // made, when the waiter takes what there is).
  int wait_socket();
  // The waiter of `socket` goes, with or without the answer: the thread's end of it is closed
  // now rather than when the answer comes, which may be never. Before the waiter closes its own
  // end, whose number may be handed out again.
  void leave(int socket);
  // Waits for the answer on a socket of its own (above) for at most `bound`, and less when
  // `cancel` (a descriptor, or -1) becomes readable; whether the answer is in.
  bool wait(std::chrono::milliseconds bound, int cancel = -1);

  // Whether the answer is in, and the addresses (empty when the host has none, or before).
  bool answered() const;
  TunelarkAddresses addresses() const;
  // When the answer came, on CLOCK_BOOTTIME; zero before.
  timespec answered_at() const;

 private:
  // The resolving thread's work (resolver.cc): getaddrinfo, then answer(). `share` is the
  // thread's own std::shared_ptr to the resolution, which it frees.
  static void *resolve_apart(void *share);
  // Stores the answer and wakes every waiter; once, by the resolving thread or by start().
  void answer(addrinfo *found);

  const std::string host_;
  mutable std::mutex mutex_;
  bool answered_ = false;        // guarded by mutex_
  TunelarkAddresses addresses_;  // guarded by mutex_
  timespec answered_at_{};       // guarded by mutex_
  // The thread's end of each waiter's socket, closed when the answer is in (end of file is the
  // signal), or when its waiter leaves. Guarded by mutex_.
  struct Waiter {
    int waiter_end;
    int thread_end;
  };
  std::vector<Waiter> waiters_;
};
