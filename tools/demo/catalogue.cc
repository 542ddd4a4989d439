#include "tools/demo/catalogue.h"

#include <glib.h>

#include <memory>
#include <stdexcept>

namespace tunelark::demo {

namespace {

struct KeyFileFree {
  void operator()(GKeyFile *file) const { g_key_file_free(file); }
};

// The value of `key` in `group`; empty when absent.
std::string text_of(GKeyFile *file, const char *group, const char *key) {
  char *value = g_key_file_get_string(file, group, key, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

constexpr std::string_view kGenrePrefix = "genre ";

}  // namespace

Catalogue Catalogue::load(const std::filesystem::path &path) {
  std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
  GError *error = nullptr;
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &error)) {
    const std::string message = path.string() + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  const auto fail = [&](const std::string &what) { throw std::runtime_error(path.string() + ": " + what); };
  Catalogue catalogue;
  gchar **groups = g_key_file_get_groups(file.get(), nullptr);
  for (gchar **group = groups; *group != nullptr; ++group) {
    const std::string_view name(*group);
    if (name.substr(0, kGenrePrefix.size()) != kGenrePrefix) {
      continue;
    }
    Genre genre{std::string(name.substr(kGenrePrefix.size())), text_of(file.get(), *group, "name"),
                text_of(file.get(), *group, "parent")};
    catalogue.order_.push_back(genre.id);
    catalogue.genres_[genre.id] = std::move(genre);
  }
  g_strfreev(groups);
  for (const auto &[id, genre] : catalogue.genres_) {
    if (genre.name.empty()) {
      fail("genre " + id + " has no name");
    }
    if (genre.parent.empty()) {
      if (!catalogue.root_.empty()) {
        fail("more than one root genre");
      }
      catalogue.root_ = id;
    } else if (catalogue.genres_.count(genre.parent) == 0) {
      fail("genre " + id + " has an unknown parent");
    }
  }
  if (catalogue.root_.empty()) {
    fail("no root genre");
  }
  return catalogue;
}

const Genre *Catalogue::genre(const std::string &id) const {
  const auto found = genres_.find(id);
  return found != genres_.end() ? &found->second : nullptr;
}

std::vector<const Genre *> Catalogue::children(const std::string &id) const {
  std::vector<const Genre *> rows;
  for (const std::string &child : order_) {
    const Genre &genre = genres_.at(child);
    if (genre.parent == id) {
      rows.push_back(&genre);
    }
  }
  return rows;
}

}  // namespace tunelark::demo
