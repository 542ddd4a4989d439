#include "tests/support/connection.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <cerrno>

namespace tunelark::test {

SslCtxPtr make_tls_server_context(const CertificateFiles &identity) {
  SslCtxPtr context(SSL_CTX_new(TLS_server_method()));
  if (!context)
    throw_openssl_error("making a TLS server context");
  if (SSL_CTX_use_certificate_chain_file(context.get(), identity.certificate.c_str()) != 1)
    throw_openssl_error("loading " + identity.certificate.string());
  if (SSL_CTX_use_PrivateKey_file(context.get(), identity.key.c_str(), SSL_FILETYPE_PEM) != 1)
    throw_openssl_error("loading " + identity.key.string());
  if (SSL_CTX_check_private_key(context.get()) != 1)
    throw_openssl_error("matching " + identity.key.string());
  return context;
}

Connection::Connection(int socket, SSL_CTX *tls) : socket_(socket) {
  if (!tls)
    return;
  ssl_.reset(SSL_new(tls));
  if (!ssl_ || SSL_set_fd(ssl_.get(), socket) != 1)
    throw_openssl_error("setting up a TLS connection");
}

bool Connection::handshake() {
  if (!ssl_)
    return true;
  const bool done = SSL_accept(ssl_.get()) == 1;
  // A client that rejects the certificate is an expected outcome, not an error to keep.
  ERR_clear_error();
  return done;
}

bool Connection::resumed() const {
  return ssl_ && SSL_session_reused(ssl_.get()) == 1;
}

ssize_t Connection::read(char *buffer, std::size_t size) {
  if (ssl_) {
    std::size_t count = 0;
    if (SSL_read_ex(ssl_.get(), buffer, size, &count) == 1)
      return static_cast<ssize_t>(count);
    const int reason = SSL_get_error(ssl_.get(), 0);
    ERR_clear_error();
    return reason == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  for (;;) {
    const ssize_t count = ::recv(socket_, buffer, size, 0);
    if (count >= 0 || errno != EINTR)
      return count;
  }
}

bool Connection::write(std::string_view data) {
  if (ssl_) {
    std::size_t written = 0;
    const bool done = data.empty() || SSL_write_ex(ssl_.get(), data.data(), data.size(), &written) == 1;
    ERR_clear_error();
    return done;
  }
  while (!data.empty()) {
    const ssize_t count = ::send(socket_, data.data(), data.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void Connection::close_cleanly() {
  if (ssl_) {
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
  }
  ::shutdown(socket_, SHUT_WR);
}

}  // namespace tunelark::test
