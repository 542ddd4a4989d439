// The demo's catalogue, read at start from a key file (see docs/demo.md for its groups).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tunelark::demo {

struct Genre {
  std::string id;
  std::string name;
  std::string parent;  // empty for the root genre
};

// Read-only once loaded, so any thread may read it.
class Catalogue {
 public:
  // Throws std::runtime_error naming the file and the fault when it cannot be read, a genre
  // lacks its name, a parent is unknown, or there is not exactly one root genre.
  static Catalogue load(const std::filesystem::path &file);

  const Genre &root() const { return genres_.at(root_); }
  // Null for an unknown id.
  const Genre *genre(const std::string &id) const;
  // The genres whose parent is `id`, in the file's order.
  std::vector<const Genre *> children(const std::string &id) const;

 private:
  std::map<std::string, Genre> genres_;
  std::vector<std::string> order_;  // genre ids as the file lists them
  std::string root_;
};

}  // namespace tunelark::demo
