#pragma once
// The connectivity daemon stand-in, run as a separate program on the private system bus.

#include <dbus/dbus.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tunelark::test {

// The stand-in program's path.
const char *icd_program();

// Starts the stand-in on PrivateSystemBus::get() and waits until it owns the daemon's name;
// stops it at the end of its scope. Throws std::runtime_error when it does not come up.
class IcdProcess {
 public:
  struct Options {
    bool connected = true;     // start with a network connection
    int connect_delay_ms = 0;  // time between a transition's two states
  };

  IcdProcess();
  explicit IcdProcess(Options options);
  ~IcdProcess();
  IcdProcess(const IcdProcess &) = delete;
  IcdProcess &operator=(const IcdProcess &) = delete;

  // The stand-in's control interface; each call waits for the reply.
  void up();                            // CONNECTING, then CONNECTED
  void down();                          // DISCONNECTING, then IDLE
  std::string state();                  // the current state
  void emit(const std::string &state);  // one "status_changed" with this state

  // Ends the program now (SIGTERM) and waits for it.
  void stop();

 private:
  void call(const char *member, const char *argument = nullptr, std::string *answer = nullptr);

  pid_t pid_ = 0;
  DBusConnection *control_ = nullptr;
};

}  // namespace tunelark::test
