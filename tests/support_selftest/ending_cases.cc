// Cases that end their process, crash or leak, for suite_end_test.cc, which runs them as the
// project runs its suites (a CTest test per suite, scripts/ctest-retry) and reads the verdicts.
// TUNELARK_ENDING_STATE names a folder that keeps what each case did in the runs before.
// A case named FailsAfter fails whenever it runs: it must never run after the case before it.
#include <glib-object.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Whether this is the first run of `name` (a file in TUNELARK_ENDING_STATE marks the first).
bool first_run(const std::string &name) {
  const char *state = std::getenv("TUNELARK_ENDING_STATE");
  if (state == nullptr)
    return true;
  const std::filesystem::path mark = std::filesystem::path(state) / name;
  if (std::filesystem::exists(mark))
    return false;
  std::ofstream(mark) << "ran\n";
  return true;
}

// A block given up through a library built without frame pointers (GLib), as a third-party
// cache's are: the fast unwinder's stack of it stops in the library and misses this function,
// which the suppressions of suite_end_test.cc name; the slow unwinder's reaches it.
__attribute__((noinline)) void leak_through_a_library() {
  void *volatile block = g_malloc(40);
  block = nullptr;
}

// A block of ours given up: no unwinder's stack matches a suppression.
__attribute__((noinline)) void leak_of_our_own() {
  void *volatile block = std::malloc(48);
  block = nullptr;
}

// A block that a library made for us (as g_strdup does) given up: its fast stack looks as
// leak_through_a_library's does, and no suppression names its slow one.
__attribute__((noinline)) void leak_of_ours_through_a_library() {
  void *volatile block = g_malloc(56);
  block = nullptr;
}

// A text of ours that GLib formats through the C library (g_strdup_printf, vasprintf), given up:
// the fast unwinder's stack of it ends in the C library, with no frame of ours.
__attribute__((noinline)) void leak_a_formatted_text() {
  char *volatile text = g_strdup_printf("track %d of %s", 7, "the queue");
  text = nullptr;
}

// A GObject of ours dropped. GLib takes an instance from its slice allocator, where LeakSanitizer
// never sees it, unless G_SLICE=always-malloc (scripts/test).
__attribute__((noinline)) void drop_an_object() {
  void *volatile object = g_object_new(G_TYPE_OBJECT, nullptr);
  object = nullptr;
}

TEST(ExitsWithZero, CallsExit) {
  std::exit(0);
}
TEST(ExitsWithZero, FailsAfter) {
  FAIL();
}

TEST(Crashes, WritesToAnUnmappedAddress) {
  *reinterpret_cast<volatile int *>(static_cast<uintptr_t>(16)) = 1;
}
TEST(Crashes, FailsAfter) {
  FAIL();
}

// A failed assertion returns while a thread is still running: std::terminate.
TEST(Aborts, AnAssertionLeavesAThreadRunning) {
  std::thread running([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  ASSERT_TRUE(false);
  running.join();
}
TEST(Aborts, FailsAfter) {
  FAIL();
}

// An end that runs no exit handler: only GoogleTest's premature-exit file shows it.
TEST(EndsUnseen, CallsUnderscoreExit) {
  ::_exit(0);
}
TEST(EndsUnseen, FailsAfter) {
  FAIL();
}

TEST(LibraryLeak, Passes) {}
TEST(LibraryLeak, Leaks) {
  leak_through_a_library();
}
TEST(LibraryLeak, PassesToo) {}

// The failure comes only once: a second run would pass it.
TEST(LibraryLeakBesideAFailure, Leaks) {
  leak_through_a_library();
}
TEST(LibraryLeakBesideAFailure, FailsTheFirstTime) {
  EXPECT_FALSE(first_run("LibraryLeakBesideAFailure.FailsTheFirstTime"));
}

TEST(OwnLeak, Passes) {}
TEST(OwnLeak, Leaks) {
  leak_of_our_own();
}

// Leaks of ours that come in one run of two, as one that hangs on timing does: the first run
// leaks, the next does not (first_run's mark).
TEST(OwnLeakOnce, Passes) {}
TEST(OwnLeakOnce, LeaksTheFirstTime) {
  if (first_run("OwnLeakOnce.LeaksTheFirstTime"))
    leak_of_our_own();
}

TEST(OwnLeakThroughALibrary, Leaks) {
  leak_of_ours_through_a_library();
}

TEST(OwnLeakThroughALibraryOnce, LeaksTheFirstTime) {
  if (first_run("OwnLeakThroughALibraryOnce.LeaksTheFirstTime"))
    leak_of_ours_through_a_library();
}

// Leaks of ours made inside GLib that come in one run of two: no run again may clear them.
TEST(OwnFormattedTextOnce, LeaksTheFirstTime) {
  if (first_run("OwnFormattedTextOnce.LeaksTheFirstTime"))
    leak_a_formatted_text();
}

TEST(OwnObjectOnce, DropsTheFirstTime) {
  if (first_run("OwnObjectOnce.DropsTheFirstTime"))
    drop_an_object();
}

}  // namespace
