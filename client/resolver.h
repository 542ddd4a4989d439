// Name resolution that a call can leave behind. getaddrinfo cannot be ended, so a name is resolved
// on a detached thread of its own that shares the question and the answer with the caller (as
// libcurl's threaded resolver does): a call that is ended goes without waiting, and the thread
// finishes on its own, or is dropped with the process at exit. Internal to the client library.
#pragma once

#include <netdb.h>

#include <memory>

// Addresses as getaddrinfo gives them.
using TunelarkAddresses = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// One resolution of host:port for a stream socket. Made, waited for and read on one thread, the
// call's; the resolving thread touches only the shared part.
class TunelarkResolution {
 public:
  // Starts resolving. A literal address is answered at once, with no thread.
  TunelarkResolution(const char *host, int port);
  // Leaves a resolution under way to its thread, which frees the answer nobody took.
  ~TunelarkResolution();
  TunelarkResolution(const TunelarkResolution &) = delete;
  TunelarkResolution &operator=(const TunelarkResolution &) = delete;

  // A socket that reads end of file once the answer is in, for the caller to wait on and close;
  // -1 when there is nothing to wait for (answered at once, or no thread could be started).
  int take_signal();
  // The addresses once the answer is in; empty when the host has none, or the answer is not in.
  TunelarkAddresses take_addresses();

  // The part the resolving thread shares (resolver.cc).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  TunelarkAddresses literal_{nullptr, freeaddrinfo};
  int signal_ = -1;
};
