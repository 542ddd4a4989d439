// Name resolution on a thread of its own.
#include "client/resolver.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

addrinfo stream_hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

TunelarkAddresses shared_addresses(addrinfo *found) {
  if (found == nullptr)
    return nullptr;
  return TunelarkAddresses(found, freeaddrinfo);
}

}  // namespace

TunelarkResolution::TunelarkResolution(const char *host, int port) : host_(host), service_(std::to_string(port)) {}

TunelarkResolution::~TunelarkResolution() {
  for (const Waiter &waiter : waiters_)
    ::close(waiter.thread_end);
}

std::shared_ptr<TunelarkResolution> TunelarkResolution::start(const char *host, int port) {
  auto resolution = std::make_shared<TunelarkResolution>(host, port);
  const addrinfo numeric = stream_hints(AI_NUMERICHOST);
  addrinfo *literal = nullptr;
  const int found = ::getaddrinfo(host, resolution->service_.c_str(), &numeric, &literal);
  if (found != EAI_NONAME) {
    resolution->answer(found == 0 ? literal : nullptr);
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
    delete share;
    resolution->answer(nullptr);
  }
  return resolution;
}

void *TunelarkResolution::resolve_apart(void *share) {
  std::unique_ptr<std::shared_ptr<TunelarkResolution>> self(static_cast<std::shared_ptr<TunelarkResolution> *>(share));
  TunelarkResolution &resolution = **self;
  const addrinfo hints = stream_hints(0);
  addrinfo *found = nullptr;
  if (::getaddrinfo(resolution.host_.c_str(), resolution.service_.c_str(), &hints, &found) != 0)
    found = nullptr;
  resolution.answer(found);
  return nullptr;
}

void TunelarkResolution::answer(addrinfo *found) {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  std::vector<Waiter> waking;
  {
    std::lock_guard lock(mutex_);
    addresses_ = shared_addresses(found);
    answered_at_ = now;
    answered_ = true;
    waking.swap(waiters_);
  }
  // Nothing is written: end of file is the signal.
  for (const Waiter &waiter : waking)
    ::close(waiter.thread_end);
}

int TunelarkResolution::wait_socket() {
  std::lock_guard lock(mutex_);
  if (answered_)
    return -1;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
    return -1;
  waiters_.push_back({ends[0], ends[1]});
  return ends[0];
}

void TunelarkResolution::leave(int socket) {
  int thread_end = -1;
  {
    std::lock_guard lock(mutex_);
    auto found =
        std::find_if(waiters_.begin(), waiters_.end(), [socket](const Waiter &w) { return w.waiter_end == socket; });
    if (found == waiters_.end())
      return;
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

timespec TunelarkResolution::answered_at() const {
  std::lock_guard lock(mutex_);
  return answered_at_;
}
