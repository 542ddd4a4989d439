// Cleaning a browse row's title before it becomes a queue row or a library request.
#include "app/core/item_title.h"

#include <glib.h>

#include <cstring>

#include "app/core/item_kind.h"

char *server_item_title(int kind, const char *title) {
  if (title == nullptr)
    return nullptr;
  if (stunelark_kind_is_ranked(kind)) {
    // "12 . Name": the rank goes, the blank after the point stays.
    if (const char *point = std::strchr(title, '.'))
      return g_strdup(point + 1);
  }
  if (kind == ITEM_KIND_SEARCH_TRACK) {
    // Search results carry a second line (the artist) that the queue does not show.
    if (const char *line_end = std::strchr(title, '\n'))
      return g_strndup(title, line_end - title);
  }
  return g_strdup(title);
}
