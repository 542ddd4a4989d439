#pragma once
// Clients that the harness tests drive the fake servers with: libcurl, a raw socket and a bare
// OpenSSL handshake.

#include <curl/curl.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tunelark::test {

// What one libcurl transfer gave.
struct FetchResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string headers;  // as received, status line included
  std::string body;
  double seconds = 0;  // total time of the transfer
};

// Options of one transfer.
struct FetchOptions {
  std::optional<std::string> post{};   // POST this text/xml body; GET when unset
  std::vector<std::string> headers{};  // further request header lines
  std::filesystem::path ca_file{};     // the CA to trust for HTTPS
  std::string proxy{};                 // an HTTP proxy URL
  bool accept_gzip = false;            // ask for and decode gzip
  long timeout_ms = 10000;
};

// One libcurl easy handle; successive fetches reuse its connection when the server allows.
class CurlClient {
 public:
  CurlClient();
  ~CurlClient();
  CurlClient(const CurlClient &) = delete;
  CurlClient &operator=(const CurlClient &) = delete;

  FetchResult fetch(const std::string &url, const FetchOptions &options = {});

 private:
  CURL *curl_;
};

// Sends `request` to 127.0.0.1:`port`, ends the sending side and returns every byte received
// until the server closes.
std::string raw_exchange(std::uint16_t port, std::string_view request);

// The outcome of a client TLS handshake with verification of the chain and of `host`.
struct Handshake {
  bool connected = false;
  long verify_result = 0;  // X509_V_OK or the verification error
  int reason = 0;          // ERR_GET_REASON of the first queued OpenSSL error, 0 if none
};

Handshake tls_handshake(std::uint16_t port, const std::filesystem::path &ca_file, const std::string &host);

}  // namespace tunelark::test
