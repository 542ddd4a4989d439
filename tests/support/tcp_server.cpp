#include "tests/support/tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <utility>
#include <system_error>

namespace tunelark::test {

namespace {

[[noreturn]] void throw_errno(const char* what) {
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

}  // namespace

TcpServer::TcpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0)
    throw_errno("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
      ::listen(listener_, SOMAXCONN) < 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
    const int error = errno;
    ::close(listener_);
    throw std::system_error(error, std::generic_category(), "listening on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

TcpServer::~TcpServer() {
  stop();
  ::close(listener_);
}

unsigned TcpServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return accepted_;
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
    ::shutdown(listener_, SHUT_RDWR);
    for (int socket : open_sockets_)
      ::shutdown(socket, SHUT_RDWR);
  }
  stopped_.notify_all();
  if (acceptor_.joinable())
    acceptor_.join();
  // The acceptor is gone, so no worker is added any more.
  std::list<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    workers.splice(workers.end(), workers_);
  }
  for (Worker& worker : workers)
    worker.thread.join();
}

void TcpServer::accept_loop() {
  block_sigpipe();
  for (;;) {
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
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
    join_finished_workers();
    open_sockets_.insert(socket);
    Worker& worker = workers_.emplace_back();
    const unsigned number = ++accepted_;
    worker.thread = std::thread([this, socket, number, &worker] { serve(socket, number, worker); });
  }
}

void TcpServer::serve(int socket, unsigned number, Worker& worker) {
  try {
    handler_(socket, number);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fake server: connection %u: %s\n", number, error.what());
  }
  std::lock_guard lock(mutex_);
  // Forgotten before it is closed, so stop() never shuts down a descriptor reused meanwhile.
  open_sockets_.erase(socket);
  ::close(socket);
  worker.finished = true;
}

void TcpServer::join_finished_workers() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished) {
      it->thread.join();  // it has nothing left to do but return
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace tunelark::test
