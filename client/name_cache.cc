// Resolved names, kept for a while.
#include "client/name_cache.h"

#include <sys/socket.h>

#include <vector>

TunelarkNameCache &TunelarkNameCache::get() {
  // Never destroyed: a resolver's thread or a lookup may still come at exit.
  static auto *names = new TunelarkNameCache;
  return *names;
}

std::shared_ptr<TunelarkResolution> TunelarkNameCache::resolve(const char *host, int family) {
  std::lock_guard lock(mutex_);
  auto fresh = [this](const TunelarkResolution &resolution) { return resolution.age() < lifetime_; };
  auto usable = [&](const TunelarkResolution &resolution) {
    return resolution.answered() && resolution.addresses() != nullptr && fresh(resolution);
  };
  // An answer past its lifetime is asked anew, and so is one without addresses unless the host's
  // other family has some; one under way is joined.
  std::vector<Key> stale;
  for (const auto &[key, resolution] : entries_) {
    if (!resolution->answered() || usable(*resolution))
      continue;
    const auto other = entries_.find({key.first, key.second == AF_INET ? AF_INET6 : AF_INET});
    if (!fresh(*resolution) || other == entries_.end() || !usable(*other->second))
      stale.push_back(key);
  }
  for (const Key &key : stale)
    entries_.erase(key);
  std::shared_ptr<TunelarkResolution> &kept = entries_[{host, family}];
  if (kept == nullptr)
    kept = TunelarkResolution::start(host, family);
  return kept;
}

void TunelarkNameCache::forget_failed(const std::string &host, const std::shared_ptr<TunelarkResolution> &resolution) {
  std::lock_guard lock(mutex_);
  // Only that answer: a newer one came meanwhile from another lookup.
  if (auto found = entries_.find({host, resolution->family()}); found != entries_.end() && found->second == resolution)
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
