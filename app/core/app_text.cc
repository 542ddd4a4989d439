// Message lookup in the program's text domain.
#include "app/core/app_text.h"

#include <glib/gi18n.h>

const char *app_text(const char *id) {
  return g_dgettext(kTextDomain, id);
}
