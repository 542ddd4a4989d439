// The addresses of the hosts the process connects to, each name resolved once and kept for a
// while, as libcurl keeps its answers, for every network stack of the process.
#pragma once

#include <array>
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

// A host's resolutions, IPv6's then IPv4's; none for a family not asked for.
using TunelarkHostResolutions = std::array<std::shared_ptr<TunelarkResolution>, 2>;

// What the process learned of names: per host name (whatever the port) and address family, the
// resolution under way or its answer. The families are asked apart (host_lookup.h).
// - Owner: the process, one for all (get()): the client's connections (connection.cc), the base
//   stream's network source through GLib's default resolver (glib_resolver.h) and the pictures'
//   downloads (app/network/curl_names.h) all resolve through it.
// - Evidence: getaddrinfo's answer with at least one address; an answer that the host has no
//   address of one family (EAI_NONAME, EAI_NODATA, EAI_ADDRFAMILY) while the host's other family
//   is asked, has addresses, failed, or is not asked yet (GLib's connect asks the families in two
//   lookups, one right after the other): the host is there without addresses of this family.
//   Such answers of both families (the name has none) are not kept, nor is a failure to answer
//   (EAI_AGAIN, a server failure; any other error), which tells nothing of the host: the next
//   lookup asks that family again, rather than wait for the other family alone.
// - Forgotten: kTunelarkNameLifetime after the answer came (on CLOCK_BOOTTIME, so a suspend
//   counts); a failure to answer, and an answer that the host has no address once the other
//   family's says so too, at the next lookup; at every change of connectivity (forget(), from the
//   client's connection pool: the old network's name service may have answered differently, and
//   a resolution held there is left to its thread); and when none of its addresses took a
//   connection (forget_failed(): the host moved, and its old addresses refuse, and the other
//   family's answer that it has no address goes with them; forget_answer() when a connection that
//   cannot say which answer it used, the base stream's, failed before any answer).
// A lookup of a name and family being resolved joins that resolution, so a track start's
// connections ask once; an answer that comes after every waiter gave up is kept for the next
// lookup. Any thread; mutex_ guards entries_ and lifetime_ (a resolution's own lock is taken under
// it, never the reverse).
class TunelarkNameCache {
 public:
  // The process's names.
  static TunelarkNameCache &get();

  TunelarkNameCache() = default;
  TunelarkNameCache(const TunelarkNameCache &) = delete;
  TunelarkNameCache &operator=(const TunelarkNameCache &) = delete;

  // The resolutions of `host`'s addresses of the families asked, IPv6's (`ipv6`) and IPv4's
  // (`ipv4`), in that order, none for a family not asked: for each, the kept answer, the
  // resolution under way, or one started now. One lookup's families are taken under one lock,
  // so that no other lookup comes between them.
  TunelarkHostResolutions resolve(const char *host, bool ipv6, bool ipv4);
  // Not one of the addresses of `resolution`, a resolve(host, ...)'s answer, took a connection:
  // it is forgotten, if it is still the one kept, and the next lookup asks again.
  void forget_failed(const std::string &host, const std::shared_ptr<TunelarkResolution> &resolution);
  // Forgets the answers kept for `host`, whichever they are (one under way is left to its
  // lookups): a connection that used them failed and cannot say which answer it had.
  void forget_answer(const std::string &host);
  // Forgets every answer and every resolution under way (a change of connectivity).
  void forget();
  // For tests: how long an answer is kept (kTunelarkNameLifetime).
  void set_lifetime(std::chrono::milliseconds lifetime);
  std::chrono::milliseconds lifetime();

 private:
  // A host name and an address family.
  using Key = std::pair<std::string, int>;

  // Whether the kept `resolution` of `key` may serve a lookup now (see Evidence, Forgotten). Under
  // mutex_, as every function named _locked.
  bool kept_locked(const Key &key, const TunelarkResolution &resolution) const;
  // The entry of `key`'s host's other family; entries_.end() when there is none.
  std::map<Key, std::shared_ptr<TunelarkResolution>>::const_iterator other_family_locked(const Key &key) const;

  std::mutex mutex_;
  std::map<Key, std::shared_ptr<TunelarkResolution>> entries_;
  std::chrono::milliseconds lifetime_ = kTunelarkNameLifetime;
};
