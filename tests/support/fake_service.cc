/*
 * Answers HTTP requests from canned responses and keeps a record of them. TcpServer calls serve
 * for each connection, which is either held unanswered or taken through the handshake and then a
 * loop: wait while idle, read a request, record it, choose a response, write it. Tests register
 * responses, change settings and read counts from other threads meanwhile, so that shared state is
 * guarded by mutex_. The lock is held only for short looks at the state, not while a handler runs
 * or a socket is waited on.
 */
#include "tests/support/fake_service.h"

#include "tests/support/connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace tunelark::test {

namespace {

// A handler that always gives the same response.
FakeService::Handler constant(HttpResponse response) {
  // The response is captured by value and copied out at each call, so one registration answers any
  // number of requests.
  return [response = std::move(response)](const HttpRequest &) { return response; };
}

}  // namespace

FakeService::FakeService() : FakeService(nullptr) {}

FakeService::FakeService(const CertificateFiles &identity) : FakeService(&identity) {}

// tls_ is declared before server_ and so is ready before the server whose connections use it. A
// null identity leaves tls_ null, which means plain HTTP.
FakeService::FakeService(const CertificateFiles *identity)
    : tls_(identity != nullptr ? make_tls_server_context(*identity) : nullptr),
      server_([this](int socket, unsigned number) { serve(socket, number, tls_.get(), server_.port()); },
              &connection_numbers_) {}

// Stopping here ends the serving before any member that serve uses is destroyed. After an explicit
// stop() this runs the servers' stop a second time.
FakeService::~FakeService() {
  stop();
}

void FakeService::stop() {
  server_.stop();
  if (second_ != nullptr)
    second_->stop();
}

void FakeService::serve_second_host(const CertificateFiles *identity) {
  // The context is set before the second server exists, because its connections read second_tls_.
  // Both servers draw on connection_numbers_, so a number names one connection across the two
  // hosts.
  second_tls_ = identity != nullptr ? make_tls_server_context(*identity) : nullptr;
  second_ = std::make_unique<TcpServer>(
      [this](int socket, unsigned number) { serve(socket, number, second_tls_.get(), second_->port()); },
      &connection_numbers_);
}

unsigned FakeService::connection_count() const {
  return server_.connection_count() + (second_ != nullptr ? second_->connection_count() : 0);
}

unsigned FakeService::open_connection_count() const {
  return server_.open_count() + (second_ != nullptr ? second_->open_count() : 0);
}

std::string FakeService::url(std::string_view path, std::string_view host) const {
  std::string url = tls() ? "https://" : "http://";
  url += !host.empty() ? host : tls() ? "localhost" : "127.0.0.1";
  url += ':';  // appended apart: g++ 12 warns falsely on ":" + std::to_string(...) here
  url += std::to_string(port());
  if (!path.starts_with("/"))
    url += "/";
  url += path;
  return url;
}

void FakeService::on_operation(const std::string &element, HttpResponse response) {
  on_operation(element, constant(std::move(response)));
}

void FakeService::on_operation(const std::string &element, Handler handler) {
  std::lock_guard lock(mutex_);
  // Registering an element again replaces its handler; requests already being answered keep the
  // copy that respond took.
  operations_[element] = std::move(handler);
}

void FakeService::on_get(const std::string &path, HttpResponse response) {
  std::lock_guard lock(mutex_);
  // The key is compared with the whole of HttpRequest::path, which keeps the query: "/a" does not
  // answer "/a?x=1".
  downloads_[path] = std::move(response);
}

void FakeService::set_default(HttpResponse response) {
  set_default(constant(std::move(response)));
}

void FakeService::set_default(Handler handler) {
  std::lock_guard lock(mutex_);
  default_ = std::move(handler);
}

std::vector<HttpRequest> FakeService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeService::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool FakeService::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is checked before the first wait, so requests that came earlier count. With
  // recording off the list does not grow, and a larger count runs into the time-out.
  return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

unsigned FakeService::ticket_origin(std::uint64_t ticket) const {
  std::lock_guard lock(mutex_);
  auto found = ticket_origins_.find(ticket);
  return found != ticket_origins_.end() ? found->second : 0;
}

unsigned FakeService::full_handshake_count() const {
  std::lock_guard lock(mutex_);
  return full_handshakes_;
}

