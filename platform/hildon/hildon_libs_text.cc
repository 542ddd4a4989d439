/*
 * Looks up texts in their own gettext domain, bound once, before the first lookup.
 */
#include "platform/hildon/hildon_libs_text.h"

#include <glib/gi18n.h>
#include <libintl.h>

#include <mutex>

const char *hildon_libs_text(const char *id) {
  static std::once_flag bound;
  std::call_once(bound, [] {
    const char *dir = g_getenv("TUNELARK_LOCALE_DIR");
    bindtextdomain(hildon_libs_domain, dir != nullptr && *dir != '\0' ? dir : HILDON_INSTALLED_LOCALE_DIR);
    bind_textdomain_codeset(hildon_libs_domain, "UTF-8");
  });
  return g_dgettext(hildon_libs_domain, id);
}

std::string hildon_libs_format(const char *id, int value) {
  std::string text = hildon_libs_text(id);
  std::string::size_type at = text.find("%d");
  // Replaces the first "%d" only: with 7, "%d files" becomes "7 files". Text without one stays
  // unchanged.
  if (at != std::string::npos)
    text.replace(at, 2, std::to_string(value));
  return text;
}
