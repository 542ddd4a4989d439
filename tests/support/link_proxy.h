#pragma once
// A TCP proxy on loopback between a client and a service, standing for the network between them:
// a round trip's delay, a network change that leaves every open link dead or reset, and an HTTP
// proxy that only tunnels.

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tunelark::test {

// Listens on 127.0.0.1 at an ephemeral port (or where it is told) and relays each connection to
// 127.0.0.1:target.
//
// - With a round trip `rtt`, every chunk read on one side is written to the other rtt/2 after it
//   was read, and a new connection relays nothing for one round trip first (the TCP handshake a
//   real link would cost).
// - silence_links() makes every open link carry nothing more either way, while it stays open and
//   new connections relay as before. The proxy still reads what the client sends, so the
//   client's kernel sees every byte acknowledged: to the client that is a server that holds its
//   answers, not a dead path (a path that died acknowledges nothing: private_network.h drops
//   the packets of the open links). reset_links() resets every open link (RST to both ends).
// - In tunnel mode the proxy is an HTTP proxy: a connection must begin with
//   "CONNECT host:port HTTP/1.x" and its header, which is answered 200 and then relayed to the
//   target (whatever host it names, unless route() names it), or with a plain HTTP request for
//   an absolute "http://host:port/..." address, which is relayed, head and all, as a proxy
//   forwards it (no tunnel: the tunnel limit does not count it). Anything else is answered 400
//   and closed. The first line of every connection is kept (first_lines()). With a tunnel
//   limit, a CONNECT that finds that many tunnels open is answered 503 and closed, as a proxy
//   that limits its tunnels does; a tunnel stops counting once either end has closed it. refuse_late() answers one host's
//   CONNECTs 503 only a while after they came, limit_tunnels_for() when the proxy is full.
//
// Threads: four per link (a reader and a writer each way) and one accepting; stop() (also run by
// the destructor) ends them all. Every public function may be called from any thread.
class LinkProxy {
 public:
  enum class Mode { relay, tunnel };

  // `address` and `port` (0: an ephemeral one): where it listens, another loopback address (any
  // of 127.0.0.0/8) standing for another host.
  explicit LinkProxy(std::chrono::milliseconds rtt = {}, Mode mode = Mode::relay, const char *address = "127.0.0.1",
                     std::uint16_t port = 0);
  ~LinkProxy();
  LinkProxy(const LinkProxy &) = delete;
  LinkProxy &operator=(const LinkProxy &) = delete;

  std::uint16_t port() const { return port_; }
  // Where connections go; set before the first client connects.
  void set_target(std::uint16_t port) { target_ = port; }
  // Tunnel mode: a CONNECT or a request naming `authority` ("host:port") goes to 127.0.0.1 at
  // `port` rather than the target, as to another host. Set before the first client connects.
  void route(const std::string &authority, std::uint16_t port);
  unsigned connection_count() const { return connections_; }
  // When each connection was accepted, in their order.
  std::vector<std::chrono::steady_clock::time_point> accept_times() const;
  // The first line each connection sent (tunnel mode), in the order they came.
  std::vector<std::string> first_lines() const;
  // Tunnels allowed open at once (tunnel mode); 0, the default, for no limit.
  void set_tunnel_limit(unsigned limit);
  // CONNECTs answered 503 for the limit so far.
  unsigned refused_tunnels() const;
  // Tunnels open now.
  unsigned open_tunnels() const;
  // Tunnel mode: a CONNECT naming `authority` ("host:port") is answered 503 and closed only
  // `after` it came, as a proxy that waits for a far host before it gives up does; the first
  // `times` of them (-1: every one). Set before the client connects.
  void refuse_late(const std::string &authority, std::chrono::milliseconds after, int times = -1);
  // CONNECTs to be refused late so far, counted as they come.
  unsigned late_refusals() const;
  // Tunnel mode: a CONNECT naming `authority` that finds `limit` tunnels open, whatever they
  // carry, is answered 503 (counted in refused_tunnels), as a proxy full for that host; the
  // other CONNECTs go on.
  void limit_tunnels_for(const std::string &authority, unsigned limit);
  // Opens a tunnel (tunnel mode) as another client's connection would hold one: its CONNECT
  // answered 200. The socket, which the caller closes to let it go; -1 when it was refused.
  int hold_tunnel() const;

  // Every link open now carries nothing more, either way, and stays open (see above: what the
  // client sends is still taken). Returns their number.
  unsigned silence_links();
  // The client's ports of the links open now: with port(), what names each link's connection.
  std::vector<std::uint16_t> open_link_ports() const;
  // Every link open now is reset at both ends. Returns their number.
  unsigned reset_links();
  // For `duration` from now every new connection is reset as its first bytes come, as a front
  // that restarts refuses them (the client's handshake or request fails).
  void refuse_connections(std::chrono::milliseconds duration);
  // Bytes that clients sent into silenced links, over all links.
  std::size_t lost_bytes() const;
  void stop();

 private:
  struct Link;
  void accept_loop();
  // A tunnel opens, unless the limit is reached (false); and one that opened closes.
  bool open_tunnel();
  void close_tunnel();
  // Where a connection whose head names `authority` goes: route()'s port, or `target`.
  std::uint16_t target_of(const std::string &authority, std::uint16_t target) const;
  // How long to wait before refusing the CONNECT of `first_line` (refuse_late; at once for
  // limit_tunnels_for); none when it goes on.
  std::optional<std::chrono::milliseconds> refusal_for(const std::string &first_line);

  const std::chrono::milliseconds rtt_;
  const Mode mode_;
  int listener_ = -1;
  sockaddr_in listening_{};  // the address and port it listens on
  std::uint16_t port_ = 0;
  std::atomic<std::uint16_t> target_{0};
  std::atomic<unsigned> connections_{0};
  // Guards links_, first_lines_, accepted_, routes_, stopping_, refusing_until_ and the tunnel counts.
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point refusing_until_{};
  unsigned tunnel_limit_ = 0;
  unsigned open_tunnels_ = 0;
  unsigned refused_tunnels_ = 0;
  std::vector<std::shared_ptr<Link>> links_;
  std::vector<std::string> first_lines_;
  std::vector<std::chrono::steady_clock::time_point> accepted_;
  std::vector<std::pair<std::string, std::uint16_t>> routes_;  // authority, port
  std::string late_authority_;  // refuse_late's; empty for none
  std::chrono::milliseconds late_after_{0};
  int late_times_ = 0;
  unsigned late_refusals_ = 0;
  std::string limited_authority_;  // limit_tunnels_for's; empty for none
  unsigned authority_limit_ = 0;
  std::thread acceptor_;
};

}  // namespace tunelark::test
