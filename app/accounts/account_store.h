// The stored accounts in GConf (library tunelark_app_accounts).
#pragma once

#include <glib.h>

typedef struct _GConfClient GConfClient;

// The key of the active account ("accounts_active"), new string; NULL when none. Main thread.
gchar *account_store_get_active(GConfClient *client);
