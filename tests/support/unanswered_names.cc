// getaddrinfo that holds the names under kUnansweredDomain, answers one name late, one with the
// test's addresses, one with an error, and leaves one name's IPv6 questions unanswered.
#include "tests/support/unanswered_names.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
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
int delayed_family = AF_UNSPEC;           // guarded by delayed_mutex
std::atomic<int> delayed_asked{0};

// How long to hold a question about `name` for `family` before answering it; counts it when it
// is about the late name.
std::chrono::milliseconds delay_of(const char *name, int family) {
  std::lock_guard lock(delayed_mutex);
  if (name == nullptr || delayed_name[0] == '\0' || std::strcmp(name, delayed_name) != 0)
    return std::chrono::milliseconds(0);
  ++delayed_asked;
  return delayed_family == AF_UNSPEC || delayed_family == family ? delayed_by : std::chrono::milliseconds(0);
}

// The name answered with addresses of the test's (answer_name), held like the late name.
char answered_name[256];      // guarded by delayed_mutex; empty: none
char answered_addresses[256];  // guarded by delayed_mutex; numeric addresses, one space between

// The addresses to answer for `name` with, one space between, or empty for the C library's
// answer.
std::string addresses_of(const char *name) {
  std::lock_guard lock(delayed_mutex);
  if (name == nullptr || answered_name[0] == '\0' || std::strcmp(name, answered_name) != 0)
    return {};
  return answered_addresses;
}

// The C library's answers for each of `addresses` (numeric, one space between) asked as `hints`
// says, in one list; the last error when none has addresses. glibc allocates every entry of an
// answer apart, and freeaddrinfo frees them one by one, so the answers may be chained.
int answer_with(const std::string &addresses, const char *service, const addrinfo *hints, addrinfo **found,
                int (*c_library)(const char *, const char *, const addrinfo *, addrinfo **)) {
  addrinfo numeric = hints != nullptr ? *hints : addrinfo{};
  numeric.ai_flags |= AI_NUMERICHOST;
  *found = nullptr;
  addrinfo **end = found;
  int error = EAI_NONAME;
  size_t from = 0;
  while (from < addresses.size()) {
    const size_t to = std::min(addresses.find(' ', from), addresses.size());
    addrinfo *answer = nullptr;
    error = c_library(addresses.substr(from, to - from).c_str(), service, &numeric, &answer);
    if (error == 0) {
      *end = answer;
      while (*end != nullptr)
        end = &(*end)->ai_next;
    }
    from = to + 1;
  }
  return *found != nullptr ? 0 : error;
}

// The name answered with an error (fail_name), held like the late name.
char failed_name[256];          // guarded by delayed_mutex; empty: none
int failed_error = 0;           // guarded by delayed_mutex
int failed_family = AF_UNSPEC;  // guarded by delayed_mutex

// The error to answer a question about `name` for `family` with; 0: none.
int error_of(const char *name, int family) {
  std::lock_guard lock(delayed_mutex);
  if (name == nullptr || failed_name[0] == '\0' || std::strcmp(name, failed_name) != 0)
    return 0;
  return failed_family == AF_UNSPEC || failed_family == family ? failed_error : 0;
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
  answer_name(name, address.empty() ? std::vector<std::string>{} : std::vector<std::string>{address});
}

void answer_name(const std::string &name, const std::vector<std::string> &addresses) {
  std::string joined;
  for (const std::string &address : addresses)
    joined += (joined.empty() ? "" : " ") + address;
  std::lock_guard lock(delayed_mutex);
  std::snprintf(answered_name, sizeof answered_name, "%s", joined.empty() ? "" : name.c_str());
  std::snprintf(answered_addresses, sizeof answered_addresses, "%s", joined.c_str());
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

void delay_name(const std::string &name, std::chrono::milliseconds delay, int family) {
  std::lock_guard lock(delayed_mutex);
  std::snprintf(delayed_name, sizeof delayed_name, "%s", name.c_str());
  delayed_by = delay;
  delayed_family = family;
  delayed_asked = 0;
}

int delayed_questions() {
  return delayed_asked.load();
}

void fail_name(const std::string &name, int error, int family) {
  std::lock_guard lock(delayed_mutex);
  std::snprintf(failed_name, sizeof failed_name, "%s", name.c_str());
  failed_error = error;
  failed_family = family;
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
    if (const auto delay = tunelark::test::delay_of(name, family); delay.count() > 0)
      std::this_thread::sleep_for(delay);
    if (const int error = tunelark::test::error_of(name, family); error != 0)
      return error;
    if (family != AF_INET && tunelark::test::ipv6_unanswered(name)) {
      tunelark::test::hold(name);
      if (family == AF_INET6)
        return EAI_AGAIN;
      asked.ai_family = AF_INET;
      hints = &asked;
    }
    if (const std::string addresses = tunelark::test::addresses_of(name); !addresses.empty())
      return tunelark::test::answer_with(addresses, service, hints, found, c_library);
  }
  if (numeric || !tunelark::test::unanswered(name))
    return c_library(name, service, hints, found);
  tunelark::test::hold(name);
  addrinfo loopback = hints != nullptr ? *hints : addrinfo{};
  loopback.ai_flags |= AI_NUMERICHOST;
  return c_library("127.0.0.1", service, &loopback, found);
}
