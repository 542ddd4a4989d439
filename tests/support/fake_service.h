#pragma once
// The fake HTTP/HTTPS service that tests talk to in place of the real one.

#include "tests/support/http_request.h"
#include "tests/support/http_response.h"
#include "tests/support/openssl_support.h"
#include "tests/support/tcp_server.h"
#include "tests/support/test_certificates.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tunelark::test {

// An HTTP/1.1 server on the loopback addresses (HTTPS when given a certificate; see TcpServer)
// that records every request and answers from canned responses. A response is chosen, first match wins, by:
//   1. a GET whose path (see HttpRequest::path) was registered with on_get;
//   2. the local name of the first element in the request's SOAP Body (on_operation);
//   3. the default handler (set_default);
//   4. otherwise a 500 with a SOAP Fault naming the element.
// Connections stay open between requests when the client asks for it, and several may be served
// at once. Starts in the constructor; stops, dropping open connections, in stop() or the
// destructor. All members may be called from any thread.
class FakeService {
 public:
  // Computes a response from the request.
  using Handler = std::function<HttpResponse(const HttpRequest &)>;

  // Plain HTTP.
  FakeService();
  // HTTPS presenting `identity`.
  explicit FakeService(const CertificateFiles &identity);
  // HTTPS presenting `*identity`, or plain HTTP when it is NULL.
  explicit FakeService(const CertificateFiles *identity);
  ~FakeService();
  FakeService(const FakeService &) = delete;
  FakeService &operator=(const FakeService &) = delete;

  std::uint16_t port() const { return server_.port(); }
  bool tls() const { return tls_ != nullptr; }
  // "http://127.0.0.1:<port>/path", or "https://localhost:<port>/path" (the name the test
  // certificate is for) with TLS; a non-empty `host` replaces the default.
  std::string url(std::string_view path = "/", std::string_view host = {}) const;

  // Serves the same service at a second host as well, as a service whose units live on two
  // hosts does: 127.0.0.1 at a port of its own, plain HTTP, or HTTPS presenting `*identity`.
  // Its requests are answered, recorded and numbered with the first host's (HttpRequest::port
  // tells which host had one); the counts below count both. Once, before a client comes.
  void serve_second_host(const CertificateFiles *identity);
  // The second host's port (at 127.0.0.1); 0 without one.
  std::uint16_t second_port() const { return second_ != nullptr ? second_->port() : 0; }

  // Answers requests whose SOAP Body starts with `element` (a local name, no prefix).
  void on_operation(const std::string &element, HttpResponse response);
  void on_operation(const std::string &element, Handler handler);
  // Answers GET requests for `path` (a body such as an image; no byte ranges).
  void on_get(const std::string &path, HttpResponse response);
  // Answers whatever nothing else answers.
  void set_default(HttpResponse response);
  void set_default(Handler handler);

  // Whether requests are kept for requests() (on at start). A long-running server turns it off so
  // that memory does not grow with every request.
  void set_recording(bool on);

  // Every complete request so far, in arrival order.
  std::vector<HttpRequest> requests() const;
  std::size_t request_count() const;
  // Waits until at least `count` requests have arrived; false on time-out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far (a keep-alive client makes fewer than its requests).
  unsigned connection_count() const;
  // Completed TLS handshakes so far: full ones, and those that resumed an earlier session.
  unsigned full_handshake_count() const;
  unsigned resumed_handshake_count() const;
  // The connection (numbered as HttpRequest::connection) on which the service gave the TLS ticket
  // numbered `ticket` (HttpRequest::tls_ticket); 0 when this service gave no such ticket.
  unsigned ticket_origin(std::uint64_t ticket) const;

  // Whether connections may stay open between requests (on at start). Off, every answer says
  // "Connection: close" and its connection is closed after it, as a server or proxy without
  // keep-alive does.
  void set_keep_alive(bool on);
  // Whether the TLS tickets come with the answers (off at start): none at the handshake, one
  // before each answer, as a server may do. A client reads such a ticket only with the answer.
  void set_tickets_with_answers(bool on);
  // Closes the connections that wait for their next request, as a server does when they have
  // been idle too long; returns how many. A connection with a request under way is left alone.
  unsigned close_idle_connections();
  // Connections open now.
  unsigned open_connection_count() const;
  // Connections waiting for their turn (serve_one_connection_at_a_time) that the client still
  // holds open.
  unsigned waiting_connection_count() const { return server_.waiting_count(); }
  // Whether the connection numbered `connection` (as HttpRequest::connection) has ended: the
  // client closed or reset it, or the service did (a canned drop, a cut answer, no keep-alive,
  // an idle close, the stop).
  bool connection_ended(unsigned connection) const;
  // Serves one connection at a time at the first host, as an iterative server does (TcpServer), and, as such a
  // server does, closes a connection that waits longer than `receive_timeout` for its next
  // request (its first included), so that the next one gets its turn. Connections idle now are
  // closed.
  void serve_one_connection_at_a_time(std::chrono::milliseconds receive_timeout = std::chrono::seconds(1));
  // Once the next `served` new connections have come (served as ever), every new connection is
  // taken and never answered: its TLS handshake (or, plain, its request) waits until the client
  // leaves or the service stops, as behind a front whose back end hangs. Connections open before
  // go on.
  void hold_new_connections(unsigned served = 0);
  // New connections held now (the client has not left them).
  unsigned held_connections() const;

  // Drops open connections and ends the threads; further connections are refused.
  void stop();

 private:
  // Serves a connection to the host at `port`, over TLS when `tls` is set.
  void serve(int socket, unsigned number, SSL_CTX *tls, std::uint16_t port);
  // Waits, listed as idle, until the next request starts coming; false when the client left or
  // close_idle_connections closed the connection meanwhile.
  bool wait_while_idle(RequestReader &reader, int socket);
  // Reads nothing from `socket` until the client leaves it or the service stops.
  void hold(int socket);
  HttpResponse respond(const HttpRequest &request) const;
  void record(const HttpRequest &request);

  SslCtxPtr tls_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::map<std::string, Handler, std::less<>> operations_;
  std::map<std::string, HttpResponse, std::less<>> downloads_;
  Handler default_;
  std::vector<HttpRequest> requests_;                 // guarded by mutex_, as are the handlers above
  bool recording_ = true;                             // guarded by mutex_
  unsigned full_handshakes_ = 0;                      // guarded by mutex_
  unsigned resumed_handshakes_ = 0;                   // guarded by mutex_
  std::map<std::uint64_t, unsigned> ticket_origins_;  // guarded by mutex_: ticket, connection
  bool keep_alive_ = true;                            // guarded by mutex_
  bool tickets_with_answers_ = false;                 // guarded by mutex_
  std::chrono::milliseconds receive_timeout_{0};      // guarded by mutex_; 0: none
  std::set<int> idle_sockets_;                        // guarded by mutex_: connections between requests
  bool holding_ = false;                              // guarded by mutex_: new connections are held
  unsigned served_before_hold_ = 0;                   // guarded by mutex_: new ones served first
  unsigned held_ = 0;                                 // guarded by mutex_: connections held now
  std::set<unsigned> ended_;                          // guarded by mutex_: connections that ended
  std::atomic<unsigned> connection_numbers_{0};       // both hosts' connections, numbered as one
  TcpServer server_;                                  // after everything its threads use
  SslCtxPtr second_tls_;                              // the second host's, set before it serves
  std::unique_ptr<TcpServer> second_;                 // set once, before a client comes
};

}  // namespace tunelark::test
