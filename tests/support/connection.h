#pragma once

#include <cstdint>
// The server's side of one accepted connection, plain or TLS.

#include "tests/support/openssl_support.h"
#include "tests/support/test_certificates.h"

#include <sys/types.h>
#include <cstddef>
#include <string_view>

namespace tunelark::test {

// A TLS server context that presents `identity`. Throws std::runtime_error when the files do not
// load.
SslCtxPtr make_tls_server_context(const CertificateFiles &identity);

// Reads and writes an accepted socket, through TLS when given a context. Does not own the socket.
class Connection {
 public:
  // `tls` may be null for plain TCP.
  Connection(int socket, SSL_CTX *tls);

  // Runs the TLS handshake; true at once for plain TCP.
  bool handshake();
  // Whether the handshake resumed an earlier TLS session (an abbreviated handshake).
  bool resumed() const;
  // The number of the ticket a resumed handshake offered (the server numbers every ticket it
  // gives, across servers); 0 when none.
  std::uint64_t resumed_ticket() const;
  // Reads what is there, up to `size` bytes: the count, 0 at the end of the stream, -1 on error.
  ssize_t read(char *buffer, std::size_t size);
  // Writes all of `data`; false when the connection failed.
  bool write(std::string_view data);
  // Ends the stream cleanly (TLS close_notify); a connection dropped without this looks cut off.
  void close_cleanly();

 private:
  int socket_;
  SslPtr ssl_;
};

}  // namespace tunelark::test
