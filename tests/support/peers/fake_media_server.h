// The platform media server for tests: owns its name, records every call (BusPeer::received) and
// answers "seek" on time, late or never as the test chooses; other calls are answered at once
// when an answer is wanted.
#pragma once

#include <chrono>
#include <mutex>

#include "tests/support/peers/bus_peer.h"

namespace tunelark::test {

class FakeMediaServer : public BusPeer {
 public:
  FakeMediaServer();
  ~FakeMediaServer() override;

  // How "seek" is answered: after `delay` (0: at once), or never when `answer` is false.
  void set_seek_answer(bool answer, std::chrono::milliseconds delay = {});

 private:
  // The peer's thread.
  bool handle(DBusConnection *connection, DBusMessage *call);

  std::mutex seek_mutex_;  // guards the fields below
  bool seek_answers_ = true;
  std::chrono::milliseconds seek_delay_{0};
};

}  // namespace tunelark::test
