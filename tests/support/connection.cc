/*
 * Moves bytes over an accepted socket, through OpenSSL when there is a context and with plain recv
 * and send otherwise, so that callers use one interface for both. The callbacks that
 * make_tls_server_context installs number each ticket as it is made and read the number back when
 * a client offers it. They reach a connection's data through two ex-data slots on its SSL. The
 * order of calls matters: defer_tickets, handshake, then reads and writes, with give_ticket before
 * the write that is to carry the ticket.
 */
#include "tests/support/connection.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tunelark::test {
namespace {

// Each ticket the server gives carries a number of its own, so that a test can tell which ticket
// a resumed connection offered, and on which connection it was given. Where an SSL keeps the
// number of the ticket it resumed, and the list of those it gave (its Connection's).
std::atomic<std::uint64_t> tickets_given{0};
int ticket_index() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}
int given_index() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// The count is raised before it is used, so numbers start at 1 and 0 is free to mean no ticket. An
// SSL without a registered list still gets its ticket numbered.
int stamp_ticket(SSL *ssl, void *) {
  const std::uint64_t number = ++tickets_given;
  if (auto *given = static_cast<std::vector<std::uint64_t> *>(SSL_get_ex_data(ssl, given_index())))
    given->push_back(number);
  return SSL_SESSION_set1_ticket_appdata(SSL_get_session(ssl), &number, sizeof number);
}

SSL_TICKET_RETURN read_ticket(SSL *ssl, SSL_SESSION *session, const unsigned char *, size_t, SSL_TICKET_STATUS status,
                              void *) {
  // With any other status there is no session to use: the ticket is ignored and the handshake runs
  // in full.
  if (status != SSL_TICKET_SUCCESS && status != SSL_TICKET_SUCCESS_RENEW)
    return SSL_TICKET_RETURN_IGNORE_RENEW;
  void *data = nullptr;
  size_t length = 0;
  if (SSL_SESSION_get0_ticket_appdata(session, &data, &length) == 1 && length == sizeof(std::uint64_t)) {
    std::uint64_t number;
    std::memcpy(&number, data, sizeof number);
    // The number itself is kept in place of a pointer, so there is nothing to allocate or free.
    SSL_set_ex_data(ssl, ticket_index(), reinterpret_cast<void *>(static_cast<std::uintptr_t>(number)));
  }
  return status == SSL_TICKET_SUCCESS ? SSL_TICKET_RETURN_USE : SSL_TICKET_RETURN_USE_RENEW;
}

}  // namespace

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
  SSL_CTX_set_session_ticket_cb(context.get(), stamp_ticket, read_ticket, nullptr);
  return context;
}

Connection::Connection(int socket, SSL_CTX *tls) : socket_(socket) {
  if (!tls)
    return;
  ssl_.reset(SSL_new(tls));
  if (!ssl_ || SSL_set_fd(ssl_.get(), socket) != 1)
    throw_openssl_error("setting up a TLS connection");
  // given_ is declared before ssl_, so the SSL that points at it is freed first.
  SSL_set_ex_data(ssl_.get(), given_index(), &given_);
}

void Connection::defer_tickets() {
  if (ssl_)
    SSL_set_num_tickets(ssl_.get(), 0);
}

void Connection::give_ticket() {
  if (ssl_)
    SSL_new_session_ticket(ssl_.get());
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

std::uint64_t Connection::resumed_ticket() const {
  // read_ticket stores the number before OpenSSL has settled on resuming, so a stored number alone
  // does not prove a resumption.
  if (!resumed())
    return 0;
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(SSL_get_ex_data(ssl_.get(), ticket_index())));
}

ssize_t Connection::read(char *buffer, std::size_t size) {
  if (ssl_) {
    std::size_t count = 0;
    if (SSL_read_ex(ssl_.get(), buffer, size, &count) == 1)
      return static_cast<ssize_t>(count);
    // The reason is asked for before the error queue is cleared, since SSL_get_error looks into
    // that queue. Only the client's close_notify counts as the end of the stream; a bare TCP close
    // gives -1.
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
    // send may take only a part: when it takes 4 of 10 bytes, the other 6 go round again.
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
