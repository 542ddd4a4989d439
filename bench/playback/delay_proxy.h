// A TCP proxy on loopback that holds every chunk it relays for half a round trip in each
// direction, so that benchmarks on loopback meet the latency of a real network.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tunelark::bench {

// Listens on 127.0.0.1 at an ephemeral port and relays each connection to 127.0.0.1:target.
// Every chunk read on one side is written to the other rtt/2 after it was read; a new
// connection relays nothing for one round trip first (the TCP handshake a real link would
// cost). Connections are counted. Threads: four per connection (a reader and a writer each
// way); stop() (also run by the destructor) ends them all.
class DelayProxy {
 public:
  explicit DelayProxy(std::chrono::milliseconds rtt);
  ~DelayProxy();
  DelayProxy(const DelayProxy &) = delete;
  DelayProxy &operator=(const DelayProxy &) = delete;

  std::uint16_t port() const { return port_; }
  // Where connections go; set before the first client connects.
  void set_target(std::uint16_t port) { target_ = port; }
  unsigned connection_count() const { return connections_; }
  void stop();

 private:
  struct Link;
  void accept_loop();

  std::chrono::milliseconds rtt_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::uint16_t> target_{0};
  std::atomic<unsigned> connections_{0};
  std::mutex mutex_;  // guards links_ and stopping_
  bool stopping_ = false;
  std::vector<std::shared_ptr<Link>> links_;
  std::thread acceptor_;
};

}  // namespace tunelark::bench
