// A program that a test starts ends with the test: a test ended at its bound (case_timeout.cc)
// or by a crash runs no destructor, and a daemon of its world left behind would outlive it and,
// holding the test's output open, keep ctest waiting for the end of that output.
#pragma once

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tunelark::test {

// The user data of end_with_test: the starting process. Call it in the thread that starts the
// program: the signal comes when that thread ends, and the test's threads that start programs
// are its main thread.
inline gpointer test_process() {
  return GINT_TO_POINTER(::getpid());
}

// In the child between fork and exec (g_spawn's child setup, or after a fork): SIGTERM comes to
// it when the thread that started it ends, and it ends at once when that has already happened.
// Async-signal-safe.
inline void end_with_test(gpointer starter) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != GPOINTER_TO_INT(starter))
    ::_exit(1);
}

}  // namespace tunelark::test
