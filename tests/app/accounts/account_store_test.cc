// The account store in GConf (a HOME of its own): entries that are both a key and a directory,
// sealed passwords, clear values from before, keys made from typed user names.

#include "app/accounts/account_store.h"

#include <gconf/gconf-client.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/accounts/password_box.h"
#include "app/core/account_dir.h"
#include "app/core/private_dir.h"

namespace tunelark::test {
namespace {

namespace fs = std::filesystem;

// Gives each test one GConf client and an emptied application subtree. Tests write through the
// store and check with raw(), or plant values with GConf calls and read them through the store, so
// both directions are tested against the real stored form.
class AccountStore : public ::testing::Test {
 protected:
  void SetUp() override {
    client_ = gconf_client_get_default();
    // Clearing happens before a test, not after it, so that entries left by an earlier or aborted
    // test cannot appear in listed_keys(), which tests compare with complete lists.
    gconf_client_recursive_unset(client_, "/apps/extras/tunelark", GCONF_UNSET_INCLUDING_SCHEMA_NAMES, nullptr);
  }
  void TearDown() override { g_object_unref(client_); }

  // Builds a record whose strings are all its own, so tests can g_free and replace single fields
  // and finally pass it to account_record_free. g_strdup(nullptr) gives NULL, so an omitted e-mail
  // stays NULL.
  StoredAccount *make(const char *username, const char *password, const char *email = nullptr) {
    auto *account = g_new0(StoredAccount, 1);
    account->username = g_strdup(username);
    account->password = g_strdup(password);
    account->key = account_make_key(username);
    account->email = g_strdup(email);
    return account;
  }

  // Reads a value past the account store, so that a test sees what is really stored, such as the
  // sealed text of a password. "<unset>" keeps a missing value apart from an empty string.
  std::string raw(const std::string &key) {
    gchar *value = gconf_client_get_string(client_, key.c_str(), nullptr);
    std::string text = value != nullptr ? value : "<unset>";
    g_free(value);
    return text;
  }

  // The key belongs to its entry, so it is copied before the entry is freed. g_slist_free releases
  // only the list's links, which is why every entry is freed in the loop first.
  std::vector<std::string> listed_keys() {
    std::vector<std::string> keys;
    GSList *entries = account_store_list(client_);
    for (GSList *item = entries; item != nullptr; item = item->next) {
      keys.push_back(gconf_entry_get_key(static_cast<GConfEntry *>(item->data)));
      gconf_entry_free(static_cast<GConfEntry *>(item->data));
    }
    g_slist_free(entries);
    return keys;
  }

