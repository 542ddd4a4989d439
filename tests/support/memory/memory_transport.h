// An in-memory transport for codec tests: a gSOAP context reads its input from a string and
// every byte it sends is captured, with no socket involved.
#pragma once

#include <string>

struct soap;

namespace tunelark::test {

// Replaces a context's connect, send, receive and close callbacks for its lifetime and puts the
// originals back when destroyed. One transport per context.
class MemoryTransport {
 public:
  explicit MemoryTransport(struct soap *soap);
  ~MemoryTransport();
  MemoryTransport(const MemoryTransport &) = delete;
  MemoryTransport &operator=(const MemoryTransport &) = delete;

  // The next input: an HTTP/1.1 response with the given status and body (Content-Length framing).
  void respond(const std::string &body, int status = 200, const std::string &content_type = "text/xml; charset=utf-8");
  // The next input as it stands (an HTTP response with its header, or bare XML for a context in
  // SOAP_ENC_XML input mode).
  void set_input(std::string bytes);

  // Everything sent since construction or the last clear_output(); its HTTP header and body.
  const std::string &output() const { return output_; }
  std::string output_header() const;
  std::string output_body() const;
  void clear_output() { output_.clear(); }

  // The endpoint, host and port of the last connect, and how many connects were made.
  const std::string &endpoint() const { return endpoint_; }
  const std::string &host() const { return host_; }
  int port() const { return port_; }
  int connects() const { return connects_; }

 private:
  static MemoryTransport *of(struct soap *soap);
  static int connect_cb(struct soap *soap, const char *endpoint, const char *host, int port);
  static int close_cb(struct soap *soap);
  static int send_cb(struct soap *soap, const char *data, std::size_t n);
  static std::size_t recv_cb(struct soap *soap, char *buffer, std::size_t n);

  struct soap *soap_;
  struct Saved;
  Saved *saved_;
  std::string input_;
  std::size_t read_ = 0;
  std::string output_;
  std::string endpoint_;
  std::string host_;
  int port_ = 0;
  int connects_ = 0;
};

}  // namespace tunelark::test
