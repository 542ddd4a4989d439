// A suite shares its process among its cases: a case that ends the process fails its suite and is
// named, with the cases it kept from running; a leak of ours fails it whatever a second run shows,
// and a leak gives no other failure a second chance. Run on ending_cases.cc's own CTest tree
// through scripts/ctest-retry, as scripts/test runs the project's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ctest_retry_run.h"
#include "tests/support/temp_dir.h"

namespace {

using tunelark::test::ctest_retry_run;
using tunelark::test::CtestRetryRun;

constexpr char kProgram[] = "test_support_ending";

// Runs scripts/ctest-retry on ending_cases.cc's tree for the tests that `tests` matches (a ctest
// regular expression), with the project's leak suppressions and one for leak_through_a_library.
CtestRetryRun ctest_retry(const std::string &tests) {
  tunelark::test::TempDir state;
  const std::filesystem::path suppressions = state.path() / "lsan.supp";
  {
    std::ifstream project(TUNELARK_LSAN_SUPPRESSIONS);
    std::ofstream out(suppressions);
    out << project.rdbuf() << "\nleak:leak_through_a_library\n";
  }
  return ctest_retry_run(TUNELARK_ENDING_TREE, tests,
                         {"TUNELARK_ENDING_STATE=" + state.path().string(),
                          "LSAN_OPTIONS=suppressions=" + suppressions.string() + ":print_suppressions=0"});
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// The part of `text` from `from` to the next `to` (or its end); empty without `from`.
std::string between(const std::string &text, const std::string &from, const std::string &to) {
  const size_t start = text.find(from);
  if (start == std::string::npos)
    return {};
  return text.substr(start, text.find(to, start + from.size()) - start);
}

// Each case that ends its process (exit(0), a crash, std::terminate of a failed assertion beside
// a running thread, an _exit that no handler sees) fails its suite; the summary names it with
// how it ended, and the case after it, which fails whenever it runs, did not run.
TEST(SuiteEnd, ACaseThatEndsItsProcessFailsItsSuiteAndIsNamed) {
  const CtestRetryRun run = ctest_retry(R"(\.(ExitsWithZero|Crashes|Aborts|EndsUnseen)$)");
  EXPECT_NE(run.status, 0) << run.output;
  struct Case {
    const char *suite, *ended;
  };
  const Case cases[] = {
      {"ExitsWithZero", "ExitsWithZero.CallsExit ended the program: exit(0)"},
      {"Crashes", "Crashes.WritesToAnUnmappedAddress ended the program: signal SIGSEGV"},
      {"Aborts", "Aborts.AnAssertionLeavesAThreadRunning ended the program: signal SIGABRT"},
      {"EndsUnseen", "EndsUnseen.CallsUnderscoreExit ended the program: status 0"},
  };
  const std::string summary = between(run.output, "Tests whose process ended early", "\n\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.suite);
    const std::string test = std::string(kProgram) + "." + c.suite;
    EXPECT_TRUE(has(between(run.output, "The following tests FAILED:", "\n\n"), " - " + test + " (")) << run.output;
    EXPECT_TRUE(has(summary, "  " + test + ": " + c.ended + "\n    not run: " + c.suite + ".FailsAfter\n"))
        << run.output;
    EXPECT_FALSE(has(run.output, std::string("[ RUN      ] ") + c.suite + ".FailsAfter")) << run.output;
  }
#if defined(__SANITIZE_ADDRESS__)
  // The crash still gets the sanitizer's report.
  EXPECT_TRUE(has(run.output, "ERROR: AddressSanitizer: SEGV on unknown address")) << run.output;
#endif
}

// A leak that our code made fails its suite at once, whatever a run again would show: a leak that
// comes in one run of two is reported "Failed", and nothing runs again.
TEST(SuiteEnd, ALeakOurCodeMadeFailsWithoutARunAgain) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs LeakSanitizer";
#endif
  const CtestRetryRun run = ctest_retry(R"(\.(OwnLeak|OwnLeakOnce)$)");
  EXPECT_NE(run.status, 0) << run.output;
  for (const char *suite : {"OwnLeak", "OwnLeakOnce"}) {
    SCOPED_TRACE(suite);
    const std::string test = std::string(kProgram) + "." + suite;
    EXPECT_TRUE(has(between(run.output, "The following tests FAILED:", "\n\n"), " - " + test + " (")) << run.output;
    EXPECT_TRUE(has(between(run.output, test + " leaked blocks that our code made", "\n\n"), "in leak_of_our_own "))
        << run.output;
  }
  EXPECT_FALSE(has(run.output, "again with the slow")) << run.output;
}

// A suite whose leaks a library made runs again, only its cases that leaked, with the slow
// unwinder: a block of a library's cache that only the slow stack matches to its suppression
// passes; a block a library made for us fails, whether no suppression names it or it did not
// come again, also when the first run's stack of it has no frame of ours (a text formatted
// through the C library, a GObject). A suite that also failed an assertion is not run again: its
// flaky failure stands though a second run would pass it.
TEST(SuiteEnd, LeaksMadeInLibrariesRunAgainAndOnlyForTheLeak) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs LeakSanitizer";
#endif
  const CtestRetryRun leaks = ctest_retry(
      R"(\.(LibraryLeak|OwnLeakThroughALibrary|OwnLeakThroughALibraryOnce|OwnFormattedTextOnce|OwnObjectOnce)$)");
  EXPECT_NE(leaks.status, 0) << leaks.output;
  struct Case {
    const char *suite, *ran_again, *verdict;
  };
  const Case cases[] = {
      {"LibraryLeak", "LibraryLeak.Leaks",
       "Every block that leaked again is a suppression's: test_support_ending.LibraryLeak passed."},
      {"OwnLeakThroughALibrary", "all its cases", "Named by no suppression: Direct leak of 56 byte(s)"},
      {"OwnLeakThroughALibraryOnce", "all its cases", "Not come again: 1 of 1 block(s)"},
      {"OwnFormattedTextOnce", "all its cases", "Not come again: 1 of 1 block(s)"},
      {"OwnObjectOnce", "all its cases", "Not come again: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.suite);
    const std::string test = std::string(kProgram) + "." + c.suite;
    const std::string again = between(leaks.output, test + " reported leaks made inside libraries", "\n\n");
    EXPECT_TRUE(has(again, std::string("running ") + c.ran_again + " again")) << leaks.output;
    EXPECT_TRUE(has(again, c.verdict)) << leaks.output;
  }

  const CtestRetryRun beside = ctest_retry(R"(\.LibraryLeakBesideAFailure$)");
  EXPECT_NE(beside.status, 0) << beside.output;
  EXPECT_FALSE(has(beside.output, "again with the slow")) << beside.output;
}

}  // namespace
