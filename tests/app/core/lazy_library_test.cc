// Opening a library on first use: a symbol is found and callable; a missing library or symbol
// gives nullptr and a warning, never a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/lazy_library.h"
#include "tests/support/warning_counter.h"

namespace {

using tunelark::app::LazyLibrary;

constexpr const char *kMissingLibrary = "libtunelark-no-such-library.so.0";

TEST(LazyLibrary, BindsOrFailsCleanly) {
  struct Case {
    const char *soname;
    const char *name;
    bool found;
    int warnings;
  };
  for (const Case &c : {Case{"libc.so.6", "strlen", true, 0},
                        {"libc.so.6", "tunelark_no_such_function", false, 1},
                        {kMissingLibrary, "strlen", false, 1}}) {
    LazyLibrary library(c.soname);
    WarningCounter warnings;
    decltype(&std::strlen) length = nullptr;
    EXPECT_EQ(library.bind(length, c.name), c.found) << c.soname << " " << c.name;
    EXPECT_EQ(length != nullptr, c.found) << c.soname << " " << c.name;
    if (length != nullptr) {
      EXPECT_EQ(length("abc"), 3u);
    }
    EXPECT_EQ(warnings.count(), c.warnings) << c.soname << " " << c.name;
  }

  // A missing library is looked for, and reported, once for all its symbols.
  LazyLibrary missing(kMissingLibrary);
  WarningCounter warnings;
  decltype(&std::strcmp) compare = nullptr;
  EXPECT_FALSE(missing.bind(compare, "strcmp"));
  EXPECT_FALSE(missing.bind(compare, "strcmp"));
  EXPECT_EQ(compare, nullptr);
  EXPECT_EQ(warnings.count(), 1);
}

}  // namespace
