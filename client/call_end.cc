// The end of one piece of work's calls.
#include "client/call_end.h"

#include <algorithm>

#include "client/soap_context.h"

namespace {

thread_local TunelarkCallEnd *bound = nullptr;

}  // namespace

TunelarkCallEnd::Scope::Scope(TunelarkCallEnd &end) : previous_(std::exchange(bound, &end)) {}

TunelarkCallEnd::Scope::~Scope() {
  bound = previous_;
}

TunelarkCallEnd *TunelarkCallEnd::current() {
  return bound;
}

void TunelarkCallEnd::end() {
  std::lock_guard lock(mutex_);
  ended_ = true;
  // Each is still lent: a call detaches before its context goes back.
  for (const auto &[use, soap] : calls_)
    use->end_call(soap);
}

bool TunelarkCallEnd::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

void TunelarkCallEnd::attach(TunelarkSoap &use, struct soap *soap) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back(&use, soap);
  if (ended_)
    use.end_call(soap);
}

void TunelarkCallEnd::detach(const struct soap *soap) {
  std::lock_guard lock(mutex_);
  std::erase_if(calls_, [soap](const auto &call) { return call.second == soap; });
}
