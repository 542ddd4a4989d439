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

void TunelarkSoap::connect_ahead(const char *endpoint) {
  std::lock_guard lock(mutex_);
  struct soap *soap = context_;
  // The runtime's own test before it reuses a kept connection.
  if (soap_valid_socket(soap->socket) && soap->keep_alive && (!soap->fpoll || soap->fpoll(soap) == SOAP_OK))
    return;
  tunelark::soap::close_connection(soap);
  // The host and port that the next call compares with its endpoint's to reuse the connection.
  soap_set_endpoint(soap, endpoint);
  soap->error = SOAP_OK;
  const SOAP_SOCKET socket = soap->fopen(soap, endpoint, soap->host, soap->port);
  if (soap_valid_socket(socket) && soap->error == SOAP_OK) {
    soap->socket = socket;
    soap->keep_alive = -1;  // as the runtime marks a connection of a keep-alive context
  } else {
    soap->error = SOAP_OK;
  }
  soap_end(soap);  // what the connect left in the context's memory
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

TunelarkSoapCall::TunelarkSoapCall(TunelarkSoap &soap) : soap_(soap), lock_(soap.mutex()) {}

TunelarkSoapCall::~TunelarkSoapCall() {
  soap_destroy(soap_.context());
  soap_end(soap_.context());
}
