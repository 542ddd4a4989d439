#pragma once
// An HTTP request as the fake service received it, and the reader that takes it off a connection.

#include <cstdint>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tunelark::test {

class Connection;

// One request, kept whole for assertions.
struct HttpRequest {
  std::string request_line;  // "POST /path HTTP/1.1", without the line end
  std::string method;
  std::string target;                                        // as sent: a path, or an absolute URI when sent to a proxy
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in order, values trimmed
  std::string body;                                          // with any chunked framing removed
  unsigned connection = 0;                                   // which accepted connection carried it, counted from 1
  bool tls_resumed = false;  // its connection's TLS handshake resumed a session (false for plain HTTP)
  std::uint64_t tls_ticket = 0;  // the number of the ticket that resumption offered (see Connection)
  std::chrono::steady_clock::time_point accepted{};  // when its connection was taken up
  std::chrono::steady_clock::time_point received{};  // when the whole request had arrived
  std::uint16_t port = 0;  // the port it came to (FakeService: its host, or its second host)

  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
  // The target without scheme and authority: "/a/b?c" for both "/a/b?c" and "http://host/a/b?c".
  std::string path() const;
  // The local name of the first element inside the SOAP Body; empty when there is none.
  std::string soap_operation() const;
  // Whether the client lets the connection stay open after the response.
  bool keep_alive() const;
  // Whether the client waits for "100 Continue" before it sends the body.
  bool expects_continue() const;
};

// The local name (prefix stripped) of the first element inside the Body of a SOAP envelope, or
// empty when the text has no Body or the Body is empty. Tolerates any text.
std::string soap_body_element(std::string_view xml);

// Reads requests one after another off a connection (keep-alive), with chunked or
// Content-Length bodies.
class RequestReader {
 public:
  explicit RequestReader(Connection &connection) : connection_(connection) {}

  // Waits until some of the next request is there; false at the end of the stream.
  bool wait_for_data();
  // The next request line and headers; nothing at the end of the stream or on malformed input.
  std::optional<HttpRequest> read_head();
  // Reads the body that the head announces; false when the stream ends early or is malformed.
  bool read_body(HttpRequest &request);

 private:
  bool fill();
  std::optional<std::string> read_line();
  bool read_exactly(std::size_t count, std::string &out);
  bool read_chunked(std::string &out);

  Connection &connection_;
  std::string buffer_;
};

}  // namespace tunelark::test
