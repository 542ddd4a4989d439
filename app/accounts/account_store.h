// The stored accounts in GConf (library tunelark_app_accounts): up to five, each an entry under
// "/apps/extras/tunelark/accounts" named by its account key, whose value is the user name and
// below which lie the password (encrypted), the e-mail address and the saved play queue; one
// of them is the active account. Main thread only (GConf).
#pragma once

#include <glib.h>

typedef struct _GConfClient GConfClient;

// One stored account; every string owned, e-mail may be NULL.
struct StoredAccount {
  char *username;
  char *password;  // in clear, as the sign-in and the screens use it
  char *key;       // the account key: the last component of its entry
  char *email;
};

// The entries of the accounts directory that hold a user name (GConfEntry pointers, in GConf's
// order); the caller frees each with gconf_entry_free and the list. NULL when there are none or
// on a read error.
GSList *account_store_list(GConfClient *client);

// The account whose entry is `entry_key` (the full GConf path), or NULL when it has no user
// name or no password that can be read. Free with account_record_free.
StoredAccount *account_store_load(GConfClient *client, const char *entry_key);

// TRUE when a stored entry holds this user name.
gboolean account_store_find_by_username(GConfClient *client, const char *username);

// Writes user name, password (encrypted) and e-mail (unset when NULL) under the account's key.
// FALSE when user name, key or password is missing, the key is no valid key component, or the
// password cannot be protected.
gboolean account_store_save(GConfClient *client, const StoredAccount *account);

// Removes the account's entry with everything below it, the saved play queue included.
void account_store_delete(GConfClient *client, const char *key);

// The key of the active account ("accounts_active"), new string; NULL when none.
gchar *account_store_get_active(GConfClient *client);
void account_store_set_active(GConfClient *client, const char *key);

// A new account key for `username`: the user name made safe as a key component
// (gconf_escape_key), a hyphen and the current time in seconds. NULL for NULL.
gchar *account_make_key(const char *username);

void account_record_free(StoredAccount *account);
