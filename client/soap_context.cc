// The contexts of one use of a service and their loans.
#include "client/soap_context.h"

#include <glib.h>
#include <stdsoap2.h>

#include <algorithm>
#include <utility>

#include "client/call_end.h"
#include "client/connection.h"
#include "client/optional_text.h"

TunelarkSoap::TunelarkSoap(struct soap *first, TunelarkConnectionPool *pool, int limit, bool extra)
    : first_(first), pool_(pool), limit_(std::max(1, limit)), extra_(extra) {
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

std::shared_ptr<const TunelarkProxy> &TunelarkSoap::proxy_of(struct soap *soap) {
  auto found = std::find_if(contexts_.begin(), contexts_.end(), [soap](const auto &c) { return c.first == soap; });
  return found->second;
}

void TunelarkSoap::apply_proxy(struct soap *soap, const std::shared_ptr<const TunelarkProxy> &proxy) {
  proxy_of(soap) = proxy;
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

struct soap *TunelarkSoap::borrow(TunelarkCallFailure failure) {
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
  if (proxy_of(soap) != proxy_)
    apply_proxy(soap, proxy_);
  Call &call = calls_.emplace_back(Call{soap, pool_ != nullptr ? pool_->member() : 0, std::chrono::steady_clock::now()});
  call.failure_told = failure == TunelarkCallFailure::told;
  return soap;
}

TunelarkSoap::Call *TunelarkSoap::call_locked(const struct soap *soap) {
  auto found = std::find_if(calls_.begin(), calls_.end(), [soap](const Call &call) { return call.soap == soap; });
  return found != calls_.end() ? &*found : nullptr;
}

const TunelarkSoap::Call *TunelarkSoap::call_locked(const struct soap *soap) const {
  return const_cast<TunelarkSoap *>(this)->call_locked(soap);
}

bool TunelarkSoap::failure_told(const struct soap *soap) const {
  std::lock_guard lock(mutex_);
  const Call *call = call_locked(soap);
  return call == nullptr || call->failure_told;
}

uint64_t TunelarkSoap::call_member(const struct soap *soap) const {
  std::lock_guard lock(mutex_);
  if (const Call *call = call_locked(soap))
    return call->member;
  return pool_ != nullptr ? pool_->member() : 0;
}

void TunelarkSoap::give_back(struct soap *soap) {
  soap_destroy(soap);
  soap_end(soap);
  bool close = false;
  {
    std::lock_guard lock(mutex_);
    // The connection goes back to the client's pool for any context's next call to its
    // endpoint, unless the proxy changed during the call: kept under the old way's key, no call
    // would take it. Tested and given back under the lock, so that a proxy change cannot come
    // between, with its close of the kept connections (tunelark_set_proxy) before this give-back.
    // An extra connection is not kept either while the way refuses extra ones: it would hold
    // what the session's own calls and the base stream need there.
    if (pool_ != nullptr && soap_valid_socket(soap->socket)) {
      const TunelarkConnectionKey key = tunelark_connection_key(soap);
      if (soap->keep_alive && *proxy_of(soap) == *proxy_ && !(extra_ && pool_->refuses_extra(key))) {
        TunelarkConnection connection{soap->socket, soap->ssl};
        soap->socket = SOAP_INVALID_SOCKET;
        soap->ssl = nullptr;
        pool_->give_back(key, connection, extra_);
      } else {
        close = true;
      }
    }
  }
  // Without the lock: the close asks failure_told. The context is still the call's.
  if (close)
    tunelark::soap::close_connection(soap);
  std::lock_guard lock(mutex_);
  std::erase_if(calls_, [soap](const Call &call) { return call.soap == soap; });
  idle_.push_back(soap);
  returned_.notify_one();
}

bool TunelarkSoap::attach_kept_connection(struct soap *soap) {
  if (pool_ == nullptr || given_up(soap))
    return false;
  // Only one that this kind of use gave back: a copy never takes the session's own connection,
  // and the session never takes one a copy opened ahead.
  std::optional<TunelarkConnection> connection =
      pool_->take(tunelark_connection_key(soap), call_member(soap), extra_, soap);
  if (!connection)
    return false;
  // Given up meanwhile: the give-up's end may have missed it (TunelarkConnectionPool::take set
  // its carrier under the pool's lock, after or before the end; a check now sees either).
  if (given_up(soap))
    pool_->end_carried(soap);
  soap->socket = connection->socket;
  soap->ssl = connection->ssl;
  {
    std::lock_guard lock(mutex_);
    if (Call *call = call_locked(soap))
      call->stage_began = std::chrono::steady_clock::now();
  }
  connected();
  return true;
}

void TunelarkSoap::when_connected(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  when_connected_ = std::move(then);
}

void TunelarkSoap::when_opening(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  when_opening_ = std::move(then);
}

void TunelarkSoap::when_made(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  when_made_ = std::move(then);
}

void TunelarkSoap::opening() {
  std::function<void()> then;
  {
    std::lock_guard lock(mutex_);
    then = when_opening_;
  }
  if (then)
    then();
}

void TunelarkSoap::connection_made(struct soap *soap) {
  std::function<void()> then;
  {
    std::lock_guard lock(mutex_);
    if (Call *call = call_locked(soap))
      call->stage_began = std::chrono::steady_clock::now();
    then = when_made_;
  }
  if (then)
    then();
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

void TunelarkSoap::connect_ahead(const std::string &endpoint, size_t enough, const std::function<bool()> &wanted) {
  if (pool_ == nullptr)
    return;
  TunelarkConnectionKey key;
  {
    TunelarkSoapCall on(*this);
    struct soap *soap = on.get();
    const void *carrier = soap;
    if (given_up() || !wanted())
      return;
    soap_set_endpoint(soap, endpoint.c_str());
    key = tunelark_connection_key(soap);
    if (!pool_->begin_ahead(key, enough, carrier))
      return;
    const SOAP_SOCKET socket = soap->fopen(soap, endpoint.c_str(), soap->host, soap->port);
    if (soap_valid_socket(socket)) {
      soap->socket = socket;
      // Given up meanwhile, it would hold a server's slot for nothing.
      if (!given_up()) {
        pool_->give_back(key, {socket, soap->ssl}, extra_);
        soap->ssl = nullptr;
        soap->socket = SOAP_INVALID_SOCKET;
      } else {
        tunelark::soap::close_connection(soap);
      }
    }
    // Only now: until the connection is kept, it counts as under way. And while the context is
    // still this connect's: a call that takes it next is no connect ahead (give_way).
    pool_->end_ahead(carrier);
  }
  // Checked after this connection was kept, so that a refusal noted meanwhile by another copy,
  // whose drop may have come before it was kept, still finds it. Every extra connection kept
  // there goes: those opened ahead and those the copies' calls gave back.
  if (pool_->refuses_extra(key))
    pool_->drop_extra(key);
}

TunelarkConnectionKey TunelarkSoap::key_of(const std::string &endpoint) const {
  // The first context carries no call, and its copies are made under mutex_: its endpoint
  // fields are free to use here.
  std::lock_guard lock(mutex_);
  soap_set_endpoint(first_, endpoint.c_str());
  return tunelark_connection_key(first_);
}

bool TunelarkSoap::refuses_extra(const std::string &endpoint) const {
  return pool_ != nullptr && pool_->refuses_extra(key_of(endpoint));
}

size_t TunelarkSoap::extra_allowed(const std::string &endpoint, size_t wanted) const {
  return pool_ != nullptr ? pool_->extra_allowed(key_of(endpoint), wanted) : wanted;
}

void TunelarkSoap::drop_extra(const std::string &endpoint) const {
  if (pool_ != nullptr)
    pool_->drop_extra(key_of(endpoint));
}

void TunelarkSoap::give_way(const std::string &endpoint) const {
  if (pool_ != nullptr)
    pool_->give_way(key_of(endpoint));
}

void TunelarkSoap::mark(struct soap *soap, bool Call::*what) {
  std::lock_guard lock(mutex_);
  if (Call *call = call_locked(soap))
    call->*what = true;
}

bool TunelarkSoap::take(struct soap *soap, bool Call::*what) {
  std::lock_guard lock(mutex_);
  Call *call = call_locked(soap);
  // A given-up call goes out no more, whatever stopped it.
  return call != nullptr && std::exchange(call->*what, false) && !given_up_ && !call->ended;
}

void TunelarkSoap::note_ended_before_request(struct soap *soap) {
  mark(soap, &Call::ended_before_request);
}

bool TunelarkSoap::ended_before_request(struct soap *soap) {
  return take(soap, &Call::ended_before_request);
}

void TunelarkSoap::note_connection_lost(struct soap *soap) {
  mark(soap, &Call::connection_lost);
}

bool TunelarkSoap::connection_lost(struct soap *soap) {
  return take(soap, &Call::connection_lost);
}

void TunelarkSoap::kept_connection_silent(struct soap *soap) {
  // A given-up call's connection was closed here, not lost on the way.
  if (pool_ != nullptr && !given_up(soap))
    pool_->drop_first_hop(tunelark_connection_key(soap));
}

void TunelarkSoap::note_answer(struct soap *soap) {
  std::lock_guard lock(mutex_);
  Call *call = call_locked(soap);
  if (call == nullptr || std::exchange(call->answer_began, true))
    return;
  // A context without a pool reuses its own connection unseen: its call is timed from its loan.
  answer_time_ = std::chrono::steady_clock::now() - call->stage_began.value_or(call->began);
  answer_network_ = pool_ != nullptr ? pool_->connectivity_changes() : 0;
  ++answers_;
  if (pool_ != nullptr && soap_valid_socket(soap->socket))
    pool_->answered(soap->socket);
}

bool TunelarkSoap::answer_begun() const {
  std::lock_guard lock(mutex_);
  return std::any_of(calls_.begin(), calls_.end(), [](const Call &call) { return call.answer_began; });
}

std::chrono::steady_clock::duration TunelarkSoap::answer_time() const {
  std::lock_guard lock(mutex_);
  // Measured on another network: forgotten.
  if (pool_ != nullptr && pool_->connectivity_changes() != answer_network_)
    return {};
  return answer_time_;
}

unsigned long TunelarkSoap::answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

std::optional<std::chrono::steady_clock::time_point> TunelarkSoap::waiting_since() const {
  std::lock_guard lock(mutex_);
  std::optional<std::chrono::steady_clock::time_point> oldest;
  for (const Call &call : calls_)
    if (!call.answer_began && call.stage_began && (!oldest || *call.stage_began < *oldest))
      oldest = call.stage_began;
  return oldest;
}

void TunelarkSoap::mark_connecting(struct soap *soap, bool connecting) {
  std::lock_guard lock(mutex_);
  if (Call *call = call_locked(soap)) {
    call->connecting = connecting;
    // The name's resolution and the connect wait for no server (connection_made ends them). Once
    // the opening is over the request goes; one that failed ends the call, or it opens again.
    if (connecting)
      call->stage_began.reset();
    else
      call->stage_began = std::chrono::steady_clock::now();
  }
}

bool TunelarkSoap::connecting() const {
  std::lock_guard lock(mutex_);
  return std::any_of(calls_.begin(), calls_.end(), [](const Call &call) { return call.connecting; });
}

bool TunelarkSoap::give_up() {
  std::lock_guard lock(mutex_);
  return give_up_locked();
}

bool TunelarkSoap::give_up_under_way() {
  std::lock_guard lock(mutex_);
  return !calls_.empty() && give_up_locked();
}

bool TunelarkSoap::served() const {
  std::lock_guard lock(mutex_);
  return served_locked();
}

bool TunelarkSoap::served_locked() const {
  return std::any_of(calls_.begin(), calls_.end(), [this](const Call &call) {
    return call.answer_began || (pool_ != nullptr && pool_->carries_answered(call.soap));
  });
}

bool TunelarkSoap::give_up_locked() {
  if (served_locked())
    return false;
  given_up_ = true;
  for (const Call &call : calls_) {
    if (pool_ != nullptr)
      pool_->end_carried(call.soap);
  }
  return true;
}

void TunelarkSoap::take_up() {
  std::lock_guard lock(mutex_);
  given_up_ = false;
}

bool TunelarkSoap::given_up() const {
  std::lock_guard lock(mutex_);
  return given_up_;
}

void TunelarkSoap::end_call(const struct soap *soap) {
  std::lock_guard lock(mutex_);
  if (Call *call = call_locked(soap)) {
    call->ended = true;
    if (pool_ != nullptr)
      pool_->end_carried(soap);
  }
}

bool TunelarkSoap::given_up(const struct soap *soap) const {
  std::lock_guard lock(mutex_);
  const Call *call = call_locked(soap);
  return given_up_ || (call != nullptr && call->ended);
}

TunelarkSoapCall::TunelarkSoapCall(TunelarkSoap &soap, TunelarkCallFailure failure)
    : soap_(soap), context_(soap.borrow(failure)), end_(TunelarkCallEnd::current()) {
  if (end_ != nullptr)
    end_->attach(soap_, context_);
}

TunelarkSoapCall::~TunelarkSoapCall() {
  // Before the context goes back, so that an end never reaches a context lent to another call.
  if (end_ != nullptr)
    end_->detach(context_);
  soap_.give_back(context_);
}
