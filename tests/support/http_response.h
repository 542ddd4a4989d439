#pragma once
// A canned HTTP response, how it goes on the wire, and SOAP envelopes to put in it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tunelark::test {

class Connection;

// How the end of a response body is marked.
enum class Framing { content_length, chunked };

// A hostile answer that never ends by itself, for tests of the client's bounds.
enum class Endless {
  none,
  body,          // the head, then `body`, then `endless_piece` over and over (gzip: inflating to that)
  header_lines,  // the status line, then header lines over and over, never the blank line
};

// What the fake service answers, with the faults a test may ask for. An aggregate whose members
// all have initializers, so tests can write HttpResponse{.status = 404, .body = "..."}.
struct HttpResponse {
  int status = 200;
  std::string content_type = "text/xml; charset=utf-8";  // no header when empty
  std::string body{};
  std::vector<std::pair<std::string, std::string>> headers{};  // further header fields
  std::chrono::milliseconds delay{0};                          // wait before answering
  Framing framing = Framing::content_length;
  std::size_t chunk_size = 1024;  // payload bytes per chunk when chunked
  bool gzip = false;              // compress the body, Content-Encoding: gzip
  // Drop the connection after this many bytes of the (compressed) body; a chunked body then
  // never gets its last chunk, even when all its bytes went out.
  std::optional<std::size_t> close_after{};
  bool close_connection = false;  // answer "Connection: close" and close after the response
  // Close the connection without answering at all (the request is recorded), as a server does
  // that closed an idle connection just as a request came on it.
  bool drop = false;
  // An endless answer: the piece (or a header line) is sent every `endless_interval` (0: at full
  // speed) until the client leaves, the service stops or `endless_limit` bytes went out; with
  // gzip, the limit counts the inflated bytes. The connection is closed afterwards.
  Endless endless = Endless::none;
  std::string endless_piece = "x";
  std::chrono::milliseconds endless_interval{0};
  std::size_t endless_limit = std::size_t(64) << 20;
};

// A SOAP 1.1 envelope (prefixes SOAP-ENV, SOAP-ENC, xsi, xsd) around `body_content`.
std::string soap_envelope(std::string_view body_content);
// 200 with an envelope around `body_content`.
HttpResponse soap_response(std::string_view body_content);
// A SOAP 1.1 Fault, for example soap_fault("SOAP-ENV:Server", "no such track").
HttpResponse soap_fault(std::string_view faultcode, std::string_view faultstring, int status = 500);

// Writes the status line, header fields and body of `response`; `keep_alive` chooses the
// Connection field. Honours close_after by stopping there. False when the connection failed.
bool write_response(Connection &connection, const HttpResponse &response, bool keep_alive);

// Writes an endless response (see Endless); `pause` waits between pieces and returns false when
// the service stops. Returns when the limit is reached or the connection or the service ends.
void write_endless(Connection &connection, const HttpResponse &response,
                   const std::function<bool(std::chrono::milliseconds)> &pause);

}  // namespace tunelark::test
