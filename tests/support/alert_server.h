#pragma once
// A TLS server that refuses every handshake with a fatal alert.

#include "tests/support/tcp_server.h"

#include <atomic>
#include <cstdint>

namespace tunelark::test {

// TLS alert descriptions that tests use.
enum class TlsAlert : std::uint8_t {
  certificate_revoked = 44,
  certificate_expired = 45,
};

// Listens on 127.0.0.1 at an ephemeral port; on each connection reads the ClientHello record and
// answers with one fatal alert record of the given description, then closes.
class AlertServer {
 public:
  explicit AlertServer(TlsAlert alert);
  AlertServer(const AlertServer &) = delete;
  AlertServer &operator=(const AlertServer &) = delete;

  std::uint16_t port() const { return server_.port(); }
  // ClientHello records received so far.
  unsigned hello_count() const;

 private:
  void serve(int socket);

  const TlsAlert alert_;
  std::atomic<unsigned> hellos_{0};
  TcpServer server_;  // last: its threads use the members above
};

}  // namespace tunelark::test
