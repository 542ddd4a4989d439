// Line counting and markup stripping.
#include "app/core/text.h"

#include <glib.h>

#include <string>

int text_count_lines(const char *text) {
  int lines = 0;
  // A null pointer ends the loop before any read. A last line without a newline is not counted, so
  // two lines can give 1.
  for (const char *at = text; at != nullptr && *at != '\0'; ++at) {
    if (*at == '\n')
      ++lines;
  }
  return lines;
}

char *text_strip_markup(const char *text) {
  if (text == nullptr)
    return nullptr;
  std::string plain;
  // A '<' that is never closed drops the rest: "a < b" becomes "a ".
  bool in_tag = false;
  for (const char *at = text; *at != '\0'; ++at) {
    if (*at == '<')
      in_tag = true;
    else if (*at == '>')
      in_tag = false;
    else if (!in_tag)
      plain += *at;
  }
  return g_strdup(plain.c_str());
}
