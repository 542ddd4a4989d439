/*
 * Turns a canned HttpResponse into the bytes a client receives, either as one finite answer or as
 * a stream that goes on until a limit. The SOAP helpers only build HttpResponse values; nothing is
 * sent until write_response or write_endless gets one together with a connection. write_response
 * compresses first, then writes the header fields from the compressed size, then frames and
 * perhaps cuts the body, and hands everything to the connection in one write. write_endless shares
 * the status line but keeps one gzip stream open across its writes.
 */
#include "tests/support/http_response.h"

#include "tests/support/connection.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace tunelark::test {

namespace {

const char *reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    // A status without a case still gives a well-formed status line: 418 goes out as "HTTP/1.1 418
    // Status".
    default:
      return "Status";
  }
}

// Covers element text only: quotes pass through unchanged, so the result does not suit attribute
// values.
std::string escape_xml(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string gzip(std::string_view data) {
  z_stream stream{};
  // 15 window bits, +16 for the gzip wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound gives the largest size the output can have, so the single Z_FINISH call below has
  // room to complete and no loop is needed.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // Cuts the buffer from the bound down to the bytes really written; the Content-Length is later
  // taken from this size.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END)
    throw std::runtime_error("deflate failed");
  return out;
}

// The body as it goes on the wire, cut after `close_after` payload bytes when that is set.
std::string framed_body(const HttpResponse &response, const std::string &payload) {
  // Never more than the payload, so a close_after past the end cuts nothing off. In chunked
  // framing it still suppresses the last chunk.
  const std::size_t limit = std::min(response.close_after.value_or(payload.size()), payload.size());
  if (response.framing == Framing::content_length)
    return payload.substr(0, limit);
  // A chunk size of 0 would never advance the loop below, so it counts as 1.
  const std::size_t chunk_size = std::max<std::size_t>(response.chunk_size, 1);
  std::string out;
  for (std::size_t at = 0; at < payload.size(); at += chunk_size) {
    const std::size_t size = std::min(chunk_size, payload.size() - at);
    char size_line[32];
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", size);
    out += size_line;
    // The size line already promises the whole chunk when the data stops short. With 10 payload
    // bytes, chunks of 4 and close_after 6, the first chunk goes out whole, then the second
    // announces 4 bytes and carries 2. With close_after 8, the third announces 2 and carries none.
    if (at + size > limit)
      return out + payload.substr(at, limit - at);
    out.append(payload, at, size);
    out += "\r\n";
  }
  if (!response.close_after)
    out += "0\r\n\r\n";
  return out;
}

}  // namespace

std::string soap_envelope(std::string_view body_content) {
  std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
      " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
      "<SOAP-ENV:Body>";
  // Inserted as it is, so the caller passes well-formed XML; soap_fault escapes its texts before
  // they get here.
  envelope += body_content;
  envelope += "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
  return envelope;
}

HttpResponse soap_response(std::string_view body_content) {
  return HttpResponse{.body = soap_envelope(body_content)};
}

HttpResponse soap_fault(std::string_view faultcode, std::string_view faultstring, int status) {
  // The faultcode may use the SOAP-ENV prefix, since the envelope around the fault declares it.
  const std::string fault = "<SOAP-ENV:Fault><faultcode>" + escape_xml(faultcode) + "</faultcode><faultstring>" +
                            escape_xml(faultstring) + "</faultstring></SOAP-ENV:Fault>";
  return HttpResponse{.status = status, .body = soap_envelope(fault)};
}

// Does not look at delay, drop, close_connection or the endless fields; acting on those is up to
// the caller.
bool write_response(Connection &connection, const HttpResponse &response, bool keep_alive) {
  const std::string payload = response.gzip ? gzip(response.body) : response.body;
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_phrase(response.status) + "\r\n";
  if (!response.content_type.empty())
    head += "Content-Type: " + response.content_type + "\r\n";
  if (response.gzip)
    head += "Content-Encoding: gzip\r\n";
  // The length is that of the whole payload after compression, even when close_after cuts the
  // body, so the client can tell that bytes are missing.
  if (response.framing == Framing::chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else
    head += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
  head += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  for (const auto &[name, value] : response.headers)
    head += name + ": " + value + "\r\n";
  head += "\r\n";
  return connection.write(head + framed_body(response, payload));
}

namespace {

// Compresses pieces into one gzip stream as they are sent.
class GzipStream {
 public:
  GzipStream() { deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY); }
  ~GzipStream() { deflateEnd(&stream_); }
  // A copy would share zlib's internal state, and both destructors would then release it.
  GzipStream(const GzipStream &) = delete;
  GzipStream &operator=(const GzipStream &) = delete;

  // The compressed bytes that `data` adds (flushed, so the client can inflate them at once).
  std::string add(std::string_view data) {
    stream_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    // A completely filled buffer means that more output may be waiting, so deflate runs again
    // until it leaves room. If 20000 bytes come out, the first pass yields 16384 and the second
    // 3616.
    do {
      stream_.next_out = reinterpret_cast<Bytef *>(buffer);
      stream_.avail_out = sizeof buffer;
      deflate(&stream_, Z_SYNC_FLUSH);
      out.append(buffer, sizeof buffer - stream_.avail_out);
    } while (stream_.avail_out == 0);
    return out;
  }

 private:
  z_stream stream_{};
};

}  // namespace

void write_endless(Connection &connection, const HttpResponse &response,
                   const std::function<bool(std::chrono::milliseconds)> &pause) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason_phrase(response.status) + "\r\n";
  std::string piece = response.endless_piece;
  // Set only for a compressed body; endless header lines go out plain even when the response asks
  // for gzip.
  std::optional<GzipStream> gzip;
  if (response.endless == Endless::header_lines) {
    piece = "X-Filler: " + piece + "\r\n";
  } else {
    if (!response.content_type.empty())
      head += "Content-Type: " + response.content_type + "\r\n";
    if (response.gzip) {
      head += "Content-Encoding: gzip\r\n";
      gzip.emplace();
    }
    // Neither a length nor chunked framing is announced, so only the closing of the connection can
    // end this body. In the header_lines case the head stays without its blank line, and the
    // client goes on reading header fields.
    head += "Connection: close\r\n\r\n";
    // The opening body goes through the same stream as the later pieces, so that the client
    // inflates one continuous gzip member.
    head += gzip ? gzip->add(response.body) : response.body;
  }
  if (!connection.write(head))
    return;
  // A full-speed piece is made large, so that the limit is reached in few writes.
  std::string batch = piece;
  // Whole pieces are repeated, so a header line is never split by the batching: "X-Filler: x" with
  // its line end is 13 bytes, and 5042 of them make a batch of 65546.
  if (response.endless_interval.count() == 0)
    while (batch.size() < 65536)
      batch += piece;
  // Counts bytes before compression and is checked before each write, so the last batch may
  // overshoot: a limit of 100 at full speed still sends one whole batch. The head and the opening
  // body are not counted.
  for (std::size_t sent = 0; sent < response.endless_limit; sent += batch.size()) {
    if (!connection.write(gzip ? gzip->add(batch) : batch))
      return;
    // Without an interval `pause` is never called, and the loop then ends only at the limit or on
    // a failed write.
    if (response.endless_interval.count() > 0 && !pause(response.endless_interval))
      return;
  }
}

}  // namespace tunelark::test
