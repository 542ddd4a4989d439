// Contexts of the service client and their locks.
#include "client/soap_context.h"

#include <stdsoap2.h>
#include <sys/socket.h>
#include <unistd.h>

#include "client/optional_text.h"
#include "soap/common/codec.h"

TunelarkSoap::TunelarkSoap(struct soap *context) : context_(context) {
  // The runtime callbacks find their context's owner here.
  context_->user = this;
}

TunelarkSoap::~TunelarkSoap() {
  // Never waits for the peer, unlike the runtime's own close at the end.
  tunelark::soap::close_connection(context_);
  soap_destroy(context_);
  soap_end(context_);
  soap_free(context_);
}

void TunelarkSoap::set_proxy(const TunelarkProxy &proxy) {
  std::lock_guard lock(mutex_);
  proxy_ = proxy;
  context_->proxy_host = text_or_null(proxy_.host);
  context_->proxy_port = proxy_.port;
  context_->proxy_userid = text_or_null(proxy_.user);
  context_->proxy_passwd = text_or_null(proxy_.password);
  // A kept connection went the old way; the next call opens one the new way.
  tunelark::soap::close_connection(context_);
}

void TunelarkSoap::abort() {
  std::lock_guard lock(socket_mutex_);
  aborted_ = true;
  if (socket_ >= 0)
    ::shutdown(socket_, SHUT_RDWR);
}

bool TunelarkSoap::aborted() const {
  std::lock_guard lock(socket_mutex_);
  return aborted_;
}

bool TunelarkSoap::adopt_socket(int socket) {
  std::lock_guard lock(socket_mutex_);
  if (aborted_)
    return false;
  socket_ = socket;
  return true;
}

void TunelarkSoap::close_socket(int socket) {
  std::lock_guard lock(socket_mutex_);
  if (socket == socket_)
    socket_ = -1;
  if (socket >= 0)
    ::close(socket);
}

void TunelarkSoap::begin_call() {
  const bool idle_too_long = std::chrono::steady_clock::now() - idle_since_ > kTunelarkKeptConnectionIdleLimit;
  if (drop_pending_.exchange(false) || idle_too_long)
    tunelark::soap::close_connection(context_);
}

void TunelarkSoap::end_call() {
  soap_destroy(context_);
  soap_end(context_);
  idle_since_ = std::chrono::steady_clock::now();
}

TunelarkSoapCall::TunelarkSoapCall(TunelarkSoap &soap) : soap_(soap), lock_(soap.mutex()) {
  soap_.begin_call();
}

TunelarkSoapCall::~TunelarkSoapCall() {
  soap_.end_call();
}
