// A session bus of the test's own whose configuration names a directory of services that the bus
// starts on demand: the phone remote (tunelark_fake_remote). Make it first thing in a test,
// before anything opens the session bus: it points DBUS_SESSION_BUS_ADDRESS at itself.
#pragma once

#include <glib.h>

#include <string>

namespace tunelark::test {

class ActivationBus {
 public:
  ActivationBus();
  ~ActivationBus();
  ActivationBus(const ActivationBus &) = delete;
  ActivationBus &operator=(const ActivationBus &) = delete;

  const std::string &address() const { return address_; }
  // Sets a variable in the environment of the services the bus starts.
  bool set_activation_env(const std::string &name, const std::string &value);

 private:
  GPid pid_ = 0;
  std::string address_;
};

}  // namespace tunelark::test
