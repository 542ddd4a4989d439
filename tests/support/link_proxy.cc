#include "tests/support/link_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace tunelark::test {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

void no_delay(int socket) {
  const int yes = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// Sends all of `text`; false when the socket failed.
bool send_all(int socket, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    text.remove_prefix(size_t(count));
  }
  return true;
}

// Reads an HTTP request head, byte by byte so that nothing after it is taken; empty when the
// connection ended first or the head is not a plausible one.
std::string read_head(int socket) {
  std::string head;
  char byte;
  while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t count = ::recv(socket, &byte, 1, 0);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return {};
    head.push_back(byte);
  }
  return head;
}

// The authority ("host:port") that a proxy request's first line names: a CONNECT's, or the
// absolute http address's of a request forwarded (port 80 when it names none); empty for
// anything else. `forwarded` tells the second kind.
std::string requested_authority(std::string_view first_line, bool &forwarded) {
  forwarded = false;
  const size_t space = first_line.find(' ');
  if (space == std::string_view::npos)
    return {};
  std::string_view target = first_line.substr(space + 1);
  target = target.substr(0, target.find(' '));
  if (first_line.substr(0, space) == "CONNECT")
    return std::string(target);
  constexpr std::string_view kHttp = "http://";
  if (!target.starts_with(kHttp))
    return {};
  forwarded = true;
  std::string authority(target.substr(kHttp.size(), target.find('/', kHttp.size()) - kHttp.size()));
  if (authority.find(':') == std::string::npos)
    authority += ":80";
  return authority;
}

