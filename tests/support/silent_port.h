// A port on 127.0.0.1 that never answers, for calls that must be ended while they wait to connect
// or to finish their TLS handshake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tunelark::test {

class SilentPort {
 public:
  enum class Stage {
    connect,    // the queue is full: a SYN is never answered, so a connect waits
    handshake,  // connects complete and nothing is ever read: a TLS handshake waits
  };
  explicit SilentPort(Stage stage);
  ~SilentPort();
  SilentPort(const SilentPort &) = delete;
  SilentPort &operator=(const SilentPort &) = delete;

  std::uint16_t port() const { return port_; }
  // How many connections of other sockets on this machine are under way to the port: their SYN
  // waits for an answer, or they are open and wait for the server (IPv4 only, as the port). Any
  // thread.
  std::size_t callers() const;

 private:
  int listener_ = -1;
  std::vector<int> fillers_;  // the connections that fill the queue
  std::uint16_t port_ = 0;
};

}  // namespace tunelark::test
