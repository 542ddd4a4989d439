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
  if (copies_.empty() || running_ ||
      copies_.front()->extra_allowed(tunelark::soap::default_endpoint(tunelark::soap::playback::unit),
                                     copies_.size()) == 0)
    return;
  session->when_connected([this] { begin(); });
}

void TunelarkRangeConnector::disarm(TunelarkSoap *session) {
  session->when_connected(nullptr);
}

void TunelarkRangeConnector::begin() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();  // it has ended: arm() saw it so
  running_ = true;
  thread_ = std::thread([this] {
    const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
    std::vector<std::thread> connects;
    for (TunelarkSoap *copy : copies_)
      connects.emplace_back([&, copy] { copy->connect_ahead(endpoint, copies_.size()); });
    for (std::thread &connect : connects)
      connect.join();
    running_ = false;
  });
}