  GConfClient *client_ = nullptr;
};

// One GConf name serves as a value (the user name) and as the parent of further values. The test
// takes such an account through save, load, a second save and deletion, with a child present that
// the store's save did not write.
TEST_F(AccountStore, EntryIsBothUserNameAndDirectory) {
  StoredAccount *account = make("alice", "wonder land", "alice@example.org");
  ASSERT_TRUE(account_store_save(client_, account));
  std::string entry = account_directory(account->key);
  // The saved queue lives below the same name.
  gconf_client_set_string(client_, (entry + "/playlist_content").c_str(), "0\n72\nA song\nTra.1", nullptr);

  // Only the account itself may be listed: neither its password nor the queue below it counts as
  // an account.
  EXPECT_EQ(listed_keys(), std::vector<std::string>{entry});
  EXPECT_EQ(raw(entry), "alice");
  StoredAccount *loaded = account_store_load(client_, entry.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->username, "alice");
  EXPECT_STREQ(loaded->password, "wonder land");
  // Load is given the full path but the record holds the bare key, the form that account_directory
  // and account_store_delete take.
  EXPECT_STREQ(loaded->key, account->key);
  EXPECT_STREQ(loaded->email, "alice@example.org");
  EXPECT_TRUE(account_store_find_by_username(client_, "alice"));
  EXPECT_FALSE(account_store_find_by_username(client_, "bob"));

  // Saved again without e-mail: the address goes.
  g_free(account->email);
  // g_free leaves the old address in the field. Without this line the save would read freed memory
  // and account_record_free would free it a second time.
  account->email = nullptr;
  ASSERT_TRUE(account_store_save(client_, account));
  account_record_free(loaded);
  loaded = account_store_load(client_, entry.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->email, nullptr);
  // A save may replace or remove the account's own values but must leave the queue alone, so it
  // cannot be done by clearing the directory and writing it anew.
  EXPECT_EQ(raw(entry + "/playlist_content"), "0\n72\nA song\nTra.1");

  // Deleting, unlike saving, takes everything below the entry with it, including the queue. A
  // value left there would keep the directory alive after its account is gone.
  account_store_delete(client_, account->key);
  EXPECT_EQ(listed_keys(), std::vector<std::string>{});
  EXPECT_EQ(raw(entry), "<unset>");
  EXPECT_EQ(raw(entry + "/password"), "<unset>");
  EXPECT_EQ(raw(entry + "/playlist_content"), "<unset>");
  EXPECT_FALSE(account_store_find_by_username(client_, "alice"));
  account_record_free(loaded);
  account_record_free(account);
}

TEST_F(AccountStore, PasswordsAreStoredSealed) {
  StoredAccount *account = make("bob", "s3cret");
  ASSERT_TRUE(account_store_save(client_, account));
  std::string entry = account_directory(account->key);
  std::string first = raw(entry + "/password");
  EXPECT_EQ(first.find("s3cret"), std::string::npos);
  EXPECT_TRUE(tunelark::app::password_is_sealed(first));
  // A fresh nonce each time.
  ASSERT_TRUE(account_store_save(client_, account));
  // The same password for the same account gives a different text at each save, so comparing
  // stored texts cannot tell whether a password has changed.
  EXPECT_NE(raw(entry + "/password"), first);
  StoredAccount *loaded = account_store_load(client_, entry.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->password, "s3cret");
  account_record_free(loaded);

  // The key file: the user's own, outside the private directory that is wiped at start.
  std::string key_file = tunelark::app::password_key_path();
  struct stat info;
  ASSERT_EQ(stat(key_file.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: 0600 is read and
  // write for the owner and nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  gchar *private_dir = nullptr;
  private_dir_path(&private_dir);
  // The comparison uses the parent of the private directory, so a key file placed beside that
  // directory would fail as well as one inside it.
  EXPECT_FALSE(key_file.starts_with(fs::path(private_dir).parent_path().string())) << key_file;
  g_free(private_dir);

  // A key file made readable by others is narrowed again before use.
  chmod(key_file.c_str(), 0644);
  // Opening the sealed password needs the key, so this load goes through the key file. It has to
  // succeed and also put the mode back from 0644 to 0600.
  loaded = account_store_load(client_, entry.c_str());
  ASSERT_NE(loaded, nullptr);
  account_record_free(loaded);
  ASSERT_EQ(stat(key_file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  account_record_free(account);
}

TEST_F(AccountStore, SealedValueOpensOnlyWhereItWasStored) {
  StoredAccount *a = make("carol", "first");
  StoredAccount *b = make("dave", "second");
  ASSERT_TRUE(account_store_save(client_, a));
  ASSERT_TRUE(account_store_save(client_, b));
  std::string entry_a = account_directory(a->key), entry_b = account_directory(b->key);
  // Taken before anything is overwritten: this intact text is used for the copy to the other
  // account and as the base of the tampered one.
  std::string sealed_a = raw(entry_a + "/password");

  // Copied to another account: does not open, and that account is skipped.
  gconf_client_set_string(client_, (entry_b + "/password").c_str(), sealed_a.c_str(), nullptr);
  // The text is unchanged and would open under carol's entry, so it is only the place that makes
  // it fail here.
  EXPECT_EQ(account_store_load(client_, entry_b.c_str()), nullptr);
  // Tampered with: does not open either.
  std::string tampered = sealed_a;
  // Puts 'A' in the third place from the end, or 'B' if 'A' is there already, so the text differs
  // whatever was sealed while its length stays the same.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  gconf_client_set_string(client_, (entry_a + "/password").c_str(), tampered.c_str(), nullptr);
  EXPECT_EQ(account_store_load(client_, entry_a.c_str()), nullptr);
  // Has the prefix of a sealed value but no usable content. It must fail and not fall back to
  // being read as a clear password, which the store also accepts.
  gconf_client_set_string(client_, (entry_a + "/password").c_str(), "aes256gcm:!!", nullptr);
  EXPECT_EQ(account_store_load(client_, entry_a.c_str()), nullptr);
  // Without a password entry the account is not loaded.
  gconf_client_unset(client_, (entry_a + "/password").c_str(), nullptr);
  EXPECT_EQ(account_store_load(client_, entry_a.c_str()), nullptr);
  account_record_free(a);
  account_record_free(b);
}

TEST_F(AccountStore, ClearValueFromBeforeIsReadAndSealedAtTheNextSave) {
  // The values are written with GConf directly, because account_store_save would seal the password
  // and there would be no clear value to read.
  const char *entry = "/apps/extras/tunelark/accounts/erin-1200000000";
  gconf_client_set_string(client_, entry, "erin", nullptr);
  gconf_client_set_string(client_, (std::string(entry) + "/password").c_str(), "plain old", nullptr);
  StoredAccount *loaded = account_store_load(client_, entry);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->password, "plain old");
  EXPECT_STREQ(loaded->key, "erin-1200000000");
  // The loaded record is saved unchanged under the same key, so the sealed text replaces the clear
  // one in place and no second account appears.
  ASSERT_TRUE(account_store_save(client_, loaded));
  EXPECT_TRUE(tunelark::app::password_is_sealed(raw(std::string(entry) + "/password")));
  account_record_free(loaded);
  loaded = account_store_load(client_, entry);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->password, "plain old");
  account_record_free(loaded);
}

TEST_F(AccountStore, KeysFromTypedUserNamesAreOneValidComponent) {
  struct Case {
    const char *username;
    const char *prefix;  // of the key, before the hyphen and the time; NULL: only checked valid
  } cases[] = {
      {"user_1", "user_1"},                              // keys stored before keep their form
      {"Mixed-Case9", "Mixed-Case9"}, {"a/b", nullptr},  // never a second level
      {"John Smith", nullptr},        {"Jürgen", nullptr}, {"x.y@z", nullptr}, {"$(rm)<&>", nullptr}, {"", ""},
  };
  for (const Case &c : cases) {
    StoredAccount *account = make(c.username, "pw");
    // Stops the test here, since building a std::string from NULL on the next line is undefined.
    ASSERT_NE(account->key, nullptr) << c.username;
    std::string key = account->key;
    EXPECT_FALSE(account_directory(account->key).empty()) << key;
    EXPECT_EQ(key.find('/'), std::string::npos) << key;
    // For the empty user name the prefix is empty too, so the key has to begin with the hyphen
    // itself.
    if (c.prefix != nullptr)
      EXPECT_TRUE(key.starts_with(std::string(c.prefix) + "-")) << key;
    // Stored and found again under it, with the user name as typed.
    ASSERT_TRUE(account_store_save(client_, account)) << c.username;
    StoredAccount *loaded = account_store_load(client_, account_directory(account->key).c_str());
    ASSERT_NE(loaded, nullptr) << c.username;
    // The key may differ from what was typed, so the name has to come from the entry's value and
    // not be worked back from the key.
    EXPECT_STREQ(loaded->username, c.username);
    EXPECT_TRUE(account_store_find_by_username(client_, c.username));
    account_store_delete(client_, account->key);
    account_record_free(loaded);
    account_record_free(account);
  }
  // NULL is no user name and gives no key, whereas the empty string in the table does get one.
  EXPECT_EQ(account_make_key(nullptr), nullptr);
}

TEST_F(AccountStore, RefusesIncompleteAccountsAndBadKeys) {
  StoredAccount *account = make("frank", "pw");
  g_free(account->password);
  account->password = nullptr;
  EXPECT_FALSE(account_store_save(client_, account));
  // With the password back in place the key is the only thing wrong, so the next refusal can be
  // put down to the key alone.
  account->password = g_strdup("pw");
  g_free(account->key);
  account->key = g_strdup("frank/../../other");
  EXPECT_FALSE(account_store_save(client_, account));
  // Neither refused save may leave a partly written entry behind.
  EXPECT_EQ(listed_keys(), std::vector<std::string>{});
  EXPECT_FALSE(account_store_save(client_, nullptr));
  EXPECT_EQ(account_store_load(client_, nullptr), nullptr);
  // An empty GSList is a NULL pointer, so no accounts is an ordinary result here and needs no
  // freeing.
  EXPECT_EQ(account_store_list(client_), nullptr);
  account_record_free(account);
  account_record_free(nullptr);
}

// The active account is kept as a key of its own: it is set and read back here although no account
// with that key is stored, so a caller cannot take it as proof that the account exists.
TEST_F(AccountStore, ActiveAccount) {
  EXPECT_EQ(account_store_get_active(client_), nullptr);
  account_store_set_active(client_, "grace-1300000000");
  gchar *active = account_store_get_active(client_);
  EXPECT_STREQ(active, "grace-1300000000");
  g_free(active);
  EXPECT_EQ(account_store_get_active(nullptr), nullptr);
}

}  // namespace
}  // namespace tunelark::test
