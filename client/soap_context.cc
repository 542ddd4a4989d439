// The contexts of one use of a service and their loans.
#include "client/soap_context.h"

#include <glib.h>
#include <stdsoap2.h>

#include <algorithm>
#include <utility>

#include "client/connection.h"
#include "client/optional_text.h"

TunelarkSoap::TunelarkSoap(struct soap *first, TunelarkConnectionPool *pool, int limit)
    : first_(first), pool_(pool), limit_(std::max(1, limit)) {
  // The runtime callbacks find their context's owner through its connection source. The first
  // context is the pattern of the others and carries no call: a copy made while a call runs on
  // its pattern would take that call's state along.
  tunelark::soap::set_connection_source(first_, this);
  contexts_.emplace_back(first_, nullptr);
  apply_proxy(first_, proxy_);
}

TunelarkSoap::~TunelarkSoap() {
  // The copies go before the first, whose TLS setup they may share; no context waits for the
  // peer when it closes, unlike the runtime's own close at the end.
  for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it) {
    struct soap *soap = it->first;
    tunelark::soap::close_connection(soap);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
}

TunelarkSoap *TunelarkSoap::owner_of(const struct soap *soap) {
  return static_cast<TunelarkSoap *>(tunelark::soap::connection_source(soap));
}

void TunelarkSoap::apply_proxy(struct soap *soap, const std::shared_ptr<const TunelarkProxy> &proxy) {
  auto found = std::find_if(contexts_.begin(), contexts_.end(), [soap](const auto &c) { return c.first == soap; });
  found->second = proxy;
  soap->proxy_host = text_or_null(proxy->host);
  soap->proxy_port = proxy->port;
  soap->proxy_userid = text_or_null(proxy->user);
  soap->proxy_passwd = text_or_null(proxy->password);
}

void TunelarkSoap::set_proxy(std::shared_ptr<const TunelarkProxy> proxy) {
  std::lock_guard lock(mutex_);
  proxy_ = std::move(proxy);
  apply_proxy(first_, proxy_);
  for (struct soap *soap : idle_)
    apply_proxy(soap, proxy_);
}

std::shared_ptr<const TunelarkProxy> TunelarkSoap::proxy() const {
  std::lock_guard lock(mutex_);
  return proxy_;
}

int TunelarkSoap::calls_under_way() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(contexts_.size() - 1 - idle_.size());
}

struct soap *TunelarkSoap::borrow() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || static_cast<int>(contexts_.size()) - 1 < limit_; });
  struct soap *soap;
  if (!idle_.empty()) {
    soap = idle_.back();
    idle_.pop_back();
  } else {
    soap = soap_copy(first_);
    g_assert(soap);
    tunelark::soap::set_connection_source(soap, this);
    contexts_.emplace_back(soap, nullptr);
  }
  auto found = std::find_if(contexts_.begin(), contexts_.end(), [soap](const auto &c) { return c.first == soap; });
  if (found->second != proxy_)
    apply_proxy(soap, proxy_);
  return soap;
}

void TunelarkSoap::give_back(struct soap *soap) {
  soap_destroy(soap);
  soap_end(soap);
  // The connection goes back to the client's pool for any context's next call to its endpoint.
  if (pool_ != nullptr && soap_valid_socket(soap->socket)) {
    if (soap->keep_alive) {
      const TunelarkConnectionKey key = tunelark_connection_key(soap);
      TunelarkConnection connection{soap->socket, soap->ssl};
      soap->socket = SOAP_INVALID_SOCKET;
      soap->ssl = nullptr;
      pool_->give_back(key, connection);
    } else {
      tunelark::soap::close_connection(soap);
    }
  }
  std::lock_guard lock(mutex_);
  std::erase(ended_before_request_, soap);
  idle_.push_back(soap);
  returned_.notify_one();
}

bool TunelarkSoap::attach_kept_connection(struct soap *soap) {
  if (pool_ == nullptr)
    return false;
  std::optional<TunelarkConnection> connection = pool_->take(tunelark_connection_key(soap));
  if (!connection)
    return false;
  soap->socket = connection->socket;
  soap->ssl = connection->ssl;
  connected();
  return true;
}

void TunelarkSoap::when_connected(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  when_connected_ = std::move(then);
}

void TunelarkSoap::connected() {
  std::function<void()> then;
  {
    std::lock_guard lock(mutex_);
    then = std::exchange(when_connected_, nullptr);
  }
  if (then)
    then();
}

bool TunelarkSoap::connect_ahead(const std::string &endpoint, size_t enough, std::atomic<bool> &given_up) {
  if (pool_ == nullptr)
    return true;
  {
    std::lock_guard lock(mutex_);
    refused_in_.reset();
  }
  TunelarkConnectionKey key;
  bool opened;
  {
    TunelarkSoapCall on(*this);
    struct soap *soap = on.get();
    soap_set_endpoint(soap, endpoint.c_str());
    key = tunelark_connection_key(soap);
    if (!pool_->begin_ahead(key, enough))
      return true;
    const SOAP_SOCKET socket = soap->fopen(soap, endpoint.c_str(), soap->host, soap->port);
    soap->socket = socket;
    // Set before the drop below, which then finds every connection kept before it.
    if (!soap_valid_socket(socket))
      given_up = true;
    opened = soap_valid_socket(socket) && !given_up;
    if (opened) {
      pool_->give_back(key, {socket, soap->ssl}, true);
      soap->socket = SOAP_INVALID_SOCKET;
      soap->ssl = nullptr;
      // Given up while it was being kept: that drop may have come too early for it.
      opened = !given_up;
    }
    if (!opened) {
      // A connection left on the context closes when the context goes back (no keep-alive); the
      // refusal is noted before a call waiting for the context can open one.
      soap->keep_alive = 0;
      std::lock_guard lock(mutex_);
      refused_in_ = pool_->connectivity_changes();
    }
  }
  if (!opened)
    pool_->drop_ahead(key);
  // Only now: until the connection is kept, it counts as under way.
  pool_->end_ahead(key);
  return opened;
}

bool TunelarkSoap::take_refusal() {
  std::optional<uint64_t> refused;
  {
    std::lock_guard lock(mutex_);
    refused = std::exchange(refused_in_, std::nullopt);
  }
  return refused && pool_ != nullptr && *refused == pool_->connectivity_changes();
}

void TunelarkSoap::note_ended_before_request(struct soap *soap) {
  std::lock_guard lock(mutex_);
  if (std::find(ended_before_request_.begin(), ended_before_request_.end(), soap) == ended_before_request_.end())
    ended_before_request_.push_back(soap);
}

bool TunelarkSoap::ended_before_request(struct soap *soap) {
  std::lock_guard lock(mutex_);
  return std::erase(ended_before_request_, soap) > 0;
}

void TunelarkSoap::kept_connection_silent(struct soap *soap) {
  if (pool_ != nullptr)
    pool_->drop_first_hop(tunelark_connection_key(soap));
}

TunelarkSoapCall::TunelarkSoapCall(TunelarkSoap &soap) : soap_(soap), context_(soap.borrow()) {}

TunelarkSoapCall::~TunelarkSoapCall() {
  soap_.give_back(context_);
}
