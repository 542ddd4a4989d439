/*
 * Connects test code to servers on the loopback address and hands back what came of it as plain
 * values. A refused transfer or handshake is a result for the test to compare, while a set-up step
 * that fails throws. The raw exchange and the TLS handshake both take their descriptor from
 * connect_to and leave closing it to a Socket; the libcurl client instead keeps one easy handle
 * and sets its options anew for each fetch.
 */
#include "tests/support_selftest/test_clients.h"

#include "tests/support/openssl_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace tunelark::test {

namespace {

// Serves as both body and header callback. The data has no terminating null, and a return value
// other than size * count makes libcurl abort the transfer.
size_t append_to_string(char *data, size_t size, size_t count, void *target) {
  static_cast<std::string *>(target)->append(data, size * count);
  return size * count;
}

// Closes a socket descriptor on destruction.
struct Socket {
  int fd;
  ~Socket() { ::close(fd); }
};

// A socket connected to 127.0.0.1:`port`, with a receive time-out so that a test cannot hang.
int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    throw std::runtime_error("socket failed");
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
    ::close(fd);
    throw std::runtime_error("connect failed");
  }
  return fd;
}

}  // namespace

CurlClient::CurlClient() : curl_(curl_easy_init()) {
  if (!curl_)
    throw std::runtime_error("curl_easy_init failed");
}

CurlClient::~CurlClient() {
  curl_easy_cleanup(curl_);
}

FetchResult CurlClient::fetch(const std::string &url, const FetchOptions &options) {
  FetchResult result;
  // The handle still points at the previous fetch's result and freed header list until this clears
  // them.
  curl_easy_reset(curl_);  // keeps the connection cache
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, append_to_string);
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, append_to_string);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &result.headers);
  curl_slist *headers = nullptr;
  for (const std::string &line : options.headers)
    headers = curl_slist_append(headers, line.c_str());
  if (options.post) {
    headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
    // libcurl keeps this pointer without copying, so options.post must stay unchanged until the
    // transfer ends. The explicit size lets a body contain null bytes.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, options.post->c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(options.post->size()));
  }
  curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
  if (!options.ca_file.empty())
    curl_easy_setopt(curl_, CURLOPT_CAINFO, options.ca_file.c_str());
  if (!options.proxy.empty())
    curl_easy_setopt(curl_, CURLOPT_PROXY, options.proxy.c_str());
  if (options.accept_gzip)
    curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "gzip");
  result.code = curl_easy_perform(curl_);
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_getinfo(curl_, CURLINFO_TOTAL_TIME, &result.seconds);
  // libcurl does not copy the list, so it can be freed only after the transfer.
  curl_slist_free_all(headers);
  return result;
}

std::string raw_exchange(std::uint16_t port, std::string_view request) {
  const Socket socket{connect_to(port)};
  // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that ends the test
  // process. A partial send counts as a failure too.
  if (::send(socket.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    throw std::runtime_error("send failed");
  ::shutdown(socket.fd, SHUT_WR);
  std::string received;
  char buffer[4096];
  ssize_t count;
  while ((count = ::recv(socket.fd, buffer, sizeof buffer, 0)) > 0)
    received.append(buffer, static_cast<size_t>(count));
  return received;
}

Handshake tls_handshake(std::uint16_t port, const std::filesystem::path &ca_file, const std::string &host) {
  // OpenSSL's error queue belongs to the thread; an entry left by earlier work would otherwise be
  // reported as this handshake's reason.
  ERR_clear_error();
  SslCtxPtr context(SSL_CTX_new(TLS_client_method()));
  if (!context || SSL_CTX_load_verify_locations(context.get(), ca_file.c_str(), nullptr) != 1)
    throw_openssl_error("client context");
  // Without SSL_VERIFY_PEER a client completes the handshake even when the chain or host check
  // fails.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
  // Declared before `ssl`, so the descriptor is closed only after the SSL object is freed.
  const Socket socket{connect_to(port)};
  SslPtr ssl(SSL_new(context.get()));
  if (!ssl || SSL_set_fd(ssl.get(), socket.fd) != 1 || SSL_set1_host(ssl.get(), host.c_str()) != 1)
    throw_openssl_error("client connection");
  Handshake handshake;
  handshake.connected = SSL_connect(ssl.get()) == 1;
  handshake.verify_result = SSL_get_verify_result(ssl.get());
  handshake.reason = ERR_GET_REASON(ERR_peek_error());
  ERR_clear_error();
  // SSL_shutdown must not follow a failed handshake.
  if (handshake.connected)
    SSL_shutdown(ssl.get());
  return handshake;
}

}  // namespace tunelark::test
