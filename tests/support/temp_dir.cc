/*
 * Makes a uniquely named directory with mkdtemp and deletes its whole tree in the destructor.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tunelark::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path &parent) {
  std::string pattern = (parent / "tunelark-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern names the real directory only after
  // success.
  if (!mkdtemp(pattern.data()))
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tunelark::test
