/*
 * Keeps the member's lists, ratings and plays in memory and writes them all to one key file after
 * each accepted change. The constructor fills them from that file, or from the catalogue's start
 * when there is none. A changing method first checks the id against the catalogue, then changes
 * the fields and calls save under one hold of the mutex, so the file follows the order of the
 * changes. The reading methods return copies, which callers can use without the lock.
 */
#include "tools/demo/library.h"

#include "tools/demo/key_file.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace tunelark::demo {

namespace {

constexpr const char *kGroup = "library";
constexpr const char *kRatings = "ratings";
constexpr std::size_t kHistoryLength = 50;

// The list of each kind, by the key it has in the file.
struct Part {
  const char *key;
  LibraryKind kind;
  // Points to the member of LibraryItems that holds this kind, so loading, changing and saving can
  // share one table.
  std::vector<std::string> LibraryItems::*ids;
};
constexpr Part kParts[] = {
    {"tracks", LibraryKind::Track, &LibraryItems::tracks},
    {"albums", LibraryKind::Album, &LibraryItems::albums},
    {"stations", LibraryKind::Station, &LibraryItems::stations},
    {"playlists", LibraryKind::Playlist, &LibraryItems::playlists},
};

bool holds(const Catalogue &catalogue, LibraryKind kind, const std::string &id) {
  switch (kind) {
    case LibraryKind::Track:
      return catalogue.track(id) != nullptr;
    case LibraryKind::Album:
      return catalogue.album(id) != nullptr;
    case LibraryKind::Station:
      return catalogue.station(id) != nullptr;
    case LibraryKind::Playlist:
      return catalogue.playlist(id) != nullptr;
  }
  return false;
}

// texts borrows the characters of values, which must stay unchanged until GLib has copied them
// into the key file.
void set_list(GKeyFile *file, const char *group, const char *key, const std::vector<std::string> &values) {
  std::vector<const char *> texts;
  for (const std::string &value : values) {
    texts.push_back(value.c_str());
  }
  g_key_file_set_string_list(file, group, key, texts.data(), texts.size());
}

}  // namespace

// The catalogue is kept by reference and must outlive the library. No lock is taken, as no other
// thread can know the object yet.
Library::Library(std::filesystem::path file, const Catalogue &catalogue)
    : file_(std::move(file)), catalogue_(catalogue) {
  if (!std::filesystem::exists(file_)) {
    // The starting lists are not written here; the file first appears with the first accepted
    // change or play.
    const LibraryStart &start = catalogue.library_start();
    items_ = {start.tracks, start.albums, start.stations, start.playlists};
    return;
  }
  const KeyFile keys = load_key_file(file_.string());
  for (const Part &part : kParts) {
    for (const std::string &id : list_of(keys.get(), kGroup, part.key)) {
      // An id dropped here stays in the file until the next save rewrites it.
      if (holds(catalogue, part.kind, id)) {
        (items_.*part.ids).push_back(id);
      }
    }
  }
  for (const std::string &id : list_of(keys.get(), kGroup, "history")) {
    if (catalogue.track(id) != nullptr && history_.size() < kHistoryLength) {
      history_.push_back(id);
    }
  }
  gchar **rated = g_key_file_get_keys(keys.get(), kRatings, nullptr, nullptr);
  for (gchar **id = rated; id != nullptr && *id != nullptr; ++id) {
    // A value that is not a number reads as 0, which the range check below drops.
    const int value = g_key_file_get_integer(keys.get(), kRatings, *id, nullptr);
    if (catalogue.track(*id) != nullptr && value >= 1 && value <= 5) {
      ratings_[*id] = value;
    }
  }
  g_strfreev(rated);
}

LibraryItems Library::items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

bool Library::change(LibraryKind kind, const std::string &id, bool add) {
  // Needs no lock, as it reads only the catalogue.
  if (!holds(catalogue_, kind, id)) {
    return false;
  }
  std::lock_guard lock(mutex_);
  for (const Part &part : kParts) {
    if (part.kind != kind) {
      continue;
    }
    std::vector<std::string> &ids = items_.*part.ids;
    const auto found = std::find(ids.begin(), ids.end(), id);
    // Adding an item already held, or removing one that is not, leaves the list as it is but still
    // counts as success.
    if (add && found == ids.end()) {
      ids.push_back(id);
    } else if (!add && found != ids.end()) {
      ids.erase(found);
    }
  }
  save();
  return true;
}

int Library::rating(const std::string &id) const {
  std::lock_guard lock(mutex_);
  const auto found = ratings_.find(id);
  return found != ratings_.end() ? found->second : 0;
}

bool Library::set_rating(const std::string &id, int rating) {
  if (catalogue_.track(id) == nullptr || rating < 0 || rating > 5) {
    return false;
  }
  std::lock_guard lock(mutex_);
  if (rating == 0) {
    // Rating 0 is kept as the absence of an entry, which rating() reads back as 0.
    ratings_.erase(id);
  } else {
    ratings_[id] = rating;
  }
  save();
  return true;
}

std::vector<std::string> Library::history() const {
  std::lock_guard lock(mutex_);
  return history_;
}

void Library::played(const std::string &track) {
  if (catalogue_.track(track) == nullptr) {
    return;
  }
  std::lock_guard lock(mutex_);
  // Repeated plays of a track each get an entry. With 50 held, the new one makes 51 and the
  // oldest, at the back, goes.
  history_.insert(history_.begin(), track);
  if (history_.size() > kHistoryLength) {
    history_.pop_back();
  }
  save();
}

// Builds the whole file anew from the fields, so removed items and cleared ratings vanish from it.
// It must not lock mutex_ itself: the callers hold it, and a std::mutex cannot be locked twice by
// one thread.
void Library::save() const {
  KeyFile keys(g_key_file_new());
  for (const Part &part : kParts) {
    set_list(keys.get(), kGroup, part.key, items_.*part.ids);
  }
  set_list(keys.get(), kGroup, "history", history_);
  for (const auto &[id, value] : ratings_) {
    g_key_file_set_integer(keys.get(), kRatings, id.c_str(), value);
  }
  gsize length = 0;
  gchar *text = g_key_file_to_data(keys.get(), &length, nullptr);
  // A whole new file replaces the old one, so that a crash never leaves half a library.
  GError *error = nullptr;
  if (!g_file_set_contents(file_.c_str(), text, static_cast<gssize>(length), &error)) {
    std::fprintf(stderr, "tunelark-demo: library not saved: %s\n", error->message);
    g_error_free(error);
  }
  g_free(text);
}

}  // namespace tunelark::demo
