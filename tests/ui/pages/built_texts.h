// The build's message catalogue (English) and skin, as the program finds them once installed.
// Both test programs of this folder define TUNELARK_LOCALE_DIR and TUNELARK_BUILD_SKIN_DIR.
#pragma once

#include <glib.h>
#include <libintl.h>

#include <clocale>

#include "app/core/app_text.h"

inline void use_built_texts_and_skin() {
  g_unsetenv("LANGUAGE");
  g_unsetenv("LC_ALL");
  g_setenv("LC_MESSAGES", "en_GB.UTF-8", TRUE);
  std::setlocale(LC_ALL, "");
  bindtextdomain(kTextDomain, TUNELARK_LOCALE_DIR);
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  g_setenv("TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR, TRUE);
}
