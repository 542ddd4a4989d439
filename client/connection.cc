// The runtime callbacks of the client's contexts: opening, testing, writing to and closing a
// connection.
#include "client/connection.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdsoap2.h>
#include <unistd.h>

#include <cerrno>

#include "client/soap_context.h"
#include "soap/common/codec.h"

namespace {

// The runtime's own callbacks, which those below wrap. The same for every context.
SOAP_SOCKET (*runtime_connect)(struct soap *, const char *, const char *, int) = nullptr;
int (*runtime_send)(struct soap *, const char *, size_t) = nullptr;
size_t (*runtime_recv)(struct soap *, char *, size_t) = nullptr;

// Holds SIGPIPE back on the calling thread while it lives. A write to a connection that the peer
// has reset raises SIGPIPE, which ends the process unless someone ignores it; a library may not
// count on that. A SIGPIPE that a write raised meanwhile is taken before the old mask returns; one
// that was pending already is left as it was.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHeldBack() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{};
        while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHeldBack(const SigpipeHeldBack &) = delete;
  SigpipeHeldBack &operator=(const SigpipeHeldBack &) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool was_pending_ = false;
};

// The TunelarkSoap that owns `soap`, if any.
TunelarkSoap *owner_of(struct soap *soap) {
  return static_cast<TunelarkSoap *>(soap->user);
}

// Closes the context's socket and forgets it in the owner, under the owner's socket lock, so
// that an abort never shuts down a descriptor that already belongs to someone else.
int close_socket(struct soap *soap, SOAP_SOCKET socket) {
  if (TunelarkSoap *owner = owner_of(soap)) {
    owner->close_socket(socket);
  } else if (soap_valid_socket(socket)) {
    ::close(socket);
  }
  return SOAP_OK;
}

int close_connection(struct soap *soap) {
  SigpipeHeldBack held;
  if (soap->ssl != nullptr) {
    // Only when the socket is the connection's own: a TLS state left over from a socket closed
    // elsewhere must not write anything.
    if (soap_valid_socket(soap->socket)) {
      const int flags = ::fcntl(soap->socket, F_GETFL);
      ::fcntl(soap->socket, F_SETFL, flags | O_NONBLOCK);
      SSL_shutdown(soap->ssl);
    }
    // Marked as shut down both ways, so that OpenSSL keeps the session for resumption.
    SSL_set_shutdown(soap->ssl, SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
    ERR_clear_error();
    SSL_free(soap->ssl);
    soap->ssl = nullptr;
  }
  if (soap_valid_socket(soap->socket))
    soap->fclosesocket(soap, soap->socket);
  soap->socket = SOAP_INVALID_SOCKET;
  return SOAP_OK;
}

int send_held_back(struct soap *soap, const char *data, size_t length) {
  SigpipeHeldBack held;
  return runtime_send(soap, data, length);
}

// A TLS read may write too (an alert, an answer to the peer's key update).
size_t recv_held_back(struct soap *soap, char *data, size_t length) {
  SigpipeHeldBack held;
  return runtime_recv(soap, data, length);
}

// Connects as the runtime does, then checks the server's certificate against the host with
// OpenSSL's X509_check_host: the subjectAltName names when there are any, the CN only when there
// are none (the runtime's own check falls back to the CN, and the media source would refuse such
// a certificate). A mismatch closes the connection before any request byte is sent.
SOAP_SOCKET open_connection(struct soap *soap, const char *endpoint, const char *host, int port) {
  TunelarkSoap *owner = owner_of(soap);
  if (owner != nullptr && owner->aborted()) {
    soap_set_sender_error(soap, "Connection refused", "The client is closing", SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
  }
  // A TLS state left by a failed connect still names that connect's socket.
  if (soap->ssl != nullptr && !soap_valid_socket(soap->socket))
    tunelark::soap::close_connection(soap);
  SOAP_SOCKET socket;
  {
    SigpipeHeldBack held;
    socket = runtime_connect(soap, endpoint, host, port);
  }
  if (!soap_valid_socket(socket))
    return socket;
  soap->socket = socket;
  if (soap->ssl != nullptr) {
    X509 *certificate = SSL_get1_peer_certificate(soap->ssl);
    const bool matches = certificate != nullptr && host != nullptr &&
                         X509_check_host(certificate, host, 0, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
    X509_free(certificate);
    if (!matches) {
      tunelark::soap::close_connection(soap);
      soap_set_sender_error(soap, "SSL/TLS error", "The server's certificate is not for this host", SOAP_SSL_ERROR);
      return SOAP_INVALID_SOCKET;
    }
  }
  if (owner != nullptr && !owner->adopt_socket(socket)) {
    tunelark::soap::close_connection(soap);
    soap_set_sender_error(soap, "Connection refused", "The client is closing", SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
  }
  return socket;
}

// Whether the context's kept connection may carry the next call; SOAP_OK when it may (or when
// there is none). Replaces the runtime's test, which reads a TLS connection with unread records
// as dead: with TLS 1.3 the server's session tickets arrive after the handshake, and a connection
// opened ahead has not read them yet. Unread records that hold no data leave the connection
// usable; the end of the stream, an error or data nobody asked for do not.
int poll_kept_connection(struct soap *soap) {
  if (!soap_valid_socket(soap->socket))
    return SOAP_OK;
  SigpipeHeldBack held;  // SSL_peek may write, as any TLS read may
  pollfd watch{soap->socket, POLLIN, 0};
  const int ready = ::poll(&watch, 1, 0);
  if (ready == 0)
    return SOAP_OK;
  if (ready < 0 || (watch.revents & (POLLERR | POLLHUP | POLLNVAL)))
    return SOAP_EOF;
  const int flags = ::fcntl(soap->socket, F_GETFL);
  ::fcntl(soap->socket, F_SETFL, flags | O_NONBLOCK);
  bool usable;
  char byte;
  if (soap->ssl != nullptr) {
    const int peeked = SSL_peek(soap->ssl, &byte, 1);
    usable = peeked <= 0 && SSL_get_error(soap->ssl, peeked) == SSL_ERROR_WANT_READ;
    ERR_clear_error();
  } else {
    usable = ::recv(soap->socket, &byte, 1, MSG_PEEK) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  ::fcntl(soap->socket, F_SETFL, flags);
  return usable ? SOAP_OK : SOAP_EOF;
}

}  // namespace

void tunelark_connection_install(struct soap *soap) {
  runtime_connect = soap->fopen;
  runtime_send = soap->fsend;
  runtime_recv = soap->frecv;
  soap->fopen = open_connection;
  soap->fpoll = poll_kept_connection;
  soap->fclose = close_connection;
  soap->fclosesocket = close_socket;
  soap->fsend = send_held_back;
  soap->frecv = recv_held_back;
  // Plain sockets need no signal mask for that: the runtime passes these flags to send().
  soap->socket_flags = MSG_NOSIGNAL;
}
