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
#include <map>
#include <mutex>
#include <string>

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

// The TLS sessions that new connections resume, one per service host and port, shared by all
// the contexts of a client (which share its SSL_CTX): without it every context makes a full
// handshake of its own, eight at once when a track starts, a real cost on a handheld's CPU.
// Hung on the SSL_CTX, and freed with it. Any thread; `mutex` guards `by_endpoint`.
struct TlsSessions {
  std::mutex mutex;
  std::map<std::string, SSL_SESSION *> by_endpoint;

  ~TlsSessions() {
    for (auto &[endpoint, session] : by_endpoint)
      SSL_SESSION_free(session);
  }

  // Keeps `session` (taking over the reference) for `endpoint`, in place of an older one.
  void keep(const std::string &endpoint, SSL_SESSION *session) {
    std::lock_guard lock(mutex);
    SSL_SESSION *&slot = by_endpoint[endpoint];
    if (slot != nullptr)
      SSL_SESSION_free(slot);
    slot = session;
  }

  // A new reference to the session kept for `endpoint`, or NULL.
  SSL_SESSION *take(const std::string &endpoint) {
    std::lock_guard lock(mutex);
    auto found = by_endpoint.find(endpoint);
    if (found == by_endpoint.end() || !SSL_SESSION_up_ref(found->second))
      return nullptr;
    return found->second;
  }
};

// Where an SSL_CTX keeps its TlsSessions, and where an SSL names the context it connects.
int sessions_index = -1;
int context_index = -1;

void free_sessions(void *, void *sessions, CRYPTO_EX_DATA *, int, long, void *) {
  delete static_cast<TlsSessions *>(sessions);
}

TlsSessions *sessions_of(struct soap *soap) {
  return soap->ctx != nullptr ? static_cast<TlsSessions *>(SSL_CTX_get_ex_data(soap->ctx, sessions_index)) : nullptr;
}

// The service end of the context's connection, as its sessions are kept: the endpoint's host
// and port, whichever proxy carries the connection.
std::string endpoint_of(const struct soap *soap) {
  return std::string(soap->host) + ":" + std::to_string(soap->port);
}

// A session the server gave for later connections (with TLS 1.3 it comes after the handshake,
// while the connection is read). Keeps it for the connection's endpoint.
int on_new_session(SSL *ssl, SSL_SESSION *session) {
  auto *soap = static_cast<struct soap *>(SSL_get_ex_data(ssl, context_index));
  TlsSessions *sessions = soap != nullptr ? sessions_of(soap) : nullptr;
  if (sessions == nullptr)
    return 0;  // during the handshake: open_connection takes it afterwards
  sessions->keep(endpoint_of(soap), session);
  return 1;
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

int close_without_waiting(struct soap *soap) {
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

// Connects as the runtime does, then checks the server's certificate against the endpoint's host
// with OpenSSL's X509_check_host: the subjectAltName names when there are any, the CN only when
// there are none (the runtime's own check falls back to the CN, and the media source would refuse
// such a certificate). A mismatch closes the connection before any request byte is sent. `host`
// and `port` are the endpoint's, with a proxy too (the runtime's connect reaches the proxy itself).
SOAP_SOCKET open_connection(struct soap *soap, const char *endpoint, const char *host, int port) {
  TunelarkSoap *owner = owner_of(soap);
  if (owner != nullptr && owner->aborted()) {
    soap_set_sender_error(soap, "Connection refused", "The client is closing", SOAP_TCP_ERROR);
    return SOAP_INVALID_SOCKET;
  }
  // A TLS state left by a failed connect still names that connect's socket.
  if (soap->ssl != nullptr && !soap_valid_socket(soap->socket))
    tunelark::soap::close_connection(soap);
  // The runtime sets the session on the new connection when the host and port it is given match.
  TlsSessions *sessions = sessions_of(soap);
  if (sessions != nullptr && host != nullptr) {
    if (SSL_SESSION *session = sessions->take(endpoint_of(soap))) {
      if (soap->session != nullptr)
        SSL_SESSION_free(soap->session);
      soap->session = session;
      soap_strcpy(soap->session_host, sizeof soap->session_host, host);
      soap->session_port = port;
    }
  }
  SOAP_SOCKET socket;
  {
    SigpipeHeldBack held;
    socket = runtime_connect(soap, endpoint, host, port);
  }
  if (!soap_valid_socket(socket))
    return socket;
  soap->socket = socket;
  if (soap->ssl != nullptr) {
    SSL_set_ex_data(soap->ssl, context_index, soap);
    // A session that came with the handshake (before TLS 1.3) is there now.
    SSL_SESSION *session = SSL_get1_session(soap->ssl);
    if (sessions != nullptr && session != nullptr && SSL_SESSION_is_resumable(session) &&
        !SSL_session_reused(soap->ssl))
      sessions->keep(endpoint_of(soap), session);
    else if (session != nullptr)
      SSL_SESSION_free(session);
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
  static std::once_flag indices;
  std::call_once(indices, [] {
    sessions_index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, free_sessions);
    context_index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  });
  if (soap->ctx != nullptr) {
    SSL_CTX_set_ex_data(soap->ctx, sessions_index, new TlsSessions);
    SSL_CTX_set_session_cache_mode(soap->ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(soap->ctx, on_new_session);
  }
  runtime_connect = soap->fopen;
  runtime_send = soap->fsend;
  runtime_recv = soap->frecv;
  soap->fopen = open_connection;
  soap->fpoll = poll_kept_connection;
  soap->fclose = close_without_waiting;
  soap->fclosesocket = close_socket;
  soap->fsend = send_held_back;
  soap->frecv = recv_held_back;
  // Plain sockets need no signal mask for that: the runtime passes these flags to send().
  soap->socket_flags = MSG_NOSIGNAL;
}
