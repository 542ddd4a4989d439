// Resolved names, kept for a while.
#include "client/name_cache.h"

#include <netdb.h>
#include <sys/socket.h>

#include <vector>

TunelarkNameCache &TunelarkNameCache::get() {
  // Never destroyed: a resolver's thread or a lookup may still come at exit.
  static auto *names = new TunelarkNameCache;
  return *names;
}

namespace {

// Whether the answer says that the host has no address of the family: the name service knows no
// such name (EAI_NONAME), or the name has none of the family (EAI_NODATA: glibc's answer for a
// name whose addresses are all of the other family), or the host is a literal of the other family
// (EAI_ADDRFAMILY). Any other error is a failure to answer (EAI_AGAIN, a server failure or a
// time-out; EAI_FAIL; a system error), which tells nothing of the host.
bool answered_no_address(const TunelarkResolution &resolution) {
  if (!resolution.answered() || resolution.addresses() != nullptr)
    return false;
  const int error = resolution.error();
  return error == EAI_NONAME || error == EAI_NODATA || error == EAI_ADDRFAMILY;
}

}  // namespace

std::map<TunelarkNameCache::Key, std::shared_ptr<TunelarkResolution>>::const_iterator
TunelarkNameCache::other_family_locked(const Key &key) const {
  return entries_.find({key.first, key.second == AF_INET ? AF_INET6 : AF_INET});
}

bool TunelarkNameCache::kept_locked(const Key &key, const TunelarkResolution &resolution) const {
  if (!resolution.answered())
    return true;  // joined
  if (resolution.age() >= lifetime_)
    return false;
  if (resolution.addresses() != nullptr)
    return true;
  // A failure to answer is asked again by the next lookup: the name service may answer it then,
  // and a lookup that took it would wait for the other family alone.
  if (!answered_no_address(resolution))
    return false;
  // The host has none of this family, unless the other family has none either: then the name has
  // none, for now.
  const auto other = other_family_locked(key);
  return other == entries_.end() || !answered_no_address(*other->second);
}

TunelarkHostResolutions TunelarkNameCache::resolve(const char *host, bool ipv6, bool ipv4) {
  std::lock_guard lock(mutex_);
  std::vector<Key> stale;
  for (const auto &[key, resolution] : entries_) {
    if (!kept_locked(key, *resolution))
      stale.push_back(key);
  }
  for (const Key &key : stale)
    entries_.erase(key);
  TunelarkHostResolutions found;
  const std::array<std::pair<bool, int>, 2> asked = {{{ipv6, AF_INET6}, {ipv4, AF_INET}}};
  for (size_t i = 0; i < found.size(); ++i) {
    if (!asked[i].first)
      continue;
    std::shared_ptr<TunelarkResolution> &kept = entries_[{host, asked[i].second}];
    if (kept == nullptr)
      kept = TunelarkResolution::start(host, asked[i].second);
    found[i] = kept;
  }
  return found;
}

void TunelarkNameCache::forget_failed(const std::string &host, const std::shared_ptr<TunelarkResolution> &resolution) {
  std::lock_guard lock(mutex_);
  const Key key{host, resolution->family()};
  // Only that answer: a newer one came meanwhile from another lookup.
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second != resolution)
    return;
  // The other family's answer that it has no address told of a host that is no longer there.
  if (const auto other = other_family_locked(key); other != entries_.end() && answered_no_address(*other->second))
    entries_.erase(other);
  entries_.erase(found);
}

void TunelarkNameCache::forget_answer(const std::string &host) {
  std::lock_guard lock(mutex_);
  for (const int family : {AF_INET6, AF_INET}) {
    if (auto found = entries_.find({host, family}); found != entries_.end() && found->second->answered())
      entries_.erase(found);
  }
}

void TunelarkNameCache::forget() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void TunelarkNameCache::set_lifetime(std::chrono::milliseconds lifetime) {
  std::lock_guard lock(mutex_);
  lifetime_ = lifetime;
}

std::chrono::milliseconds TunelarkNameCache::lifetime() {
  std::lock_guard lock(mutex_);
  return lifetime_;
}
