// Name resolution on a thread of its own.
#include "client/resolver.h"

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

sockaddr_storage tunelark_address_with_port(const addrinfo &address, int port) {
  sockaddr_storage target{};
  std::memcpy(&target, address.ai_addr, std::min<size_t>(address.ai_addrlen, sizeof target));
  if (target.ss_family == AF_INET)
    reinterpret_cast<sockaddr_in &>(target).sin_port = htons(uint16_t(port));
  else if (target.ss_family == AF_INET6)
    reinterpret_cast<sockaddr_in6 &>(target).sin6_port = htons(uint16_t(port));
  return target;
}

TunelarkResolution::TunelarkResolution(const char *host) : host_(host) {}

TunelarkResolution::~TunelarkResolution() {
  for (const Waiter &waiter : waiters_)
    ::close(waiter.thread_end);
}

std::shared_ptr<TunelarkResolution> TunelarkResolution::start(const char *host) {
  auto resolution = std::make_shared<TunelarkResolution>(host);
  const addrinfo numeric = stream_hints(AI_NUMERICHOST);
  addrinfo *literal = nullptr;
  const int found = ::getaddrinfo(host, nullptr, &numeric, &literal);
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
  if (::getaddrinfo(resolution.host_.c_str(), nullptr, &hints, &found) != 0)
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

bool TunelarkResolution::wait(std::chrono::milliseconds bound, int cancel) {
  const int socket = wait_socket();
  if (socket < 0)
    return answered();
  pollfd watch[2] = {{socket, POLLIN, 0}, {cancel, POLLIN, 0}};
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || (::poll(watch, 2, int(std::min<long long>(left.count(), 60000))) < 0 && errno != EINTR) ||
        watch[0].revents != 0 || watch[1].revents != 0)
      break;
  }
  leave(socket);
  ::close(socket);
  return answered();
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
