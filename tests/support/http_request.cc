/*
 * Reads HTTP/1.1 requests from a Connection and finds the SOAP operation in their bodies.
 * RequestReader keeps received bytes in buffer_ and takes lines, counted bodies and chunks off its
 * front, so what came beyond one request stays for the next. For each request, wait_for_data comes
 * first, then read_head, then read_body, which relies on the headers that read_head parsed.
 * Malformed input, limits passed and a lost connection look alike to the caller, as an empty
 * optional or false.
 */
#include "tests/support/http_request.h"

#include "tests/support/connection.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tunelark::test {

namespace {

// Bounds that keep a broken client from growing the buffers without end.
constexpr std::size_t kMaxLine = 64 * 1024;
// Tested before each further line is accepted, so a request with 200 headers passes and one with
// 201 fails.
constexpr std::size_t kMaxHeaders = 200;
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The form with both ends returns false for different lengths. The lambda takes unsigned char
  // because tolower is undefined for negative values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool contains_ignoring_case(std::string_view text, std::string_view word) {
  // Written as a sum because text.size() - word.size() would wrap around when the word is longer
  // than the text.
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
    if (equal_ignoring_case(text.substr(at, word.size()), word))
      return true;
  return false;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  // For "  a b " the first kept index is 2 and the last is 4, so 3 characters remain: "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view local_name(std::string_view qualified) {
  const auto colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Parses "METHOD SP target SP HTTP/x.y" into the request.
bool parse_request_line(std::string_view line, HttpRequest &request) {
  // The line is cut at its first and last space: in "GET /a HTTP/1.1" these are at 3 and 6, which
  // leaves the 2 characters "/a" as the target. Spaces in between stay in the target.
  const auto first = line.find(' ');
  const auto last = line.rfind(' ');
  if (first == std::string_view::npos || first == 0 || last == first || last + 1 == line.size())
    return false;
  request.request_line = line;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, last - first - 1);
  request.version = line.substr(last + 1);
  return request.version.starts_with("HTTP/") && !request.target.empty();
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  // When a header is repeated, the first one counts.
  for (const auto &[key, value] : headers)
    if (equal_ignoring_case(key, name))
      return value;
  return std::nullopt;
}

std::string HttpRequest::path() const {
  const auto scheme = target.find("://");
  if (target.starts_with("/") || scheme == std::string::npos)
    return target;
  const auto slash = target.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : target.substr(slash);
}

std::string HttpRequest::soap_operation() const {
  return soap_body_element(body);
}

bool HttpRequest::keep_alive() const {
  const std::string connection_header = header("Connection").value_or("");
  // HTTP/1.0 closes unless the client asks to keep the connection; later versions keep it unless
  // the client asks to close.
  if (version == "HTTP/1.0")
    return contains_ignoring_case(connection_header, "keep-alive");
  return !contains_ignoring_case(connection_header, "close");
}

bool HttpRequest::expects_continue() const {
  return contains_ignoring_case(header("Expect").value_or(""), "100-continue");
}

// Scans tags without building a tree, and returns the first element after the Body's start tag. In
// <s:Envelope><s:Body><u:Play> the Envelope raises depth to 1, the Body at depth 1 sets in_body,
// and "Play" is returned. Input that ends early gives an empty string.
std::string soap_body_element(std::string_view xml) {
  int depth = 0;  // elements open at the current position
  bool in_body = false;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
    const std::string_view rest = xml.substr(at + 1);
    if (rest.starts_with("!--")) {
      // Comments are skipped whole, since they may contain tags or a bare ">".
      at = xml.find("-->", at);
      if (at == std::string_view::npos)
        return {};
      continue;
    }
    const auto tag_end = rest.find('>');
    if (tag_end == std::string_view::npos)
      return {};
    const std::string_view tag = rest.substr(0, tag_end);
    // Moves just past the ">": for "<a>" at 0, tag_end is 1 and the scan goes on at 3.
    at += tag_end + 2;
    if (tag.starts_with("?") || tag.starts_with("!"))
      continue;
    if (tag.starts_with("/")) {
      if (in_body)
        return {};  // the Body closed before any element
      --depth;
      continue;
    }
    // A self-closing element has no end tag to lower depth again, so it must not raise it.
    const bool empty = tag.ends_with("/");
    // Attributes are cut off first, because local_name looks for the last colon and would find the
    // one in xmlns:u.
    const std::string_view name = local_name(tag.substr(0, tag.find_first_of(" \t\r\n/")));
    // Tested before the Body is looked for, so the Body's own tag is not returned as its first
    // element.
    if (in_body)
      return std::string(name);
    // The Body is a child of the Envelope; a "Body" deeper down (in the Header) is not it.
    if (depth == 1 && name == "Body") {
      if (empty)
        return {};
      in_body = true;
    }
    if (!empty)
      ++depth;
  }
  return {};
}

