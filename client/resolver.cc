// Name resolution on a thread of its own.
#include "client/resolver.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace {

addrinfo stream_hints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  return hints;
}

}  // namespace

// The question and the answer, owned together by the caller and the resolving thread; the last
// of them to let go frees an answer nobody took.
struct TunelarkResolution::Shared {
  Shared(const char *host, int port) : host(host), service(std::to_string(port)) {}
  ~Shared() {
    if (answer != nullptr)
      freeaddrinfo(answer);
  }

  const std::string host;
  const std::string service;
  std::mutex mutex;
  bool done = false;           // guarded by `mutex`
  addrinfo *answer = nullptr;  // guarded by `mutex`
};

namespace {

// What the resolving thread is given: its share, and its end of the signal socket, which it closes
// once the answer is in (it writes nothing: end of file is the signal).
struct ThreadStart {
  std::shared_ptr<TunelarkResolution::Shared> shared;
  int signal;
};

void *resolve_apart(void *argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart *>(argument));
  const addrinfo hints = stream_hints(0);
  addrinfo *answer = nullptr;
  if (::getaddrinfo(start->shared->host.c_str(), start->shared->service.c_str(), &hints, &answer) != 0)
    answer = nullptr;
  {
    std::lock_guard lock(start->shared->mutex);
    start->shared->answer = answer;
    start->shared->done = true;
  }
  ::close(start->signal);
  return nullptr;
}

}  // namespace

TunelarkResolution::TunelarkResolution(const char *host, int port) {
  const addrinfo numeric = stream_hints(AI_NUMERICHOST);
  addrinfo *literal = nullptr;
  const std::string service = std::to_string(port);
  const int found = ::getaddrinfo(host, service.c_str(), &numeric, &literal);
  if (found == 0) {
    literal_.reset(literal);
    return;
  }
  if (found != EAI_NONAME)
    return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
    return;
  shared_ = std::make_shared<Shared>(host, port);
  auto *start = new ThreadStart{shared_, ends[1]};
  pthread_attr_t detached;
  pthread_attr_init(&detached);
  pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = pthread_create(&thread, &detached, resolve_apart, start) == 0;
  pthread_attr_destroy(&detached);
  if (started) {
    signal_ = ends[0];
    return;
  }
  delete start;
  ::close(ends[0]);
  ::close(ends[1]);
  shared_.reset();
}

TunelarkResolution::~TunelarkResolution() {
  if (signal_ >= 0)
    ::close(signal_);
}

int TunelarkResolution::take_signal() {
  const int signal = signal_;
  signal_ = -1;
  return signal;
}

TunelarkAddresses TunelarkResolution::take_addresses() {
  if (literal_ != nullptr || shared_ == nullptr)
    return std::move(literal_);
  std::lock_guard lock(shared_->mutex);
  if (!shared_->done)
    return {nullptr, freeaddrinfo};
  TunelarkAddresses addresses(shared_->answer, freeaddrinfo);
  shared_->answer = nullptr;
  return addresses;
}
