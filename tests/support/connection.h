#pragma once

#include <cstdint>
// The server's side of one accepted connection, plain or TLS.

#include "tests/support/openssl_support.h"
#include "tests/support/test_certificates.h"

#include <sys/types.h>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tunelark::test {

// A TLS server context that presents `identity`. Throws std::runtime_error when the files do not
// load.
SslCtxPtr make_tls_server_context(const CertificateFiles &identity);

// Reads and writes an accepted socket, through TLS when given a context. Does not own the socket.
class Connection {
 public:
  // `tls` may be null for plain TCP.
  Connection(int socket, SSL_CTX *tls);
  // The TLS state points at this object (tickets_given).
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  // Gives no TLS ticket at the handshake; give_ticket gives them later. Before handshake().
  void defer_tickets();
  // Runs the TLS handshake; true at once for plain TCP.
  bool handshake();
  // Sends a TLS ticket with the next write (nothing for plain TCP).
  void give_ticket();
  // Whether the handshake resumed an earlier TLS session (an abbreviated handshake).
  bool resumed() const;
  // The number of the ticket a resumed handshake offered (the server numbers every ticket it
  // gives, across servers); 0 when none.
  std::uint64_t resumed_ticket() const;
  // The numbers of the tickets the server gave on this connection so far, in order.
  const std::vector<std::uint64_t> &tickets_given() const { return given_; }
  // Reads what is there, up to `size` bytes: the count, 0 at the end of the stream, -1 on error.
  ssize_t read(char *buffer, std::size_t size);
  // Writes all of `data`; false when the connection failed.
  bool write(std::string_view data);
  // Ends the stream cleanly (TLS close_notify); a connection dropped without this looks cut off.
  void close_cleanly();

 private:
  int socket_;
  std::vector<std::uint64_t> given_;
  SslPtr ssl_;
};

}  // namespace tunelark::test
