// Temporary directories for tests.

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tunelark::test {
namespace {

TEST(TempDirTest, MakesAPrivateDirectoryAndRemovesItWithItsContents) {
  // Declared outside the blocks so that the path can still be checked once `dir` has been
  // destroyed.
  std::filesystem::path made;
  {
    const TempDir parent;
    {
      const TempDir dir(parent.path());
      made = dir.path();
      EXPECT_EQ(made.parent_path(), parent.path());
      EXPECT_TRUE(std::filesystem::is_directory(made));
      // Masks out the owner's bits, which are not checked here.
      const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
      EXPECT_EQ(std::filesystem::status(made).permissions() & others, std::filesystem::perms::none);
      std::filesystem::create_directory(dir / "sub");
      std::ofstream(dir / "sub" / "file") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    // Both temporaries live until the comparison ends, so the two directories exist at once.
    EXPECT_NE(TempDir().path(), TempDir().path());
  }
}

}  // namespace
}  // namespace tunelark::test
