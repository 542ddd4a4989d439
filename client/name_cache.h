// The addresses of the hosts the client's connections go to, each name resolved once and kept
// for a while, as libcurl keeps its answers. Internal to the client library.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "client/resolver.h"

// A resolved name is kept this long after its answer came (libcurl: 60 s): long enough for every
// connection of a track start and of a page, short enough to follow a host that moves.
inline constexpr std::chrono::seconds kTunelarkNameLifetime{60};

// What the client learned of names: per host and port, the resolution under way or its answer.
// - Owner: the client's connection pool (TunelarkConnectionPool::names), one per client.
// - Evidence: getaddrinfo's answer with at least one address; a failed resolution is not kept,
//   and the next call asks again.
// - Forgotten: kTunelarkNameLifetime after the answer came (on CLOCK_BOOTTIME, so a suspend
//   counts), and at every change of connectivity (forget(): the old network's name service may
//   have answered differently, and a resolution held there is left to its thread).
// A call for a name being resolved joins that resolution, so a track start's connections ask
// once; an answer that comes after every waiter gave up is kept for the next call. Any thread;
// mutex_ guards entries_ and lifetime_ (a resolution's own lock is taken under it, never the
// reverse).
class TunelarkNameCache {
 public:
  TunelarkNameCache() = default;
  TunelarkNameCache(const TunelarkNameCache &) = delete;
  TunelarkNameCache &operator=(const TunelarkNameCache &) = delete;

  // The resolution of host:port: the kept answer, the resolution under way, or one started now.
  std::shared_ptr<TunelarkResolution> resolve(const char *host, int port);
  // Forgets every answer and every resolution under way (a change of connectivity).
  void forget();
  // For tests: how long an answer is kept (kTunelarkNameLifetime).
  void set_lifetime(std::chrono::milliseconds lifetime);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::shared_ptr<TunelarkResolution>> entries_;
  std::chrono::milliseconds lifetime_ = kTunelarkNameLifetime;
};
