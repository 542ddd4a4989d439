/*
 * Keeps a ready-made note of what is running and what remains, so that saying it later needs only
 * loads, an exchange and system calls. Each change fills the copy not in use and then publishes
 * its index. The same text goes to the note's file until the note has been said.
 */
#include "tests/support/case_end_note.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace tunelark::test {

void say(const char *text, size_t length) {
  // write may take only part of the text, so the rest is sent again; an error ends the loop rather
  // than repeating it.
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0)
      return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void say(const char *text) {
  say(text, std::strlen(text));
}

CaseEndNote::CaseEndNote() {
  // Not for the programs this one starts, which would write over it.
  if (const char *file = std::getenv("TUNELARK_CASE_NOTE")) {
    // Copied before the variable is removed, as getenv's pointer may not outlive that.
    file_ = file;
    ::unsetenv("TUNELARK_CASE_NOTE");
  }
}

void CaseEndNote::set_case(const std::string &running, const std::vector<std::string> &not_run) {
  set(running + " ended the program", true, not_run);
}

void CaseEndNote::set_phase(const std::string &where, const std::vector<std::string> &not_run) {
  set("The program ended " + where, false, not_run);
}

void CaseEndNote::set(std::string who, bool running, const std::vector<std::string> &not_run) {
  const int next = 1 - current_.load();
  who_[next] = std::move(who);
  running_[next] = running;
  rest_[next].clear();
  for (const std::string &name : not_run)
    rest_[next] += "[ NOT RUN  ] " + name + "\n";
  // Published last: with current_ at 0, copy 1 is complete before a handler can pick it.
  current_.store(next);
  // Where it is, then the cases not run.
  if (!file_.empty() && !said_.load())
    std::ofstream(file_, std::ios::trunc) << who_[next] << "\n" << rest_[next];
}

bool CaseEndNote::early() const {
  const int now = current_.load();
  return running_[now] || !rest_[now].empty();
}

void CaseEndNote::say_once(const char *how) {
  // The exchange lets a single caller through, even when two threads crash together.
  if (said_.exchange(true))
    return;
  if (!file_.empty())
    ::close(::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));  // said: an empty note
  const int now = current_.load();
  say("\n[  ENDED   ] ");
  say(who_[now].data(), who_[now].size());
  say(": ");
  say(how);
  say("\n");
  say(rest_[now].data(), rest_[now].size());
}

}  // namespace tunelark::test