bool RequestReader::wait_for_data() {
  return !buffer_.empty() || fill();
}

std::optional<HttpRequest> RequestReader::read_head() {
  std::optional<std::string> line = read_line();
  while (line && line->empty())  // tolerate blank lines between requests
    line = read_line();
  HttpRequest request;
  if (!line || !parse_request_line(*line, request))
    return std::nullopt;
  for (;;) {
    line = read_line();
    if (!line || request.headers.size() > kMaxHeaders)
      return std::nullopt;
    if (line->empty())
      return request;
    const auto colon = line->find(':');
    // A line without a colon, or with nothing before it, fails the whole request.
    if (colon == std::string::npos || colon == 0)
      return std::nullopt;
    const std::string_view text(*line);
    request.headers.emplace_back(text.substr(0, colon), trim(text.substr(colon + 1)));
  }
}

bool RequestReader::read_body(HttpRequest &request) {
  // Chunked coding takes precedence over a Content-Length. With neither, the request has no body
  // and nothing is read.
  if (contains_ignoring_case(request.header("Transfer-Encoding").value_or(""), "chunked"))
    return read_chunked(request.body);
  const std::optional<std::string> length_text = request.header("Content-Length");
  if (!length_text)
    return true;
  std::size_t length = 0;
  const std::string_view text = trim(*length_text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  // The digits must fill the whole value, so "12a" fails, as do "-5" and a number too large for
  // size_t.
  if (error != std::errc() || end != text.data() + text.size() || length > kMaxBody)
    return false;
  return read_exactly(length, request.body);
}

bool RequestReader::fill() {
  char chunk[16 * 1024];
  const ssize_t count = connection_.read(chunk, sizeof chunk);
  // The end of the stream, an error and a receive time-out all stop the reader in the same way.
  if (count <= 0)
    return false;
  buffer_.append(chunk, static_cast<std::size_t>(count));
  return true;
}

std::optional<std::string> RequestReader::read_line() {
  std::size_t end;
  while ((end = buffer_.find("\r\n")) == std::string::npos) {
    // The limit is for a line whose end has not come yet. It is tested before each read, so the
    // buffer can pass it by up to one chunk.
    if (buffer_.size() > kMaxLine || !fill())
      return std::nullopt;
  }
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 2);
  return line;
}

bool RequestReader::read_exactly(std::size_t count, std::string &out) {
  // Bytes that arrived with the head are used first. On failure nothing has been added to out.
  while (buffer_.size() < count)
    if (!fill())
      return false;
  out.append(buffer_, 0, count);
  buffer_.erase(0, count);
  return true;
}

bool RequestReader::read_chunked(std::string &out) {
  for (;;) {
    const std::optional<std::string> line = read_line();
    if (!line)
      return false;
    // Anything after a semicolon is a chunk extension and is ignored: "1a;x=y" gives 26 bytes, as
    // the size is hexadecimal.
    const std::string_view size_text = trim(std::string_view(*line).substr(0, line->find(';')));
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
    // The limit covers all chunks together. It is compared with the room left, because adding a
    // huge size to out.size() could overflow.
    if (size_text.empty() || error != std::errc() || end != size_text.data() + size_text.size() ||
        size > kMaxBody - out.size())
      return false;
    if (size == 0)
      break;
    // A new string for each chunk, since read_exactly appends to what it is given.
    std::string crlf;
    if (!read_exactly(size, out) || !read_exactly(2, crlf) || crlf != "\r\n")
      return false;
  }
  // Trailer fields, up to the empty line, are not kept.
  for (;;) {
    // These lines have to be taken off the buffer, or the next read_head would take them for a
    // request line.
    const std::optional<std::string> trailer = read_line();
    if (!trailer)
      return false;
    if (trailer->empty())
      return true;
  }
}

}  // namespace tunelark::test
