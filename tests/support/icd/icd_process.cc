#include "tests/support/icd/icd_process.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/icd/icd_dbus.h"
#include "platform/icd/standin_control.h"
#include "tests/support/ends_with_test.h"
#include "tests/support/icd/system_bus.h"

namespace tunelark::test {

const char *icd_program() {
  return TUNELARK_ICD_PROGRAM;
}

IcdProcess::IcdProcess() : IcdProcess(Options{}) {}

IcdProcess::IcdProcess(Options options) {
  // Must come before the spawn: creating the bus sets DBUS_SYSTEM_BUS_ADDRESS, which the child
  // inherits with the environment.
  const PrivateSystemBus &bus = PrivateSystemBus::get();
  // Kept in a variable because argv holds only a pointer into it, which must stay valid until the
  // spawn.
  std::string delay = "--connect-delay=" + std::to_string(options.connect_delay_ms);
  std::vector<const char *> argv{icd_program(), delay.c_str()};
  if (!options.connected)
    argv.push_back("--disconnected");
  argv.push_back(nullptr);
  GPid pid = 0;
  GError *error = nullptr;
  // DO_NOT_REAP_CHILD keeps the program a direct child, which the waitpid calls here depend on.
  // GLib runs end_with_test in the child just before exec, with test_process() as its argument.
  if (!g_spawn_async(nullptr, const_cast<char **>(argv.data()), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, end_with_test,
                     test_process(), &pid, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start the connectivity stand-in: " + message);
  }
  pid_ = pid;
  control_ = bus.connect();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!dbus_bus_name_has_owner(control_, ICD_DBUS_SERVICE, nullptr)) {
    bool ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
    if (ended || std::chrono::steady_clock::now() > deadline) {
      // waitpid has already reaped the child, so its pid may be reused; clearing it keeps stop()
      // from signalling another process.
      if (ended)
        pid_ = 0;
      // The destructor does not run for a constructor that throws, so the child and the connection
      // are released here.
      stop();
      throw std::runtime_error("the connectivity stand-in did not come up");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

IcdProcess::~IcdProcess() {
  stop();
}

// Clears each member once it is released, so a second call, such as the destructor's after an
// explicit stop, does nothing.
void IcdProcess::stop() {
  if (pid_ != 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  if (control_ != nullptr) {
    close_connection(control_);
    control_ = nullptr;
  }
}

void IcdProcess::call(const char *member, const char *argument, std::string *answer) {
  DBusMessage *message =
      dbus_message_new_method_call(ICD_DBUS_SERVICE, ICD_DBUS_PATH, ICD_STANDIN_CONTROL_INTERFACE, member);
  if (argument != nullptr)
    dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
  DBusError error;
  dbus_error_init(&error);
  // Waits at most 5000 ms; an error reply and a timeout both come back as null with `error` filled
  // in.
  DBusMessage *reply = dbus_connection_send_with_reply_and_block(control_, message, 5000, &error);
  dbus_message_unref(message);
  if (reply == nullptr) {
    std::string text = error.message != nullptr ? error.message : member;
    dbus_error_free(&error);
    throw std::runtime_error("connectivity stand-in: " + text);
  }
  // Points into the reply, so the text is copied before the reply is released. A reply without a
  // string leaves `answer` untouched.
  const char *text = nullptr;
  if (answer != nullptr && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
    *answer = text;
  dbus_message_unref(reply);
}

void IcdProcess::up() {
  call(ICD_STANDIN_UP);
}
void IcdProcess::down() {
  call(ICD_STANDIN_DOWN);
}
void IcdProcess::emit(const std::string &state) {
  call(ICD_STANDIN_EMIT, state.c_str());
}

std::string IcdProcess::state() {
  std::string answer;
  call(ICD_STANDIN_STATE, nullptr, &answer);
  return answer;
}

}  // namespace tunelark::test
