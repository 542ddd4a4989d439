// What a test program says when its process ends before its cases are done (case_timeout.cc):
// the case that ended it, or where it ended between cases, and the cases it will now never run.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace tunelark::test {

// Writes `text` to stderr; async-signal-safe.
void say(const char *text, size_t length);
void say(const char *text);

// The running case, or where the program is outside cases (its start-up, a suite's set-up, its
// exit...), and the cases still to run, kept written out on GoogleTest's thread so that a signal
// handler can say them without allocating: two copies, one whole while the other is rewritten.
// Also kept in the file that TUNELARK_CASE_NOTE names, when set, for an end that no handler sees
// (_exit, SIGKILL): tests/support/run_suite says it then. The file is emptied once the note is
// said.
class CaseEndNote {
 public:
  CaseEndNote();

  // A case runs. GoogleTest's thread.
  void set_case(const std::string &running, const std::vector<std::string> &not_run);
  // No case runs: the program is `where` ("in its start-up", "in Suite's set-up", "after
  // Suite.Case"). GoogleTest's thread, or before it starts the thread that makes the note.
  void set_phase(const std::string &where, const std::vector<std::string> &not_run);

  // Whether the process would end early now: a case runs or some are still to run. Any thread.
  bool early() const;

  // "[  ENDED   ] <case> ended the program: <how>" ("exit(0)", "signal SIGSEGV"), or "[  ENDED
  // ] The program ended <where>: <how>", then a "[ NOT RUN  ] <case>" line for each case not
  // run. Any thread, async-signal-safe. Once: the first to come says it.
  void say_once(const char *how);

 private:
  void set(std::string who, bool running, const std::vector<std::string> &not_run);

  // Written by one thread at a time (see set_case and set_phase).
  std::array<std::string, 2> who_, rest_;  // "<case> ended the program", and the not-run lines
  std::array<bool, 2> running_{};          // whether a case runs
  std::atomic<int> current_{0};            // the copy to read
  std::atomic<bool> said_{false};
  std::string file_;  // the file of the note, or empty; set before main
};

}  // namespace tunelark::test
