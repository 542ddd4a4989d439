// Reading the demo's key files (the catalogue and the member's library) with GKeyFile.
#pragma once

#include <glib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tunelark::demo {

struct KeyFileFree {
  void operator()(GKeyFile *file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// The key file at `path`. Throws std::runtime_error naming the file when it cannot be read.
inline KeyFile load_key_file(const std::string &path) {
  KeyFile file(g_key_file_new());
  GError *error = nullptr;
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, &error)) {
    const std::string message = path + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  return file;
}

// The value of `key` in `group`; empty when absent.
inline std::string text_of(GKeyFile *file, const char *group, const char *key) {
  char *value = g_key_file_get_string(file, group, key, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

// The non-empty ';'-separated values of `key`; none when absent.
inline std::vector<std::string> list_of(GKeyFile *file, const char *group, const char *key) {
  std::vector<std::string> values;
  gchar **items = g_key_file_get_string_list(file, group, key, nullptr, nullptr);
  for (gchar **item = items; item != nullptr && *item != nullptr; ++item) {
    if (**item != '\0') {
      values.emplace_back(*item);
    }
  }
  g_strfreev(items);
  return values;
}

}  // namespace tunelark::demo
