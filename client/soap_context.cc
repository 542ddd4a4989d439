// Contexts of the service client and their locks.
#include "client/soap_context.h"

#include <stdsoap2.h>

#include "client/optional_text.h"

TunelarkSoap::TunelarkSoap(struct soap *context) : context_(context) {}

TunelarkSoap::~TunelarkSoap() {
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
  soap_force_closesock(context_);
}

TunelarkSoapCall::TunelarkSoapCall(TunelarkSoap &soap) : soap_(soap), lock_(soap.mutex()) {}

TunelarkSoapCall::~TunelarkSoapCall() {
  soap_destroy(soap_.context());
  soap_end(soap_.context());
}
