// Watches the program's signals on the session bus from a connection of the test's own, through
// a match rule, so that a test sees what any other client of the bus would see.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct DBusConnection;

namespace tunelark::test {

// One signal: its member and its arguments as texts (strings as they are, integers in decimal).
struct BusSignal {
  std::string member;
  std::vector<std::string> args;
};

class SignalWatch {
 public:
  // Watches signals of `interface` on the session bus.
  explicit SignalWatch(const char *interface = "com.sivra.tunelark");
  ~SignalWatch();
  SignalWatch(const SignalWatch &) = delete;
  SignalWatch &operator=(const SignalWatch &) = delete;

  // The next signal, waiting up to `timeout`; none when nothing came.
  std::optional<BusSignal> next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Every signal that arrives within `quiet` of the one before.
  std::vector<BusSignal> drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

 private:
  DBusConnection *connection_ = nullptr;
  std::string rule_;
};

}  // namespace tunelark::test
