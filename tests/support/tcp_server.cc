#include "tests/support/tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

namespace tunelark::test {

namespace {

[[noreturn]] void throw_errno(const char *what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Writing to a socket that the peer has closed raises SIGPIPE; blocked in the server's threads
// (and inherited by the connection threads), it only makes the write fail with EPIPE.
void block_sigpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A listening socket on the loopback address of `family` at `port` (0 for an ephemeral one),
// or -1 with errno set.
int listen_on_loopback(int family, std::uint16_t port) {
  sockaddr_storage address{};
  socklen_t length;
  if (family == AF_INET) {
    auto &ipv4 = reinterpret_cast<sockaddr_in &>(address);
    ipv4.sin_family = AF_INET;
    ipv4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ipv4.sin_port = htons(port);
    length = sizeof ipv4;
  } else {
    auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(address);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_addr = in6addr_loopback;
    ipv6.sin6_port = htons(port);
    length = sizeof ipv6;
  }
  const int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return -1;
  const int yes = 1;
  if ((family == AF_INET6 && ::setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes) < 0) ||
      ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) < 0 || ::listen(listener, SOMAXCONN) < 0) {
    const int error = errno;
    ::close(listener);
    errno = error;
    return -1;
  }
  return listener;
}

}  // namespace

TcpServer::TcpServer(Handler handler, std::atomic<unsigned> *numbers)
    : handler_(std::move(handler)), numbers_(numbers != nullptr ? numbers : &own_numbers_) {
  const int ipv4 = listen_on_loopback(AF_INET, 0);
  if (ipv4 < 0)
    throw_errno("listening on 127.0.0.1");
  listeners_.push_back(ipv4);
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(ipv4, reinterpret_cast<sockaddr *>(&address), &length) < 0) {
    const int error = errno;
    ::close(ipv4);
    throw std::system_error(error, std::generic_category(), "getsockname");
  }
  port_ = ntohs(address.sin_port);
  if (const int ipv6 = listen_on_loopback(AF_INET6, port_); ipv6 >= 0)
    listeners_.push_back(ipv6);
  for (int listener : listeners_)
    acceptors_.emplace_back([this, listener] { accept_loop(listener); });
}

TcpServer::~TcpServer() {
  stop();
  for (int listener : listeners_)
    ::close(listener);
}

unsigned TcpServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

unsigned TcpServer::open_count() const {
  std::lock_guard lock(mutex_);
  return unsigned(open_sockets_.size());
}

unsigned TcpServer::waiting_count() const {
  std::lock_guard lock(mutex_);
  unsigned waiting = 0;
  for (const Pending &connection : pending_) {
    pollfd watch{connection.socket, POLLRDHUP, 0};
    if (::poll(&watch, 1, 0) == 0)
      ++waiting;
  }
  return waiting;
}

bool TcpServer::sleep_unless_stopped(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, duration, [this] { return stopping_; });
}

void TcpServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // On Linux, shutting a listening socket down wakes a blocked accept().
    for (int listener : listeners_)
      ::shutdown(listener, SHUT_RDWR);
    for (int socket : open_sockets_)
      ::shutdown(socket, SHUT_RDWR);
  }
  stopped_.notify_all();
  work_.notify_all();
  for (std::thread &acceptor : acceptors_)
    if (acceptor.joinable())
      acceptor.join();
  // The acceptors are gone, so no worker is added any more.
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (std::thread &worker : workers)
    worker.join();
}

void TcpServer::accept_loop(int listener) {
  block_sigpipe();
  for (;;) {
    const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int error = errno;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (socket >= 0)
        ::close(socket);
      return;
    }
    if (socket < 0) {
      if (error == EINTR || error == ECONNABORTED)
        continue;
      std::fprintf(stderr, "fake server: accept: %s\n", std::system_category().message(error).c_str());
      return;
    }
    // Responses go out in several writes (a TLS record each); without this, Nagle's algorithm
    // holds the last one back until the client's delayed acknowledgement, some 40 ms on loopback.
    const int yes = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    open_sockets_.insert(socket);
    ++accepted_;
    pending_.push_back({socket, ++*numbers_});
    // Every pending connection needs a worker of its own, so that connections may overlap.
    if (pending_.size() > idle_)
      workers_.emplace_back([this] { work(); });  // inherits the blocked SIGPIPE
    else
      work_.notify_one();
  }
}

void TcpServer::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] { return stopping_ || (!pending_.empty() && (!one_at_a_time_ || busy_ == 0)); });
    --idle_;
    // Connections accepted before the stop are still taken: their sockets are shut down, so
    // serving them ends at once, and closing them is this thread's job.
    if (pending_.empty())
      return;
    const Pending connection = pending_.front();
    pending_.pop_front();
    ++busy_;
    lock.unlock();
    try {
      handler_(connection.socket, connection.number);
    } catch (const std::exception &error) {
      std::fprintf(stderr, "fake server: connection %u: %s\n", connection.number, error.what());
    }
    lock.lock();
    // Forgotten before it is closed, so stop() never shuts down a descriptor reused meanwhile.
    open_sockets_.erase(connection.socket);
    ::close(connection.socket);
    --busy_;
    if (one_at_a_time_)
      work_.notify_all();  // the next connection's turn
  }
}

}  // namespace tunelark::test
