// The account store in GConf. Passwords are written sealed (password_box.h); a value stored in
// clear by an older version is read as it is and sealed at its next save.
#include "app/accounts/account_store.h"

#include <gconf/gconf-client.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "app/accounts/password_box.h"
#include "app/core/account_dir.h"

namespace {

// Lies beside the accounts directory, not below it, so account_store_list does not return it and
// deleting an account leaves it unchanged.
constexpr const char *kActiveKey = "/apps/extras/tunelark/accounts_active";

// Passes no error pointer, so an unset key, a value of another type and a failed read all come
// back as nullopt.
std::optional<std::string> read_string(GConfClient *client, const std::string &key) {
  gchar *value = gconf_client_get_string(client, key.c_str(), nullptr);
  if (value == nullptr)
    return std::nullopt;
  std::string text = value;
  g_free(value);
  return text;
}

// The last component of an entry's path.
std::string last_component(const char *entry_key) {
  // "/apps/extras/tunelark/accounts/ann-1700000000" gives "ann-1700000000"; a text without a slash
  // is returned whole.
  const char *slash = std::strrchr(entry_key, '/');
  return slash != nullptr ? slash + 1 : entry_key;
}

}  // namespace

GSList *account_store_list(GConfClient *client) {
  if (client == nullptr)
    return nullptr;
  GError *error = nullptr;
  // Gives direct entries only: the password and e-mail lie one level deeper, in the directory
  // named like the entry, and do not show up here.
  GSList *entries = gconf_client_all_entries(client, kAccountsDir, &error);
  if (error != nullptr) {
    g_error_free(error);
    return nullptr;
  }
  // An account just deleted can still be listed without a value for a moment (the daemon drops
  // its empty entry later): only entries holding a user name are accounts.
  GSList *accounts = nullptr;
  // Each entry is either handed on to the result or freed here, so none is owned twice.
  for (GSList *item = entries; item != nullptr; item = item->next) {
    auto *entry = static_cast<GConfEntry *>(item->data);
    const GConfValue *value = gconf_entry_get_value(entry);
    if (value != nullptr && value->type == GCONF_VALUE_STRING)
      accounts = g_slist_prepend(accounts, entry);
    else
      gconf_entry_free(entry);
  }
  // Frees the links only; the entries kept now belong to the other list.
  g_slist_free(entries);
  // Prepending avoids walking the list for each entry but turns A, B, C into C, B, A; this
  // restores GConf's order.
  return g_slist_reverse(accounts);
}

StoredAccount *account_store_load(GConfClient *client, const char *entry_key) {
  if (client == nullptr || entry_key == nullptr)
    return nullptr;
  std::string entry = entry_key;
  // The password was sealed with this bare key as associated data, so the full path would not open
  // it.
  std::string key = last_component(entry_key);
  std::optional<std::string> username = read_string(client, entry);
  std::optional<std::string> stored = read_string(client, entry + "/password");
  if (!username || !stored)
    return nullptr;
  std::optional<std::string> password = tunelark::app::password_open(*stored, key);
  if (!password) {
    g_message("A stored password cannot be opened; its account is skipped");
    return nullptr;
  }
  std::optional<std::string> email = read_string(client, entry + "/email");
  // The strings and the record come from GLib's allocator because account_record_free releases
  // them with g_free.
  auto *account = g_new0(StoredAccount, 1);
  account->username = g_strdup(username->c_str());
  account->password = g_strdup(password->c_str());
  account->key = g_strdup(key.c_str());
  account->email = email ? g_strdup(email->c_str()) : nullptr;
  return account;
}

gboolean account_store_find_by_username(GConfClient *client, const char *username) {
  if (username == nullptr)
    return FALSE;
  GSList *entries = account_store_list(client);
  gboolean found = FALSE;
  // The loop goes on after a match, since it also frees the remaining entries.
  for (GSList *item = entries; item != nullptr; item = item->next) {
    auto *entry = static_cast<GConfEntry *>(item->data);
    GConfValue *value = gconf_entry_get_value(entry);
    if (!found && value != nullptr && value->type == GCONF_VALUE_STRING &&
        g_strcmp0(gconf_value_get_string(value), username) == 0)
      found = TRUE;
    gconf_entry_free(entry);
  }
  g_slist_free(entries);
  return found;
}

gboolean account_store_save(GConfClient *client, const StoredAccount *account) {
  if (client == nullptr || account == nullptr || account->username == nullptr || account->key == nullptr ||
      account->password == nullptr)
    return FALSE;
  // An empty result means the key is not a single valid component; nothing is written then.
  std::string entry = account_directory(account->key);
  if (entry.empty())
    return FALSE;
  // Sealing comes before the first write, so a missing key file leaves the stored account as it
  // was.
  std::optional<std::string> sealed = tunelark::app::password_seal(account->password, account->key);
  if (!sealed)
    return FALSE;
  // A write GConf refuses makes the save fail: the caller must not offer the account.
  GError *error = nullptr;
  // The writes form a chain: each runs only while error is still NULL, as GLib requires of an
  // error passed in, and the first failure skips the rest.
  gconf_client_set_string(client, entry.c_str(), account->username, &error);
  if (error == nullptr)
    gconf_client_set_string(client, (entry + "/password").c_str(), sealed->c_str(), &error);
  // Without an e-mail the entry is unset, or an address from an earlier save would stay with the
  // account.
  if (error == nullptr && account->email != nullptr)
    gconf_client_set_string(client, (entry + "/email").c_str(), account->email, &error);
  else if (error == nullptr)
    gconf_client_unset(client, (entry + "/email").c_str(), &error);
  if (error != nullptr) {
    g_message("An account could not be written: %s", error->message);
    g_error_free(error);
    return FALSE;
  }
  return TRUE;
}

void account_store_delete(GConfClient *client, const char *key) {
  std::string entry = account_directory(key);
  // The empty check keeps the recursive removal to one account: a NULL or empty key, or one with a
  // slash, removes nothing.
  if (client == nullptr || entry.empty())
    return;
  gconf_client_recursive_unset(client, entry.c_str(), GCONF_UNSET_INCLUDING_SCHEMA_NAMES, nullptr);
}

gchar *account_store_get_active(GConfClient *client) {
  if (client == nullptr)
    return nullptr;
  return gconf_client_get_string(client, kActiveKey, nullptr);
}

void account_store_set_active(GConfClient *client, const char *key) {
  if (client != nullptr && key != nullptr)
    gconf_client_set_string(client, kActiveKey, key, nullptr);
}

// For "a/b" at second 1700000000 the key is "a@47@b-1700000000": escaping replaces the slash by
// its character code, which keeps the key a single component.
gchar *account_make_key(const char *username) {
  if (username == nullptr)
    return nullptr;
  gchar *escaped = gconf_escape_key(username, -1);
  gchar *key = g_strdup_printf("%s-%d", escaped, static_cast<int>(std::time(nullptr)));
  g_free(escaped);
  // Runs the same check as saving and deleting, so a key that they would refuse is not handed out.
  if (account_directory(key).empty()) {
    g_free(key);
    return nullptr;
  }
  return key;
}

// Takes NULL, and a record with NULL strings: g_free accepts NULL, while strlen does not and needs
// its own test.
void account_record_free(StoredAccount *account) {
  if (account == nullptr)
    return;
  g_free(account->username);
  // The clear password does not linger in freed memory.
  if (account->password != nullptr)
    memset(account->password, 0, strlen(account->password));
  g_free(account->password);
  g_free(account->key);
  g_free(account->email);
  g_free(account);
}
