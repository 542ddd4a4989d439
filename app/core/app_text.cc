// Message lookup in the program's text domain.
#include "app/core/app_text.h"

#include <glib/gi18n.h>

const char *app_text(const char *id) {
  // gettext answers "" with the catalogue's header, which is no text of ours.
  if (id == nullptr || *id == '\0')
    return "";
  return g_dgettext(kTextDomain, id);
}
