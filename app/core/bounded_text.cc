#include "app/core/bounded_text.h"

#include <glib.h>

std::string format_bounded(const char *format, const char *value, size_t size) {
  gchar *full = g_strdup_printf(format, value != nullptr ? value : "");
  std::string text(full);
  g_free(full);
  if (size == 0)
    return {};
  if (text.size() >= size) {
    // The longest valid prefix below the bound; a character cut in two is dropped whole.
    const gchar *end = nullptr;
    g_utf8_validate(text.data(), static_cast<gssize>(size - 1), &end);
    text.resize(static_cast<size_t>(end - text.data()));
  }
  return text;
}
