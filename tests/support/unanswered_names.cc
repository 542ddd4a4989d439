// getaddrinfo that holds the names under kUnansweredDomain, answers one name late and leaves one
// name's IPv6 questions unanswered.
#include "tests/support/unanswered_names.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace tunelark::test {
namespace {

std::atomic<int> held{0};
std::atomic<unsigned> answers{0};  // calls of answer_unanswered_names()

bool unanswered(const char *name) {
  if (name == nullptr)
    return false;
  const size_t length = std::strlen(name), domain = std::strlen(kUnansweredDomain);
  return length > domain && name[length - domain - 1] == '.' &&
         std::strcmp(name + length - domain, kUnansweredDomain) == 0;
}

void note(const char *name) {
  const char *path = std::getenv(kUnansweredNoteVariable);
  if (path == nullptr)
    return;
  const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0)
    return;
  const std::string line = std::string(name) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(file, line.data(), line.size());
  ::close(file);
}

// The late name (delay_name). Plain data and a mutex that needs no destruction: a question may
// still be asked at exit.
std::mutex delayed_mutex;
char delayed_name[256];                   // guarded by delayed_mutex; empty: none
std::chrono::milliseconds delayed_by{0};  // guarded by delayed_mutex
std::atomic<int> delayed_asked{0};

// How long to hold a question about `name` before answering it; counts it when it is the late
// name.
std::chrono::milliseconds delay_of(const char *name) {
  std::lock_guard lock(delayed_mutex);
  if (name == nullptr || delayed_name[0] == '\0' || std::strcmp(name, delayed_name) != 0)
    return std::chrono::milliseconds(0);
  ++delayed_asked;
  return delayed_by;
}

// The name answered with an address of the test's (answer_name), held like the late name.
char answered_name[256];    // guarded by delayed_mutex; empty: none
char answered_address[64];  // guarded by delayed_mutex

// The address to answer for `name` with, or empty for the C library's answer.
std::string address_of(const char *name) {
  std::lock_guard lock(delayed_mutex);
  if (name == nullptr || answered_name[0] == '\0' || std::strcmp(name, answered_name) != 0)
    return {};
  return answered_address;
}

// The name whose IPv6 questions go unanswered (UnansweredIpv6), held like the late name.
char ipv6_unanswered_name[256];  // guarded by delayed_mutex; empty: none

bool ipv6_unanswered(const char *name) {
  std::lock_guard lock(delayed_mutex);
  return name != nullptr && ipv6_unanswered_name[0] != '\0' && std::strcmp(name, ipv6_unanswered_name) == 0;
}

// Holds the calling question until answer_unanswered_names().
void hold(const char *name) {
  const unsigned asked = answers.load();
  ++held;
  note(name);
  while (answers.load() == asked)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  --held;
}

}  // namespace

void answer_name(const std::string &name, const std::string &address) {
  std::lock_guard lock(delayed_mutex);
  std::snprintf(answered_name, sizeof answered_name, "%s", address.empty() ? "" : name.c_str());
  std::snprintf(answered_address, sizeof answered_address, "%s", address.c_str());
}

UnansweredIpv6::UnansweredIpv6(const std::string &name) {
  std::lock_guard lock(delayed_mutex);
  std::snprintf(ipv6_unanswered_name, sizeof ipv6_unanswered_name, "%s", name.c_str());
}

UnansweredIpv6::~UnansweredIpv6() {
  {
    std::lock_guard lock(delayed_mutex);
    ipv6_unanswered_name[0] = '\0';
  }
  answer_unanswered_names();
  for (int i = 0; i < 1000 && held.load() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void delay_name(const std::string &name, std::chrono::milliseconds delay) {
  std::lock_guard lock(delayed_mutex);
  std::snprintf(delayed_name, sizeof delayed_name, "%s", name.c_str());
  delayed_by = delay;
  delayed_asked = 0;
}

int delayed_questions() {
  return delayed_asked.load();
}

int unanswered_questions_held() {
  return held.load();
}

void answer_unanswered_names() {
  ++answers;
}

}  // namespace tunelark::test


// A question is held by polling, not by a condition variable: a thread still held at exit must
// not meet a destroyed one.
extern "C" int getaddrinfo(const char *name, const char *service, const addrinfo *hints, addrinfo **found) {
  using C = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
  static const C c_library = reinterpret_cast<C>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  // A numeric question never reaches the name service.
  const bool numeric = hints != nullptr && (hints->ai_flags & AI_NUMERICHOST) != 0;
  const int family = hints != nullptr ? hints->ai_family : AF_UNSPEC;
  addrinfo asked = hints != nullptr ? *hints : addrinfo{};
  if (!numeric) {
    if (const auto delay = tunelark::test::delay_of(name); delay.count() > 0)
      std::this_thread::sleep_for(delay);
    if (family != AF_INET && tunelark::test::ipv6_unanswered(name)) {
      tunelark::test::hold(name);
      if (family == AF_INET6)
        return EAI_AGAIN;
      asked.ai_family = AF_INET;
      hints = &asked;
    }
    if (const std::string address = tunelark::test::address_of(name); !address.empty()) {
      addrinfo known = hints != nullptr ? *hints : addrinfo{};
      known.ai_flags |= AI_NUMERICHOST;
      return c_library(address.c_str(), service, &known, found);
    }
  }
  if (numeric || !tunelark::test::unanswered(name))
    return c_library(name, service, hints, found);
  tunelark::test::hold(name);
  addrinfo loopback = hints != nullptr ? *hints : addrinfo{};
  loopback.ai_flags |= AI_NUMERICHOST;
  return c_library("127.0.0.1", service, &loopback, found);
}
