// Which case of a test program leaked (case_timeout.cc): under LeakSanitizer, a check after each
// case, whose report goes to a file of its own and is read for its count of leaked allocations.
// A leak stays unreachable, so the count only grows, and a case that made it grow leaked. The
// verdict stays the sanitizer's own check at exit.
// Only when asked (TUNELARK_LEAKS_BY_CASE=1, scripts/ctest-retry for a suite that leaked): a check
// stops the process for a tenth of a second, and its tracer meets what it meets at exit, among
// it a fault of its own with a live souphttpsrc behind a proxy (docs/leak-checking.md).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace tunelark::test {

class CaseLeaks {
 public:
  // Whether the checks are asked for and can be made: LeakSanitizer is in the program and its
  // reports go to stderr (the reports of a log_path would move to stderr after the first check).
  // Any thread.
  static bool wanted();

  // Checks after a case has ended (its fixture gone): how many allocations it leaked.
  // GoogleTest's thread.
  size_t leaked();

  // A sanitizer ends the program while its report goes to a check's file (another thread's
  // error, or the check's own tracer crashed): the report to stderr. Any thread, async-signal-safe.
  void pass_on_report() const;

 private:
  // The count of a report's summary ("... byte(s) leaked in N allocation(s)").
  size_t leaked_allocations(FILE *report) const;

  size_t leaked_ = 0;               // allocations found leaked so far; GoogleTest's thread
  std::atomic<int> report_fd_{-1};  // the file the reports go to during a check, or -1
};

}  // namespace tunelark::test
