// Service texts as valid UTF-8.
#include "client/service_text.h"

#include <glib.h>

char *tunelark_text_copy_utf8(const char *text) {
  return text != nullptr ? g_utf8_make_valid(text, -1) : nullptr;
}

std::optional<std::string> tunelark_optional_utf8(const char *text) {
  if (text == nullptr)
    return std::nullopt;
  // std::string takes its own copy of the bytes, so the GLib text has to be freed here before
  // returning.
  char *valid = g_utf8_make_valid(text, -1);
  std::string copy(valid);
  g_free(valid);
  return copy;
}
