#include "client/range_connector.h"

#include <string>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

TunelarkRangeConnector::TunelarkRangeConnector(std::vector<TunelarkSoap *> copies) : copies_(std::move(copies)) {}

TunelarkRangeConnector::~TunelarkRangeConnector() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();
}

void TunelarkRangeConnector::arm(TunelarkSoap *session) {
  if (copies_.empty() || running_)
    return;
  const size_t allowed =
      copies_.front()->extra_allowed(tunelark::soap::default_endpoint(tunelark::soap::playback::unit), copies_.size());
  if (allowed > 0)
    session->when_connected([this, allowed] { begin(allowed); });
}

void TunelarkRangeConnector::disarm(TunelarkSoap *session) {
  session->when_connected(nullptr);
}

void TunelarkRangeConnector::begin(size_t count) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();  // it has ended: arm() saw it so
  running_ = true;
  thread_ = std::thread([this, count] {
    const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
    std::vector<std::thread> connects;
    for (size_t index = 0; index < count; ++index)
      connects.emplace_back([&, copy = copies_[index]] { copy->connect_ahead(endpoint, count); });
    for (std::thread &connect : connects)
      connect.join();
    running_ = false;
  });
}
