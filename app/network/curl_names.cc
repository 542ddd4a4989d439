// A download's first hop resolved through the kept names.
#include "app/network/curl_names.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>

namespace {

// The addresses as CURLOPT_RESOLVE lists them: "a.b.c.d,[v6],...".
std::string address_list(const addrinfo *addresses) {
  std::string list;
  for (const addrinfo *address = addresses; address != nullptr; address = address->ai_next) {
    char text[INET6_ADDRSTRLEN] = "";
    const bool v6 = address->ai_family == AF_INET6;
    const void *raw =
        v6 ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address->ai_addr)->sin6_addr)
           : static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address->ai_addr)->sin_addr);
    if ((!v6 && address->ai_family != AF_INET) || inet_ntop(address->ai_family, raw, text, sizeof text) == nullptr)
      continue;
    list += (list.empty() ? "" : ",") + (v6 ? "[" + std::string(text) + "]" : std::string(text));
  }
  return list;
}

}  // namespace

CurlNames::CurlNames(const CurlFunctions &api, CURL *curl, const char *address, const ProxySettings &proxy,
                     std::chrono::seconds bound, const std::atomic<bool> *cancel)
    : api_(api), curl_(curl), proxied_(!proxy.host.empty()) {
  gchar *scheme = nullptr, *host = nullptr;
  gint port = -1;
  if (!g_uri_split_network(address, G_URI_FLAGS_NONE, &scheme, &host, &port, nullptr)) {
    resolved_ = true;  // libcurl refuses it itself
    return;
  }
  if (proxied_) {
    host_ = proxy.host;
    port = proxy.port;
  } else {
    host_ = host;
    if (port < 0)
      port = g_ascii_strcasecmp(scheme, "https") == 0 ? 443 : 80;
  }
  g_free(scheme);
  g_free(host);
  if (g_hostname_is_ip_address(host_.c_str())) {
    resolved_ = true;
    return;
  }
  lookup_.emplace(host_.c_str());
  const auto end = std::chrono::steady_clock::now() + bound;
  // In short waits, as the transfer looks at `cancel`.
  while (!lookup_->ready() && (cancel == nullptr || !cancel->load()) && std::chrono::steady_clock::now() < end)
    lookup_->wait(std::chrono::milliseconds(100));
  if (!lookup_->ready())
    return;
  const std::string list = address_list(lookup_->addresses().get());
  if (list.empty())
    return;
  entries_ = api_.slist_append(nullptr, (host_ + ":" + std::to_string(port) + ":" + list).c_str());
  resolved_ = entries_ != nullptr && api_.easy_setopt(curl_, CURLOPT_RESOLVE, entries_) == CURLE_OK;
}

CurlNames::~CurlNames() {
  // libcurl reads the list as a transfer starts, and never after.
  if (entries_ != nullptr)
    api_.slist_free_all(entries_);
}

void CurlNames::transfer_ended(CURLcode result) const {
  long tunnel_status = 0, redirects = 0;
  // No connection to any of them: not a proxy's refusal of its tunnel, nor a redirect's host.
  if (!lookup_ || result != CURLE_COULDNT_CONNECT ||
      api_.easy_getinfo(curl_, CURLINFO_HTTP_CONNECTCODE, &tunnel_status) != CURLE_OK || tunnel_status != 0 ||
      (!proxied_ && (api_.easy_getinfo(curl_, CURLINFO_REDIRECT_COUNT, &redirects) != CURLE_OK || redirects != 0)))
    return;
  lookup_->forget_failed();
}
