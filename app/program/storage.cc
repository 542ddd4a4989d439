// The message catalogue and the private storage, prepared before anything else runs.
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "app/core/app_text.h"
#include "app/core/private_dir.h"
#include "app/program/program.h"

namespace {

// The locale the C library ships with scripts/setup; its catalogue is the one always installed.
constexpr char kFallbackLocale[] = "en_GB.UTF-8";

constexpr int kPrivateMode = 0700;

// The categories set one by one when the environment names a locale that is not installed for
// one of them, so that the others still apply.
constexpr int kCategories[] = {LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES};

// Whether `locale_dir` holds the catalogue of `name` ("ll_CC.codeset@modifier"), looked up as
// gettext does: the whole name, then without modifier and codeset, then the language alone.
bool has_catalogue(const char *locale_dir, const std::string &name) {
  // A language is a name, never a path.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return false;
  std::string base = name.substr(0, name.find_first_of(".@"));
  for (const std::string &candidate : {name, base, base.substr(0, base.find('_'))}) {
    if (candidate.empty())
      continue;
    gchar *file = g_build_filename(locale_dir, candidate.c_str(), "LC_MESSAGES", "tunelark.mo", nullptr);
    bool found = g_access(file, R_OK) == 0;
    g_free(file);
    if (found)
      return true;
  }
  return false;
}

// Whether gettext will find a catalogue for the messages' locale: LANGUAGE's list when it is set
// (gettext ignores it in the "C" locale), else the locale's own name.
bool messages_have_catalogue(const char *locale_dir) {
  const char *locale = setlocale(LC_MESSAGES, nullptr);
  if (locale == nullptr || strcmp(locale, "C") == 0 || strcmp(locale, "POSIX") == 0)
    return false;
  const char *languages = g_getenv("LANGUAGE");
  if (languages == nullptr || *languages == '\0')
    return has_catalogue(locale_dir, locale);
  gchar **names = g_strsplit(languages, ":", -1);
  bool found = false;
  for (gchar **name = names; *name != nullptr && !found; ++name)
    found = has_catalogue(locale_dir, *name);
  g_strfreev(names);
  return found;
}

}  // namespace

void program_prepare_catalogue(const char *locale_dir) {
  if (setlocale(LC_ALL, "") == nullptr) {
    g_warning("The locale the environment names is not installed; using what can be had");
    for (int category : kCategories)
      setlocale(category, "");
  }
  if (!messages_have_catalogue(locale_dir)) {
    g_unsetenv("LANGUAGE");
    if (setlocale(LC_MESSAGES, kFallbackLocale) == nullptr)
      g_warning("Locale %s is not installed: texts show as their ids", kFallbackLocale);
  }
  // GTK would set the locale from the environment again and lose the fallback.
  gtk_disable_setlocale();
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
  // Private to the user, as the account key's folder is.
  if (g_mkdir(path, kPrivateMode) != 0) {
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
  if (g_mkdir(temp, kPrivateMode) != 0)
    g_critical("Could not create private storage dir %s", temp);
  g_free(temp);
  return TRUE;
}
