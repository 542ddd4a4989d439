// Name resolution on a thread of its own.
#include "client/resolver.h"

#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Fixing the socket type makes getaddrinfo list an address once rather than once per socket type.
addrinfo stream_hints(int family, int flags) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

TunelarkAddresses shared_addresses(addrinfo *found) {
  // A shared_ptr built from a null pointer with a deleter still runs that deleter, so freeaddrinfo
  // would be called on null.
  if (found == nullptr)
    return nullptr;
  return TunelarkAddresses(found, freeaddrinfo);
}

// The waiter's end reads end of file; the duplicates of `thread_end` other resolutions hold
// shut down with it.
void wake(int thread_end) {
  ::shutdown(thread_end, SHUT_WR);
  ::close(thread_end);
}

}  // namespace

sockaddr_storage tunelark_address_with_port(const addrinfo &address, int port) {
  sockaddr_storage target{};
  std::memcpy(&target, address.ai_addr, std::min<size_t>(address.ai_addrlen, sizeof target));
  // Ports are stored in network byte order: 443 (0x01BB) becomes the bytes 01 BB. An address of
  // another family comes back without the port.
  if (target.ss_family == AF_INET)
    reinterpret_cast<sockaddr_in &>(target).sin_port = htons(uint16_t(port));
  else if (target.ss_family == AF_INET6)
    reinterpret_cast<sockaddr_in6 &>(target).sin6_port = htons(uint16_t(port));
  return target;
}

TunelarkResolution::TunelarkResolution(const char *host, int family) : host_(host), family_(family) {}

// Takes no lock: the resolving thread holds a share until answer() has returned, so no other owner
// is left here.
TunelarkResolution::~TunelarkResolution() {
  for (const Waiter &waiter : waiters_)
    ::close(waiter.thread_end);
}

std::shared_ptr<TunelarkResolution> TunelarkResolution::start(const char *host, int family) {
  auto resolution = std::make_shared<TunelarkResolution>(host, family);
  const addrinfo numeric = stream_hints(family, AI_NUMERICHOST);
  addrinfo *literal = nullptr;
  // A literal of the other family fails with EAI_ADDRFAMILY: answered, without addresses.
  const int found = ::getaddrinfo(host, nullptr, &numeric, &literal);
  // EAI_NONAME means that `host` is no literal address, the one result that needs the thread; any
  // other result, errors included, is final.
  if (found != EAI_NONAME) {
    resolution->answer(found == 0 ? literal : nullptr, found);
    return resolution;
  }
  // The thread owns a share of the question and the answer: whoever lets go last frees them.
  auto *share = new std::shared_ptr<TunelarkResolution>(resolution);
  pthread_attr_t detached;
  pthread_attr_init(&detached);
  pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &detached, resolve_apart, share) == 0;
  pthread_attr_destroy(&detached);
  if (!started) {
    // No thread took the share over, so it is freed here; otherwise resolve_apart() frees it.
    delete share;
    resolution->answer(nullptr, EAI_AGAIN);
  }
  return resolution;
}

void *TunelarkResolution::resolve_apart(void *share) {
  // Keeps the resolution alive through answer() even if every waiter has let go; its destructor
  // may then run on this thread.
  std::unique_ptr<std::shared_ptr<TunelarkResolution>> self(static_cast<std::shared_ptr<TunelarkResolution> *>(share));
  TunelarkResolution &resolution = **self;
  const addrinfo hints = stream_hints(resolution.family_, 0);
  addrinfo *found = nullptr;
  const int error = ::getaddrinfo(resolution.host_.c_str(), nullptr, &hints, &found);
  resolution.answer(error == 0 ? found : nullptr, error);
  return nullptr;
}

void TunelarkResolution::answer(addrinfo *found, int error) {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  std::vector<Waiter> waking;
  {
    std::lock_guard lock(mutex_);
    addresses_ = shared_addresses(found);
    error_ = error;
    answered_at_ = now;
    answered_ = true;
    // Emptied under the same lock that sets `answered_`, so a waiter is either woken from this
    // list or turned away by watch(), and its end is closed once.
    waking.swap(waiters_);
  }
  // Nothing is written: end of file is the signal.
  for (const Waiter &waiter : waking)
    wake(waiter.thread_end);
}

bool TunelarkResolution::watch(int waiter_end, int thread_end) {
  {
    std::lock_guard lock(mutex_);
    if (!answered_) {
      waiters_.push_back({waiter_end, thread_end});
      return true;
    }
  }
  wake(thread_end);
  return false;
}

void TunelarkResolution::leave(int waiter_end) {
  int thread_end = -1;
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(waiters_.begin(), waiters_.end(),
                              [waiter_end](const Waiter &w) { return w.waiter_end == waiter_end; });
    // answer() has taken the end and closes it; closing it here too could hit a descriptor number
    // already reused.
    if (found == waiters_.end())
      return;
    // The end is closed without a shutdown, which would also reach its duplicates and make the
    // waiter's other resolutions look answered.
    thread_end = found->thread_end;
    waiters_.erase(found);
  }
  ::close(thread_end);
}

bool TunelarkResolution::answered() const {
  std::lock_guard lock(mutex_);
  return answered_;
}

TunelarkAddresses TunelarkResolution::addresses() const {
  std::lock_guard lock(mutex_);
  return addresses_;
}

// Zero before the answer as well, so it means success only once answered() is true.
int TunelarkResolution::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::chrono::nanoseconds TunelarkResolution::age() const {
  timespec since{};
  {
    std::lock_guard lock(mutex_);
    if (!answered_)
      return {};
    since = answered_at_;
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  // The nanosecond part may be negative and the sum still holds: from 10 s 900000000 ns to 12 s
  // 100000000 ns is 2 s - 0.8 s = 1.2 s.
  return std::chrono::seconds(now.tv_sec - since.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - since.tv_nsec);
}
