#include "tests/support/case_leaks.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/case_end_note.h"

// LeakSanitizer's interface, when the program has it (weak: absent otherwise).
extern "C" {
void __sanitizer_set_report_fd(void *fd) __attribute__((weak));
int __lsan_do_recoverable_leak_check() __attribute__((weak));
}

namespace tunelark::test {
namespace {

// Zeroes the stack below the caller's frame, where the case's frames were: a pointer left there
// would keep a block the case leaked reachable until a later case's check.
__attribute__((noinline)) void clear_stack() {
  char area[256 * 1024];
  explicit_bzero(area, sizeof area);
}

void report_to(int fd) {
  __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(fd)));
}

}  // namespace

bool CaseLeaks::wanted() {
  const char *asked = std::getenv("TUNELARK_LEAKS_BY_CASE");
  if (asked == nullptr || std::strcmp(asked, "1") != 0)
    return false;
  for (const char *options : {std::getenv("ASAN_OPTIONS"), std::getenv("LSAN_OPTIONS")}) {
    if (options != nullptr && std::strstr(options, "log_path=") != nullptr)
      return false;
  }
  return __lsan_do_recoverable_leak_check != nullptr && __sanitizer_set_report_fd != nullptr;
}

size_t CaseLeaks::leaked() {
  FILE *report = std::tmpfile();
  if (report == nullptr)
    return 0;
  report_fd_.store(fileno(report));
  report_to(fileno(report));
  // Nothing of this frame or below it may hold what the case left: a frame with room for a
  // pointer (a buffer) would keep its block reachable.
  clear_stack();
  const int found = __lsan_do_recoverable_leak_check();
  report_to(STDERR_FILENO);
  report_fd_.store(-1);
  const size_t now = found != 0 ? leaked_allocations(report) : leaked_;
  std::fclose(report);
  const size_t more = now > leaked_ ? now - leaked_ : 0;
  leaked_ = std::max(leaked_, now);
  return more;
}

void CaseLeaks::pass_on_report() const {
  const int fd = report_fd_.load();
  if (fd < 0)
    return;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t read = ::pread(fd, buffer, sizeof buffer, offset);
    if (read <= 0)
      break;
    say(buffer, static_cast<size_t>(read));
    offset += read;
  }
}

size_t CaseLeaks::leaked_allocations(FILE *report) const {
  std::string text;
  char buffer[4096];
  std::rewind(report);
  while (size_t read = std::fread(buffer, 1, sizeof buffer, report))
    text.append(buffer, read);
  const size_t summary = text.rfind("SUMMARY: ");
  size_t bytes = 0, allocations = 0;
  if (summary == std::string::npos ||
      std::sscanf(text.c_str() + summary, "SUMMARY: %*s %zu byte(s) leaked in %zu allocation(s)", &bytes,
                  &allocations) != 2)
    return leaked_ + 1;  // a report that does not read as expected: count it as this case's
  return allocations;
}

}  // namespace tunelark::test
