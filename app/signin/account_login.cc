// The start-up sign-in over the account store.
#include "app/signin/account_login.h"

#include <gconf/gconf-client.h>

#include <cstring>
#include <string>

#include "app/accounts/account_store.h"
#include "app/core/account_dir.h"
#include "app/core/app_record.h"
#include "app/server/server.h"

namespace {

// Main thread only.
AccountScreens screens{};
// Set for the whole of account_login_at_startup; the wizard's main loop can call that function
// again.
bool login_running = false;

bool wizard_missing_logged = false;
bool editor_missing_logged = false;

// Whether a screen is installed; logs once per screen that it is not.
bool installed(bool present, bool &logged, const char *what) {
  // `logged` is the caller's flag, one per screen, so a missing wizard does not silence the
  // message about a missing editor.
  if (!present && !logged) {
    logged = true;
    g_message("No account %s is available", what);
  }
  return present;
}

// Step 2: the first stored entry that loads; it becomes the active account.
bool login_first_stored(GConfClient *client) {
  GSList *entries = account_store_list(client);
  bool done = false;
  // The loop runs on after a success because each entry still has to be freed; `done` keeps a
  // second sign-in from being queued.
  for (GSList *item = entries; item != nullptr; item = item->next) {
    auto *entry = static_cast<GConfEntry *>(item->data);
    if (!done && account_login_stored(client, gconf_entry_get_key(entry))) {
      const char *key = gconf_entry_get_key(entry);
      const char *slash = strrchr(key, '/');
      // The active account is stored by the last part of its key: a key ending in "/accounts/7"
      // gives "7", and a key without a slash is used whole. The key belongs to the entry, so this
      // comes before the entry is freed.
      account_store_set_active(client, slash != nullptr ? slash + 1 : key);
      done = true;
    }
    gconf_entry_free(entry);
  }
  g_slist_free(entries);
  return done;
}

// account_directory turns the stored name into the key that account_login_stored takes; an empty
// result means there is nothing to try.
bool login_active(GConfClient *client) {
  gchar *active = account_store_get_active(client);
  std::string entry = account_directory(active);
  g_free(active);
  return !entry.empty() && account_login_stored(client, entry.c_str());
}

}  // namespace

// TRUE means that the account loaded and its sign-in was queued, not that the service accepted it.
// A refused password therefore does not make the callers go on to another account.
gboolean account_login_stored(GConfClient *client, const char *entry_key) {
  StoredAccount *account = account_store_load(client, entry_key);
  if (account == nullptr)
    return FALSE;
  server_request_login(account->username, account->password);
  account_record_free(account);
  return TRUE;
}

void account_login_at_startup(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->gconf == nullptr || login_running)
    return;
  login_running = true;
  // Each step runs only when the one before it found nothing to load, so the wizard appears only
  // if no stored account can be used.
  if (!login_active(widgets->gconf) && !login_first_stored(widgets->gconf) &&
      installed(screens.create_account != nullptr, wizard_missing_logged, "wizard")) {
    StoredAccount *account = screens.create_account(widgets);
    // NULL from the wizard means no account was made, and nothing is queued.
    if (account != nullptr) {
      server_request_login(account->username, account->password);
      account_record_free(account);
    }
  }
  login_running = false;
}

// The pointers are copied, so the caller's struct need not outlive the call. NULL clears both
// screens; the flags for the missing-screen messages are not reset.
void account_set_screens(const AccountScreens *replacement) {
  screens = replacement != nullptr ? *replacement : AccountScreens{};
}

void account_run_editor(AppWidgets *widgets) {
  if (installed(screens.run_editor != nullptr, editor_missing_logged, "editor"))
    screens.run_editor(widgets);
}
