// getaddrinfo that holds the names under kUnansweredDomain.
#include "tests/support/unanswered_names.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int unanswered_questions_held() {
  return held.load();
}

void answer_unanswered_names() {
  ++answers;
}

}  // namespace tunelark::test

using tunelark::test::answers;
using tunelark::test::held;

// A question is held by polling, not by a condition variable: a thread still held at exit must
// not meet a destroyed one.
extern "C" int getaddrinfo(const char *name, const char *service, const addrinfo *hints, addrinfo **found) {
  using C = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
  static const C c_library = reinterpret_cast<C>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  // A numeric question never reaches the name service.
  const bool numeric = hints != nullptr && (hints->ai_flags & AI_NUMERICHOST) != 0;
  if (numeric || !tunelark::test::unanswered(name))
    return c_library(name, service, hints, found);
  const unsigned asked = answers.load();
  ++held;
  tunelark::test::note(name);
  while (answers.load() == asked)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  --held;
  addrinfo loopback = hints != nullptr ? *hints : addrinfo{};
  loopback.ai_flags |= AI_NUMERICHOST;
  return c_library("127.0.0.1", service, &loopback, found);
}
