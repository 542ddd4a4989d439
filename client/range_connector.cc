#include "client/range_connector.h"

#include <string>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

namespace {

// Where the copies connect: the playback service.
std::string ranges_endpoint() {
  return tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
}

}  // namespace

TunelarkRangeConnector::TunelarkRangeConnector(TunelarkSoap *session, std::vector<TunelarkSoap *> copies)
    : session_(session), copies_(std::move(copies)) {
  if (!copies_.empty())
    session_->when_opening([this] {
      for (TunelarkSoap *copy : copies_)
        copy->give_up_under_way();
      copies_.front()->give_way(ranges_endpoint());
    });
}

TunelarkRangeConnector::~TunelarkRangeConnector() {
  if (!copies_.empty())
    session_->when_opening(nullptr);
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();
}

void TunelarkRangeConnector::arm() {
  if (copies_.empty() || running_)
    return;
  const size_t allowed = copies_.front()->extra_allowed(ranges_endpoint(), copies_.size());
  if (allowed > 0)
    session_->when_connected([this, allowed, start = disarms_.load()] { begin(allowed, start); });
}

void TunelarkRangeConnector::disarm() {
  ++disarms_;
  session_->when_connected(nullptr);
}

void TunelarkRangeConnector::release() {
  if (copies_.empty())
    return;
  // A given-up copy's connect ends at once, and one that gets its connection closes it.
  for (TunelarkSoap *copy : copies_)
    copy->give_up();
  {
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
      thread_.join();
  }
  for (TunelarkSoap *copy : copies_)
    copy->take_up();
  copies_.front()->drop_extra(ranges_endpoint());
}

void TunelarkRangeConnector::begin(size_t count, unsigned start) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();  // it has ended: arm() saw it so
  running_ = true;
  thread_ = std::thread([this, count, start] {
    const std::string endpoint = ranges_endpoint();
    const auto in_time = [this, start] { return disarms_ == start; };
    std::vector<std::thread> connects;
    for (size_t index = 0; index < count; ++index)
      connects.emplace_back([&, copy = copies_[index]] { copy->connect_ahead(endpoint, count, in_time); });
    for (std::thread &connect : connects)
      connect.join();
    running_ = false;
  });
}
