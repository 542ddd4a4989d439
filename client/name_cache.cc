// Resolved names, kept for a while.
#include "client/name_cache.h"

#include <time.h>

namespace {

// Whether an answer given at `since` (CLOCK_BOOTTIME) is still to be used.
bool fresh(const timespec &since, std::chrono::milliseconds lifetime) {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const auto age =
      std::chrono::seconds(now.tv_sec - since.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - since.tv_nsec);
  return age < lifetime;
}

}  // namespace

TunelarkNameCache &TunelarkNameCache::get() {
  // Never destroyed: a resolver's thread or a lookup may still come at exit.
  static auto *names = new TunelarkNameCache;
  return *names;
}

std::shared_ptr<TunelarkResolution> TunelarkNameCache::resolve(const char *host) {
  std::lock_guard lock(mutex_);
  // An answer without addresses, or past its lifetime, is asked anew; one under way is joined.
  std::erase_if(entries_, [this](const auto &entry) {
    const TunelarkResolution &resolution = *entry.second;
    return resolution.answered() && (resolution.addresses() == nullptr || !fresh(resolution.answered_at(), lifetime_));
  });
  std::shared_ptr<TunelarkResolution> &kept = entries_[host];
  if (kept == nullptr)
    kept = TunelarkResolution::start(host);
  return kept;
}

void TunelarkNameCache::forget_failed(const std::string &host, const std::shared_ptr<TunelarkResolution> &resolution) {
  std::lock_guard lock(mutex_);
  // Only that answer: a newer one came meanwhile from another lookup.
  if (auto found = entries_.find(host); found != entries_.end() && found->second == resolution)
    entries_.erase(found);
}

void TunelarkNameCache::forget_answer(const std::string &host) {
  std::lock_guard lock(mutex_);
  if (auto found = entries_.find(host); found != entries_.end() && found->second->answered())
    entries_.erase(found);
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
