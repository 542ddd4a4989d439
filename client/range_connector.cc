#include "client/range_connector.h"

#include <string>
#include <utility>

#include "client/soap_context.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"

TunelarkRangeConnector::TunelarkRangeConnector(std::vector<TunelarkSoap *> copies, TunelarkRangeHost *host)
    : copies_(std::move(copies)), host_(host) {}

TunelarkRangeConnector::~TunelarkRangeConnector() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();
}

void TunelarkRangeConnector::arm(TunelarkSoap *session) {
  const TunelarkRangeHost::View host = host_->view();
  if (copies_.empty() || host.copies_refused || running_)
    return;
  session->when_connected([this, generation = host.generation] { begin(generation); });
}

void TunelarkRangeConnector::disarm(TunelarkSoap *session) {
  session->when_connected(nullptr);
}

void TunelarkRangeConnector::begin(unsigned generation) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable())
    thread_.join();  // it has ended: arm() saw it so
  running_ = true;
  thread_ = std::thread([this, generation] {
    const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
    // The first copy turned away gives them all up: the host record learns it at once (a
    // fetcher made from now on uses no copy), and the copies' connections go rather than hold
    // what the session's calls and the base stream need on that way.
    std::atomic<bool> refused{false};
    std::vector<std::thread> connects;
    for (TunelarkSoap *copy : copies_)
      connects.emplace_back([&, copy] {
        if (!copy->connect_ahead(endpoint, copies_.size(), refused))
          host_->note_copies_refused(generation);
      });
    for (std::thread &connect : connects)
      connect.join();
    running_ = false;
  });
}