unsigned FakeService::resumed_handshake_count() const {
  std::lock_guard lock(mutex_);
  return resumed_handshakes_;
}

void FakeService::set_recording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
}

void FakeService::set_tickets_with_answers(bool on) {
  std::lock_guard lock(mutex_);
  tickets_with_answers_ = on;
}

void FakeService::set_keep_alive(bool on) {
  std::lock_guard lock(mutex_);
  keep_alive_ = on;
}

void FakeService::serve_one_connection_at_a_time(std::chrono::milliseconds receive_timeout) {
  {
    // The time-out is stored before the server changes its mode, so a connection that gets its
    // turn afterwards finds it. The lock ends with this block because close_idle_connections takes
    // the same mutex.
    std::lock_guard lock(mutex_);
    receive_timeout_ = receive_timeout;
  }
  server_.serve_one_at_a_time();
  // Connections idle now would otherwise wait for their next request without the time-out.
  close_idle_connections();
}

unsigned FakeService::close_idle_connections() {
  // A listed socket is still open: its thread has to take this lock to unlist it in
  // wait_while_idle before it can go on to close it. The shutdown therefore cannot hit a reused
  // descriptor.
  std::lock_guard lock(mutex_);
  // Shutting the socket down ends the wait for the next request; its thread then closes it.
  for (int socket : idle_sockets_)
    ::shutdown(socket, SHUT_RDWR);
  // Emptying the set is also the signal to wait_while_idle that the connection was closed from
  // here.
  return unsigned(std::exchange(idle_sockets_, {}).size());
}

void FakeService::hold_new_connections(unsigned served) {
  std::lock_guard lock(mutex_);
  holding_ = true;
  served_before_hold_ = served;
}

unsigned FakeService::held_connections() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void FakeService::hold(int socket) {
  {
    std::lock_guard lock(mutex_);
    ++held_;
  }
  // Whatever the client sends stays unread. Its close, or stop()'s shutdown, ends the wait.
  pollfd watch{socket, POLLRDHUP, 0};
  // Only the client's close or an error ends this poll, as POLLIN is not asked for; a signal just
  // starts the wait again.
  while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
  }
  std::lock_guard lock(mutex_);
  --held_;
}

bool FakeService::wait_while_idle(RequestReader &reader, int socket) {
  std::chrono::milliseconds receive_timeout;
  {
    std::lock_guard lock(mutex_);
    // Listed before the wait starts, so that close_idle_connections can find the connection from
    // then on.
    idle_sockets_.insert(socket);
    receive_timeout = receive_timeout_;
  }
  // Only the wait for a request is bounded: a wait that lasts longer fails, and the connection
  // ends. A slow handshake or request on a loaded machine is not taken for an idle client.
  auto bound = [socket](std::chrono::milliseconds timeout) {
    // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    const timeval limit{timeout.count() / 1000, long(timeout.count() % 1000) * 1000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  };
  if (receive_timeout.count() > 0)
    bound(receive_timeout);
  // Returns at once when bytes of the next request were already read along with the last one.
  const bool arrived = reader.wait_for_data();
  // A zero SO_RCVTIMEO takes the limit off again before the request is read.
  if (receive_timeout.count() > 0)
    bound(std::chrono::milliseconds(0));
  // The erase comes first in the test so that the socket leaves the list even when nothing
  // arrived; a stale entry could later name another connection's socket.
  std::lock_guard lock(mutex_);
  // Still listed: not closed meanwhile, so the request (or the client's close) is served.
  return idle_sockets_.erase(socket) == 1 && arrived;
}

void FakeService::record(const HttpRequest &request) {
  {
    std::lock_guard lock(mutex_);
    if (!recording_) {
      return;
    }
    requests_.push_back(request);
  }
  arrived_.notify_all();
}

// Looks for a GET path first, then the SOAP element, then the default. The handler is copied under
// the lock, so it stays valid if a test replaces it during the call.
HttpResponse FakeService::respond(const HttpRequest &request) const {
  const std::string element = request.soap_operation();
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (request.method == "GET") {
      if (auto found = downloads_.find(request.path()); found != downloads_.end())
        return found->second;
    }
    // A request without a SOAP element skips the registered operations and goes to the default.
    if (auto found = operations_.find(element); !element.empty() && found != operations_.end())
      handler = found->second;
    else
      handler = default_;
  }
  // Called unlocked: a handler may look at requests() or register responses.
  if (handler)
    return handler(request);
  return soap_fault("SOAP-ENV:Server", element.empty()
                                           ? "No canned response for " + request.method + " " + request.target
                                           : "No canned response for " + element);
}