// One direction of a link: chunks read from one socket wait here until they are due on the
// other. An empty optional marks the end of the stream.
class Lane {
 public:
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
        ready_.wait_for(lock, std::chrono::milliseconds(50));
        continue;
      }
      const Clock::time_point due = chunks_.front().first;
      if (Clock::now() < due) {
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

// The two sockets of one relayed connection and its threads: `setup` (the tunnel's CONNECT and
// the connect to the target), which then starts the four relay threads.
struct LinkProxy::Link {
  LinkProxy *proxy = nullptr;
  int client = -1;
  std::atomic<int> server{-1};        // set by the setup thread
  std::atomic<bool> stopping{false};  // the link ends: nothing more is relayed or closed by it
  std::atomic<bool> dead{false};      // silenced: everything read is dropped, nothing closes
  std::atomic<std::size_t> lost{0};   // bytes from the client dropped since it was silenced
  bool ended = false;                 // end() ran; guarded by the proxy's mutex
  std::atomic<bool> tunnel{false};    // counted as an open tunnel until either end closes
  Lane up, down;                      // client to server, server to client
  std::thread setup;
  std::vector<std::thread> relay;  // started by `setup` only, so joined after it

  ~Link() {
    end(false);
    for (int socket : {client, server.load()})
      if (socket >= 0)
        ::close(socket);
  }

  // Stops every thread of the link. With `reset`, both ends are closed with an RST: the sockets
  // linger for no time and are only shut down for reading (a shutdown for writing would send a
  // FIN first), which wakes their readers.
  void end(bool reset) {
    stopping = true;
    for (int socket : {client, server.load()}) {
      if (socket < 0)
        continue;
      if (reset) {
        const linger none{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &none, sizeof none);
      }
      ::shutdown(socket, reset ? SHUT_RD : SHUT_RDWR);
    }
    if (setup.joinable())
      setup.join();
    for (std::thread &thread : relay)
      thread.join();
    relay.clear();
    if (reset) {
      for (int socket : {client, server.exchange(-1)})
        if (socket >= 0)
          ::close(socket);
      client = -1;
    }
  }

  // The link no longer counts as an open tunnel, if it did.
  void leave_tunnel() {
    if (tunnel.exchange(false))
      proxy->close_tunnel();
  }

  void read_into(int from, Lane &lane, std::chrono::milliseconds half, Clock::time_point earliest) {
    char buffer[16384];
    for (;;) {
      const ssize_t count = ::recv(from, buffer, sizeof buffer, 0);
      if (count < 0 && errno == EINTR)
        continue;
      if (dead) {
        if (count <= 0)
          return;  // not even the end goes through a dead link
        if (from == client)
          lost += size_t(count);
        continue;
      }
      const Clock::time_point due = std::max(Clock::now(), earliest) + half;
      if (count <= 0) {
        leave_tunnel();
        lane.push(due, std::nullopt);
        return;
      }
      lane.push(due, std::string(buffer, size_t(count)));
    }
  }

  void write_from(Lane &lane, int to) {
    while (std::optional<std::string> chunk = lane.pop(stopping)) {
      if (dead)
        continue;
      if (!send_all(to, *chunk)) {
        if (!stopping && !dead) {
          ::shutdown(client, SHUT_RDWR);
          ::shutdown(server, SHUT_RDWR);
        }
        return;
      }
    }
    if (!stopping && !dead)
      ::shutdown(to, SHUT_WR);
  }

  // A tunnel for the CONNECT of `first_line` opens, unless the proxy refuses it (503, late when
  // refuse_late says so); whether it opened.
  bool open_tunnel(const std::string &first_line) {
    if (std::optional<std::chrono::milliseconds> after = proxy->refusal_for(first_line)) {
      for (const Clock::time_point until = Clock::now() + *after; Clock::now() < until && !stopping;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      send_all(client, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      ::shutdown(client, SHUT_RDWR);
      return false;
    }
    if (!proxy->open_tunnel()) {
      send_all(client, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      ::shutdown(client, SHUT_RDWR);
      return false;
    }
    tunnel = true;
    return true;
  }

  // The setup thread: a tunnel's CONNECT head (or a forwarded request's), the connection to the
  // target, then the relay.
  void run(Mode mode, std::uint16_t target, std::chrono::milliseconds rtt,
           const std::function<void(std::string)> &record_first_line) {
    bool forwarded = false;
    std::string head;
    if (mode == Mode::tunnel) {
      head = read_head(client);
      const std::string first_line = head.substr(0, head.find("\r\n"));
      record_first_line(first_line);
      const std::string authority = requested_authority(first_line, forwarded);
      if (authority.empty()) {
        send_all(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::shutdown(client, SHUT_RDWR);
        return;
      }
      target = proxy->target_of(authority, target);
      if (!forwarded && !open_tunnel(first_line))
        return;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(target);
    if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0) {
      if (socket >= 0)
        ::close(socket);
      ::shutdown(client, SHUT_RDWR);
      leave_tunnel();
      return;
    }
    no_delay(socket);
    server = socket;
    // end() may have run before the socket was known to it.
    if (stopping) {
      ::shutdown(socket, SHUT_RDWR);
      leave_tunnel();
      return;
    }
    if (mode == Mode::tunnel && !forwarded && !send_all(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
      leave_tunnel();
      return;
    }
    const std::chrono::milliseconds half = rtt / 2;
    // The client's first bytes leave only after the handshake's round trip.
    const Clock::time_point connected = Clock::now() + rtt;
    if (forwarded)
      up.push(connected + half, std::move(head));
    relay.emplace_back([this, half, connected] { read_into(client, up, half, connected); });
    relay.emplace_back([this, half, socket] { read_into(socket, down, half, {}); });
    relay.emplace_back([this, socket] { write_from(up, socket); });
    relay.emplace_back([this] { write_from(down, client); });
  }
};

LinkProxy::LinkProxy(std::chrono::milliseconds rtt, Mode mode, const char *address, std::uint16_t port)
    : rtt_(rtt), mode_(mode) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  listening_ = loopback(port);
  socklen_t length = sizeof listening_;
  if (listener_ < 0 || ::inet_pton(AF_INET, address, &listening_.sin_addr) != 1 ||
      ::bind(listener_, reinterpret_cast<sockaddr *>(&listening_), sizeof listening_) < 0 ||
      ::listen(listener_, SOMAXCONN) < 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr *>(&listening_), &length) < 0)
    throw std::runtime_error("link proxy: cannot listen");
  port_ = ntohs(listening_.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

LinkProxy::~LinkProxy() {
  stop();
  ::close(listener_);
}

std::vector<std::string> LinkProxy::first_lines() const {
  std::lock_guard lock(mutex_);
  return first_lines_;
}

std::vector<Clock::time_point> LinkProxy::accept_times() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

void LinkProxy::set_tunnel_limit(unsigned limit) {
  std::lock_guard lock(mutex_);
  tunnel_limit_ = limit;
}

unsigned LinkProxy::refused_tunnels() const {
  std::lock_guard lock(mutex_);
  return refused_tunnels_;
}

unsigned LinkProxy::open_tunnels() const {
  std::lock_guard lock(mutex_);
  return open_tunnels_;
}

int LinkProxy::hold_tunnel() const {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = listening_;
  const std::string head = "CONNECT localhost:1 HTTP/1.1\r\n\r\n";
  if (socket < 0 || ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
      !send_all(socket, head) || read_head(socket).find(" 200 ") == std::string::npos) {
    if (socket >= 0)
      ::close(socket);
    return -1;
  }
  return socket;
}

void LinkProxy::route(const std::string &authority, std::uint16_t port) {
  std::lock_guard lock(mutex_);
  routes_.emplace_back(authority, port);
}

std::uint16_t LinkProxy::target_of(const std::string &authority, std::uint16_t target) const {
  std::lock_guard lock(mutex_);
  for (const auto &[routed, port] : routes_)
    if (routed == authority)
      return port;
  return target;
}

void LinkProxy::refuse_late(const std::string &authority, std::chrono::milliseconds after, int times) {
  std::lock_guard lock(mutex_);
  late_authority_ = authority;
  late_after_ = after;
  late_times_ = times;
}

unsigned LinkProxy::late_refusals() const {
  std::lock_guard lock(mutex_);
  return late_refusals_;
}

void LinkProxy::limit_tunnels_for(const std::string &authority, unsigned limit) {
  std::lock_guard lock(mutex_);
  limited_authority_ = authority;
  authority_limit_ = limit;
}

std::optional<std::chrono::milliseconds> LinkProxy::refusal_for(const std::string &first_line) {
  std::lock_guard lock(mutex_);
  if (!limited_authority_.empty() && first_line.rfind("CONNECT " + limited_authority_ + " ", 0) == 0 &&
      open_tunnels_ >= authority_limit_) {
    ++refused_tunnels_;
    return std::chrono::milliseconds(0);
  }
  if (late_authority_.empty() || late_times_ == 0 || first_line.rfind("CONNECT " + late_authority_ + " ", 0) != 0)
    return std::nullopt;
  if (late_times_ > 0)
    --late_times_;
  ++late_refusals_;
  return late_after_;
}

bool LinkProxy::open_tunnel() {
  std::lock_guard lock(mutex_);
  if (tunnel_limit_ > 0 && open_tunnels_ >= tunnel_limit_) {
    ++refused_tunnels_;
    return false;
  }
  ++open_tunnels_;
  return true;
}

void LinkProxy::close_tunnel() {
  std::lock_guard lock(mutex_);
  --open_tunnels_;
}

unsigned LinkProxy::silence_links() {
  std::lock_guard lock(mutex_);
  unsigned count = 0;
  for (const std::shared_ptr<Link> &link : links_)
    count += !link->ended && !link->dead.exchange(true);
  return count;
}

std::vector<std::uint16_t> LinkProxy::open_link_ports() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint16_t> ports;
  for (const std::shared_ptr<Link> &link : links_) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (!link->ended && ::getpeername(link->client, reinterpret_cast<sockaddr *>(&peer), &length) == 0)
      ports.push_back(ntohs(peer.sin_port));
  }
  return ports;
}

std::size_t LinkProxy::lost_bytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = 0;
  for (const std::shared_ptr<Link> &link : links_)
    bytes += link->lost;
  return bytes;
}

unsigned LinkProxy::reset_links() {
  std::vector<std::shared_ptr<Link>> resetting;
  {
    std::lock_guard lock(mutex_);
    for (const std::shared_ptr<Link> &link : links_) {
      if (!std::exchange(link->ended, true))
        resetting.push_back(link);
    }
  }
  // Outside the lock, which a setup thread may be waiting for.
  for (const std::shared_ptr<Link> &link : resetting)
    link->end(true);
  return unsigned(resetting.size());
}

void LinkProxy::refuse_connections(std::chrono::milliseconds duration) {
  std::lock_guard lock(mutex_);
  refusing_until_ = Clock::now() + duration;
}

void LinkProxy::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_)
      return;
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
  }
  acceptor_.join();
  std::vector<std::shared_ptr<Link>> links;
  {
    std::lock_guard lock(mutex_);
    links.swap(links_);
  }
  links.clear();  // ends them outside the lock, which a setup thread may be waiting for
}

void LinkProxy::accept_loop() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::unique_lock lock(mutex_);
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
    if (Clock::now() < refusing_until_) {
      lock.unlock();
      // Reset as the client's first bytes come (its TLS hello or its request, within a second):
      // the client always meets it in its handshake or request, never in its connect, whichever
      // thread runs first.
      pollfd first{client, POLLIN, 0};
      ::poll(&first, 1, 1000);
      const linger none{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &none, sizeof none);
      ::close(client);
      continue;
    }
    ++connections_;
    accepted_.push_back(Clock::now());
    no_delay(client);
    auto link = std::make_shared<Link>();
    link->proxy = this;
    link->client = client;
    link->setup = std::thread([this, raw = link.get(), target = std::uint16_t(target_)] {
      raw->run(mode_, target, rtt_, [this](std::string line) {
        std::lock_guard lock(mutex_);
        first_lines_.push_back(std::move(line));
      });
    });
    links_.push_back(std::move(link));
  }
}

}  // namespace tunelark::test
