// The message catalogue and the private storage, prepared before anything else runs.
#include <glib/gstdio.h>
#include <libintl.h>

#include <cerrno>
#include <cstring>

#include "app/core/app_text.h"
#include "app/core/private_dir.h"
#include "app/program/program.h"

namespace {

constexpr char kFallbackLanguage[] = "en_GB";

}  // namespace

void program_prepare_catalogue(const char *locale_dir) {
  const char *language = g_getenv("LC_MESSAGES");
  bool found = false;
  // A language is a name, never a path: anything with a separator is treated as missing.
  if (language != nullptr && *language != '\0' && strchr(language, '/') == nullptr) {
    gchar *file = g_build_filename(locale_dir, language, "LC_MESSAGES", "tunelark.mo", nullptr);
    found = g_access(file, R_OK) == 0;
    g_free(file);
  }
  if (!found)
    g_setenv("LC_MESSAGES", kFallbackLanguage, TRUE);
  bindtextdomain(kTextDomain, locale_dir);
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  textdomain(kTextDomain);
}

gboolean program_prepare_private_dir() {
  char *path = nullptr;
  if (!private_dir_path(&path)) {
    g_critical("Out of memory");
    return FALSE;
  }
  dir_remove_recursive(path);
  if (g_mkdir(path, 0775) != 0) {
    int error = errno;
    if (error == ENOSPC)
      g_critical("Not enough space to create private storage dir %s", path);
    else if (error == EPERM)
      g_critical("Not permitted to create private storage dir %s", path);
    else
      g_critical("Could not create private storage dir %s", path);
  }
  g_free(path);
  char *temp = nullptr;
  if (!private_temp_dir_path(&temp)) {
    g_critical("Out of memory");
    return TRUE;
  }
  if (g_mkdir(temp, 0775) != 0)
    g_critical("Could not create private storage dir %s", temp);
  g_free(temp);
  return TRUE;
}