bool FakeService::connection_ended(unsigned connection) const {
  std::lock_guard lock(mutex_);
  return ended_.count(connection) > 0;
}

// Serves one connection from accept to end. Each return leaves through Ended, and no return
// happens with mutex_ held, which Ended's destructor needs to take.
void FakeService::serve(int socket, unsigned number, SSL_CTX *tls, std::uint16_t port) {
  // Whichever way serving it ends, the connection has ended then.
  struct Ended {
    FakeService *service;
    unsigned number;
    ~Ended() {
      std::lock_guard lock(service->mutex_);
      service->ended_.insert(number);
    }
  } ended{this, number};
  // Taken before the handshake, so the time from accepted to received includes it.
  const auto accepted = std::chrono::steady_clock::now();
  Connection connection(socket, tls);
  bool tickets_with_answers, held;
  {
    std::lock_guard lock(mutex_);
    tickets_with_answers = tickets_with_answers_;
    // With served_before_hold_ at 2, the next two connections lower it to 1 and 0 and are served,
    // and the third is held. Both settings are read once, so later changes do not touch this
    // connection.
    held = holding_ && served_before_hold_ == 0;
    if (holding_ && !held)
      --served_before_hold_;
  }
  if (held) {
    hold(socket);
    return;
  }
  if (tickets_with_answers)
    connection.defer_tickets();
  if (!connection.handshake())
    return;
  const bool resumed = connection.resumed();
  // The tickets come with the handshake, or with the answers.
  auto note_tickets = [&] {
    std::lock_guard lock(mutex_);
    for (std::uint64_t ticket : connection.tickets_given())
      ticket_origins_[ticket] = number;
  };
  // Plain connections count as no handshake, and failed handshakes have returned above.
  if (tls != nullptr) {
    std::lock_guard lock(mutex_);
    ++(resumed ? resumed_handshakes_ : full_handshakes_);
  }
  note_tickets();
  RequestReader reader(connection);
  while (wait_while_idle(reader, socket)) {
    std::optional<HttpRequest> request = reader.read_head();
    if (!request)
      return;
    // The client may hold its body back until this interim answer comes, so it has to go out
    // before read_body.
    if (request->expects_continue() && !connection.write("HTTP/1.1 100 Continue\r\n\r\n"))
      return;
    if (!reader.read_body(*request))
      return;
    // Filled in before record, which stores a copy of the request.
    request->connection = number;
    request->tls_resumed = resumed;
    request->tls_ticket = connection.resumed_ticket();
    request->accepted = accepted;
    request->received = std::chrono::steady_clock::now();
    request->port = port;
    // Recorded before the answer is chosen, so wait_for_requests wakes even when the response is
    // delayed or dropped, and a handler finds its own request in requests().
    record(*request);
    const HttpResponse response = respond(*request);
    // A drop, or a stop during the delay, ends the connection without an answer. The sleep is
    // server_'s for both hosts.
    if (response.drop || (response.delay.count() > 0 && !server_.sleep_unless_stopped(response.delay)))
      return;
    if (response.endless != Endless::none) {
      write_endless(connection, response,
                    [this](std::chrono::milliseconds interval) { return server_.sleep_unless_stopped(interval); });
      return;
    }
    bool keep_alive;
    {
      std::lock_guard lock(mutex_);
      // Read anew for each answer, so set_keep_alive also affects connections already open. The
      // service, the client and the response must all agree to stay open.
      keep_alive = keep_alive_ && request->keep_alive() && !response.close_connection;
    }
    if (tickets_with_answers)
      connection.give_ticket();
    const bool written = write_response(connection, response, keep_alive);
    note_tickets();  // a ticket asked for above is made as the answer is written
    if (!written || response.close_after)
      return;  // a cut-off response ends without a clean close
    if (!keep_alive) {
      connection.close_cleanly();
      return;
    }
  }
}

}  // namespace tunelark::test
