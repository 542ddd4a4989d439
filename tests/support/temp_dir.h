#pragma once
// A temporary directory that lives as long as a test needs it.

#include <filesystem>
#include <string_view>

namespace tunelark::test {

// Creates a fresh, private directory and removes it with everything in it on destruction.
class TempDir {
 public:
  // A directory in the system's temporary folder ($TMPDIR, else /tmp).
  TempDir();
  // A directory inside `parent` (for example $HOME).
  explicit TempDir(const std::filesystem::path &parent);
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const std::filesystem::path &path() const { return path_; }
  // The path of an entry inside the directory.
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace tunelark::test
