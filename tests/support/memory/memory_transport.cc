// The in-memory transport: the context's callbacks look their transport up in a small registry,
// so the context's user pointer stays free for the code under test.
#include "tests/support/memory/memory_transport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include <stdsoap2.h>

namespace tunelark::test {
namespace {

// A socket number that is valid for the runtime and never a real descriptor of ours.
constexpr SOAP_SOCKET kFakeSocket = 0x7ffffff0;

// Guards the map below, which transports on different threads may share.
std::mutex registry_lock;
// Built on first use, so a transport made during static initialisation finds it ready.
std::map<const struct soap *, MemoryTransport *> &registry() {
  static std::map<const struct soap *, MemoryTransport *> transports;
  return transports;
}

}  // namespace

// The callbacks replaced, to be restored.
struct MemoryTransport::Saved {
  SOAP_SOCKET (*fopen)(struct soap *, const char *, const char *, int);
  int (*fclose)(struct soap *);
  int (*fsend)(struct soap *, const char *, size_t);
  size_t (*frecv)(struct soap *, char *, size_t);
};

// Keeps the context's four callbacks before replacing them, and registers the transport first so
// that the new callbacks can find it. The context must outlive this object, whose destructor
// writes to it again.
MemoryTransport::MemoryTransport(struct soap *soap)
    : soap_(soap), saved_(new Saved{soap->fopen, soap->fclose, soap->fsend, soap->frecv}) {
  {
    std::lock_guard guard(registry_lock);
    registry()[soap] = this;
  }
  // fopen must return a socket and connect_cb returns a status, so any nonzero status becomes the
  // invalid socket.
  soap->fopen = [](struct soap *s, const char *endpoint, const char *host, int port) -> SOAP_SOCKET {
    return connect_cb(s, endpoint, host, port) ? SOAP_INVALID_SOCKET : kFakeSocket;
  };
  soap->fclose = close_cb;
  soap->fsend = send_cb;
  soap->frecv = recv_cb;
}

MemoryTransport::~MemoryTransport() {
  soap_->fopen = saved_->fopen;
  soap_->fclose = saved_->fclose;
  soap_->fsend = saved_->fsend;
  soap_->frecv = saved_->frecv;
  // The original callbacks are back by now, and they must not be handed a socket number that no
  // descriptor stands behind.
  if (soap_->socket == kFakeSocket) {
    soap_->socket = SOAP_INVALID_SOCKET;
  }
  delete saved_;
  std::lock_guard guard(registry_lock);
  registry().erase(soap_);
}

// Builds the whole HTTP reply at once, with the length taken from the body: status 500 with "abc"
// starts "HTTP/1.1 500 Error" and has Content-Length 3. It replaces any input still unread.
void MemoryTransport::respond(const std::string &body, int status, const std::string &content_type) {
  std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\n";
  reply += "Content-Type: " + content_type + "\r\n";
  reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  reply += "Connection: close\r\n\r\n";
  set_input(reply + body);
}

// Reading restarts at the first byte of the new input; the two must change together, because
// recv_cb subtracts read_ from the input's size.
void MemoryTransport::set_input(std::string bytes) {
  input_ = std::move(bytes);
  read_ = 0;
}

// Cuts after the last header line's own line break: in "A: b\r\n\r\nxy" the blank line is found at
// 4, so the header is the first 6 bytes and the body starts at 8. Without a blank line, both this
// and output_body() return everything sent.
std::string MemoryTransport::output_header() const {
  const auto end = output_.find("\r\n\r\n");
  return end == std::string::npos ? output_ : output_.substr(0, end + 2);
}

std::string MemoryTransport::output_body() const {
  const auto end = output_.find("\r\n\r\n");
  return end == std::string::npos ? output_ : output_.substr(end + 4);
}

MemoryTransport *MemoryTransport::of(struct soap *soap) {
  std::lock_guard guard(registry_lock);
  const auto it = registry().find(soap);
  return it == registry().end() ? nullptr : it->second;
}

// Opens nothing: it records where the context wanted to go and counts the attempt. A context with
// no registered transport gets a TCP error.
int MemoryTransport::connect_cb(struct soap *soap, const char *endpoint, const char *host, int port) {
  MemoryTransport *t = of(soap);
  if (!t) {
    return soap->error = SOAP_TCP_ERROR;
  }
  t->endpoint_ = endpoint ? endpoint : "";
  t->host_ = host ? host : "";
  t->port_ = port;
  ++t->connects_;
  return SOAP_OK;
}

// Only the socket is marked closed; the output and any unread input stay for the test to inspect
// or the next connection to use.
int MemoryTransport::close_cb(struct soap *soap) {
  if (soap->socket == kFakeSocket) {
    soap->socket = SOAP_INVALID_SOCKET;
  }
  return SOAP_OK;
}

// Output accumulates over successive sends and connections, since nothing here clears it.
int MemoryTransport::send_cb(struct soap *soap, const char *data, std::size_t n) {
  MemoryTransport *t = of(soap);
  if (!t) {
    return soap->error = SOAP_EOF;
  }
  t->output_.append(data, n);
  return SOAP_OK;
}

// Hands out at most n bytes and moves on: with 10 bytes of input and n = 8, calls return 8, then
// 2, then 0, which the runtime takes as the end of the stream.
std::size_t MemoryTransport::recv_cb(struct soap *soap, char *buffer, std::size_t n) {
  MemoryTransport *t = of(soap);
  if (!t) {
    return 0;
  }
  const std::size_t count = std::min(n, t->input_.size() - t->read_);
  std::memcpy(buffer, t->input_.data() + t->read_, count);
  t->read_ += count;
  return count;
}

}  // namespace tunelark::test
