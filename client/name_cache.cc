// Resolved names, kept for a while.
#include "client/name_cache.h"

#include <sys/socket.h>

#include <vector>

TunelarkNameCache &TunelarkNameCache::get() {
  // Never destroyed: a resolver's thread or a lookup may still come at exit.
  static auto *names = new TunelarkNameCache;
  return *names;
}

namespace {

bool answered_without_addresses(const TunelarkResolution &resolution) {
  return resolution.answered() && resolution.addresses() == nullptr;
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
  // Without addresses: the host may have none of this family, unless the other family has none
  // either.
  const auto other = other_family_locked(key);
  return other == entries_.end() || !answered_without_addresses(*other->second);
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
  // The other family's answer without addresses told of a host that is no longer there.
  if (const auto other = other_family_locked(key); other != entries_.end() && answered_without_addresses(*other->second))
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
