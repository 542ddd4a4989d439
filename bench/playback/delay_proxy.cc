/*
 * Relays TCP connections on the loopback interface and delays their bytes to imitate a network's
 * round trip. An acceptor thread pairs each client with a new connection to the target and gives
 * the pair to a Link. There, one thread per direction reads chunks and stamps them with a due
 * time, and another sends them once due, with a Lane queue between them. Stopping ends the
 * acceptor first and then destroys the links, so none is added during the cleanup.
 */
#include "bench/playback/delay_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

namespace tunelark::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 asks the kernel for a free port when binding.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Nagle's algorithm could hold small chunks back for an acknowledgement and add delay beyond the
// one being imitated.
void no_delay(int socket) {
  const int yes = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// One direction of a link: chunks read from one socket wait here until they are due on the
// other. An empty optional marks the end of the stream.
class Lane {
 public:
  // Chunks must be pushed in order of due time, since pop() looks only at the front.
  void push(Clock::time_point due, std::optional<std::string> chunk) {
    std::lock_guard lock(mutex_);
    chunks_.emplace_back(due, std::move(chunk));
    ready_.notify_one();
  }

  // The next chunk once it is due; an empty optional at the end of the stream or a stop.
  std::optional<std::string> pop(const std::atomic<bool> &stopping) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping)
        return std::nullopt;
      if (chunks_.empty()) {
        // The stop flag is set without a notification, so the timeout bounds how long an idle
        // writer takes to see it, at about 50 ms.
        ready_.wait_for(lock, std::chrono::milliseconds(50));
        continue;
      }
      const Clock::time_point due = chunks_.front().first;
      if (Clock::now() < due) {
        // A push may wake this early; the loop then checks the time again.
        ready_.wait_until(lock, due);
        continue;
      }
      std::optional<std::string> chunk = std::move(chunks_.front().second);
      chunks_.pop_front();
      return chunk;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<Clock::time_point, std::optional<std::string>>> chunks_;
};

}  // namespace

// The two sockets of one relayed connection and its four threads.
struct DelayProxy::Link {
  int client = -1, server = -1;
  std::atomic<bool> stopping{false};
  Lane up, down;  // client to server, server to client
  std::vector<std::thread> threads;

  // The order matters: shutdown() wakes threads blocked in recv() or send(), the joins wait until
  // none uses this object, and only then are the descriptors closed, so that their numbers cannot
  // be reused under a running thread. A link that was not started has no threads and just closes
  // its sockets.
  ~Link() {
    stopping = true;
    for (int socket : {client, server})
      if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
    for (std::thread &thread : threads)
      thread.join();
    for (int socket : {client, server})
      if (socket >= 0)
        ::close(socket);
  }

  void read_into(int from, Lane &lane, std::chrono::milliseconds half, Clock::time_point earliest) {
    char buffer[16384];
    for (;;) {
      const ssize_t count = ::recv(from, buffer, sizeof buffer, 0);
      if (count < 0 && errno == EINTR)
        continue;
      // With a round trip of 100 ms, half is 50 and the client's earliest is 100 ms after the
      // start. A chunk read at 10 ms is due at max(10, 100) + 50 = 150 ms, one read at 200 ms at
      // 250 ms.
      const Clock::time_point due = std::max(Clock::now(), earliest) + half;
      if (count <= 0) {
        // The end of the stream, or a read error, waits its turn like data, so it cannot overtake
        // chunks still queued.
        lane.push(due, std::nullopt);
        return;
      }
      lane.push(due, std::string(buffer, size_t(count)));
    }
  }

  void write_from(Lane &lane, int to) {
    // An empty optional ends the loop. The half-close after it passes the end of stream on while
    // the other direction can still carry data.
    while (std::optional<std::string> chunk = lane.pop(stopping)) {
      std::string_view rest = *chunk;
      while (!rest.empty()) {
        // send() may take part of a chunk, so the rest goes round again. MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE.
        const ssize_t count = ::send(to, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
          continue;
        if (count <= 0) {
          ::shutdown(client, SHUT_RDWR);
          ::shutdown(server, SHUT_RDWR);
          return;
        }
        rest.remove_prefix(size_t(count));
      }
    }
    ::shutdown(to, SHUT_WR);
  }

  void start(std::chrono::milliseconds rtt) {
    const std::chrono::milliseconds half = rtt / 2;
    // The client's first bytes leave only after the handshake's round trip.
    const Clock::time_point connected = Clock::now() + rtt;
    threads.emplace_back([this, half, connected] { read_into(client, up, half, connected); });
    // The empty time point lies in the past, so replies wait only half a round trip.
    threads.emplace_back([this, half] { read_into(server, down, half, {}); });
    threads.emplace_back([this] { write_from(up, server); });
    threads.emplace_back([this] { write_from(down, client); });
  }
};

DelayProxy::DelayProxy(std::chrono::milliseconds rtt) : rtt_(rtt) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  // getsockname() replaces the 0 in address with the port the kernel chose.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0 ||
      ::listen(listener_, SOMAXCONN) < 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) < 0)
    throw std::runtime_error("delay proxy: cannot listen");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

DelayProxy::~DelayProxy() {
  // The listener is closed after the acceptor has been joined, so accept4() does not run on a
  // closed descriptor.
  stop();
  ::close(listener_);
}

void DelayProxy::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_)
      return;
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
  }
  // Joined without the lock, because the acceptor takes it after accept4() returns; holding it
  // here would deadlock.
  acceptor_.join();
  std::lock_guard lock(mutex_);
  links_.clear();
}

void DelayProxy::accept_loop() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    // Checked under the lock that stop() uses to set the flag, so a client accepted during a stop
    // is closed here and gets no link.
    if (stopping_) {
      if (client >= 0)
        ::close(client);
      return;
    }
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      return;
    }
    // Counted before the target is reached, so a client whose onward connection fails counts too.
    ++connections_;
    auto link = std::make_shared<Link>();
    link->client = client;
    link->server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in target = loopback(target_);
    if (link->server < 0 || ::connect(link->server, reinterpret_cast<const sockaddr *>(&target), sizeof target) < 0)
      continue;  // the link's end closes the client
    no_delay(client);
    no_delay(link->server);
    // The threads keep a plain pointer to the Link. Moving the shared_ptr into links_ leaves the
    // object at the same address.
    link->start(rtt_);
    links_.push_back(std::move(link));
  }
}

}  // namespace tunelark::bench
