// A picture's download resolves through the process's kept names (client/name_cache.h), as the
// client's own connections and the base stream do: the first hop's name (the proxy, or the
// picture's host) is looked up there, its families apart (client/host_lookup.h: the first family
// answered, with the other if it answers on time), and its addresses handed to libcurl
// (CURLOPT_RESOLVE), so that libcurl asks the name service nothing. Proxy and TLS stay libcurl's: the addresses only
// stand for its own lookup of that host and port, whose name it still sends and checks. A host a
// redirect leads to is looked up by libcurl itself.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "app/network/curl_functions.h"
#include "app/network/proxy.h"
#include "client/host_lookup.h"

class CurlNames {
 public:
  // Looks up the first hop of `address` (through `proxy` when it has a host) and hands its
  // addresses to `curl`, waiting at most `bound` and only while `cancel` (NULL: never set) is not
  // set. A literal address needs nothing. The download's thread.
  CurlNames(const CurlFunctions &api, CURL *curl, const char *address, const ProxySettings &proxy,
            std::chrono::seconds bound, const std::atomic<bool> *cancel);
  // Frees what was handed to libcurl: after the transfer, before or after the handle's cleanup.
  ~CurlNames();
  CurlNames(const CurlNames &) = delete;
  CurlNames &operator=(const CurlNames &) = delete;

  // Whether the first hop has addresses to connect to; when not (no such name, no answer within
  // the bound, cancelled) the download fails as libcurl's own failed lookup would.
  bool resolved() const { return resolved_; }
  // The transfer ended with `result`: when none of the kept addresses took its connection (a
  // host that moved), the kept answer is forgotten and the next lookup asks again.
  void transfer_ended(CURLcode result) const;

 private:
  const CurlFunctions &api_;
  CURL *const curl_;
  bool proxied_;
  std::string host_;
  std::optional<TunelarkHostLookup> lookup_;  // none for a literal address
  curl_slist *entries_ = nullptr;
  bool resolved_ = false;
};
