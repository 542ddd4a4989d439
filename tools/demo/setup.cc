/*
 * Writes the demo member into GConf as the active account and gives it a short play queue. The
 * account goes under the key of a stored one with the same user name, or under a new key when
 * there is none, and the queue is then saved below that key's directory. A failure throws without
 * undoing earlier steps: if the queue is refused, the account is already active.
 */
#include "tools/demo/setup.h"

#include <gconf/gconf-client.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/accounts/account_store.h"
#include "app/core/account_dir.h"
#include "app/core/item_kind.h"
#include "app/playlist/playlist_content.h"

namespace tunelark::demo {

namespace {

// Drops the reference gconf_client_get_default returned, also when a later step throws.
struct Unref {
  void operator()(GConfClient *client) const { g_object_unref(client); }
};

// The key of the stored account holding `username`; empty when there is none.
std::string key_of(GConfClient *client, const std::string &username) {
  std::string found;
  GSList *entries = account_store_list(client);
  for (GSList *item = entries; item != nullptr; item = item->next) {
    auto *entry = static_cast<GConfEntry *>(item->data);
    // The loop runs on after a match because the remaining entries must still be freed; only the
    // loading stops.
    if (found.empty()) {
      if (StoredAccount *account = account_store_load(client, gconf_entry_get_key(entry))) {
        if (username == account->username) {
          found = account->key;
        }
        account_record_free(account);
      }
    }
    gconf_entry_free(entry);
  }
  g_slist_free(entries);
  return found;
}

}  // namespace

void set_up_account(const Member &member, const Catalogue &catalogue) {
  std::unique_ptr<GConfClient, Unref> client(gconf_client_get_default());
  if (!client) {
    throw std::runtime_error("no GConf client");
  }
  std::string key = key_of(client.get(), member.logon);
  if (key.empty()) {
    gchar *made = account_make_key(member.logon.c_str());
    key = made;
    g_free(made);
  }
  // The record borrows the strings of the member and the key, so both must stay alive and
  // unchanged until the save returns.
  StoredAccount account{const_cast<char *>(member.logon.c_str()), const_cast<char *>(member.password.c_str()),
                        key.data(), nullptr};
  if (!account_store_save(client.get(), &account)) {
    throw std::runtime_error("the account store refused the demo account");
  }
  account_store_set_active(client.get(), key.c_str());

  std::vector<PlaylistRow> rows;
  for (const std::string &id : catalogue.lists().top_tracks) {
    if (rows.size() < kQueueLength) {
      rows.push_back({ITEM_KIND_TRACK, catalogue.track(id)->name, id});
    }
  }
  const std::string queue = account_directory(key.c_str()) + "/playlist_content";
  GError *error = nullptr;
  if (!gconf_client_set_string(client.get(), queue.c_str(), playlist_content_write(rows, 0).c_str(), &error)) {
    const std::string message = error != nullptr ? error->message : "refused";
    g_clear_error(&error);
    throw std::runtime_error("the demo queue cannot be saved: " + message);
  }
  gconf_client_suggest_sync(client.get(), nullptr);
}

}  // namespace tunelark::demo
