// The demo member's library, ratings and plays: changed by the library and metering calls and
// kept in the state directory's "library" file between runs.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/demo/catalogue.h"

namespace tunelark::demo {

// The items of the library, by kind, in the order they were added.
struct LibraryItems {
  std::vector<std::string> tracks, albums, stations, playlists;
};

enum class LibraryKind { Track, Album, Station, Playlist };

// Every member function may be called from any thread; mutex_ guards the fields.
class Library {
 public:
  // Reads `file`, or starts from the catalogue's [member] group when there is none yet. Ids the
  // catalogue no longer holds are dropped. Throws std::runtime_error for a file that cannot be read.
  Library(std::filesystem::path file, const Catalogue &catalogue);

  LibraryItems items() const;
  // Adds or removes one item; false when the catalogue does not hold it. The file is written
  // at once; a failed write is reported on stderr and the change kept in memory.
  bool change(LibraryKind kind, const std::string &id, bool add);

  // A track's rating (0: none); set_rating keeps 1 to 5, 0 clears, anything else is refused.
  int rating(const std::string &id) const;
  bool set_rating(const std::string &id, int rating);

  // The most recent plays first.
  std::vector<std::string> history() const;
  void played(const std::string &track);

 private:
  void save() const;  // with mutex_ held

  const std::filesystem::path file_;
  const Catalogue &catalogue_;
  mutable std::mutex mutex_;
  LibraryItems items_;                  // guarded by mutex_
  std::map<std::string, int> ratings_;  // guarded by mutex_
  std::vector<std::string> history_;    // guarded by mutex_
};

}  // namespace tunelark::demo
