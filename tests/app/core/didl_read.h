// Reading one field of a description in tests.
#pragma once

#include <glib.h>

#include <string>

// What a DIDL-Lite accessor gives: "FALSE", "NULL" (TRUE without text) or the text.
inline std::string didl_read(gboolean (*accessor)(const char *, char **), const char *didl) {
  char *text = nullptr;
  if (!accessor(didl, &text))
    return "FALSE";
  std::string result = text != nullptr ? text : "NULL";
  g_free(text);
  return result;
}
