/*
 * Gives each account-dialog test a known start and clears up after it. SetUpTestSuite sets what
 * holds for the whole process, then SetUp maps a main window, resets the fakes and empties the
 * stored accounts. A test then seeds accounts with store, chooses the service's answer with
 * accept_check or refuse_check, and reads the result back through stored_names, raw and
 * active_key. These readers and store share widgets_.gconf, so they work only between SetUp and
 * TearDown.
 */
#include "tests/ui/accounts/account_fixture.h"

#include <glib/gstdio.h>
#include <libintl.h>

#include <filesystem>
#include <fstream>

#include "app/accounts/account_store.h"
#include "app/accounts/password_box.h"
#include "app/core/app_text.h"
#include "platform/hildon/hildon_banner.h"
#include "platform/hildon/hildon_input.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/http_response.h"
#include "ui/banner.h"

namespace tunelark::test {

namespace {
constexpr const char *kAccountsDir = "/apps/extras/tunelark/accounts";
}  // namespace

void AccountDialogTest::SetUpTestSuite() {
  g_setenv("TUNELARK_LOCALE_DIR", TUNELARK_LOCALE_DIR, TRUE);
  // The generated skin and its resource file, as the program draws them.
  g_setenv("TUNELARK_SKIN_DIR", TUNELARK_BUILD_SKIN_DIR, TRUE);
  gtk_rc_parse(TUNELARK_BUILD_SKIN_DIR "/tunelark.rc");
  // The build's icons: the wizard's busy sign among them.
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), TUNELARK_BUILD_ICON_DIR);
  bindtextdomain(kTextDomain, TUNELARK_LOCALE_DIR);
  // GTK takes its text as UTF-8, so the catalogue must be delivered that way whatever codeset the
  // locale has.
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

void AccountDialogTest::SetUp() {
  fake_reset();
  hildon_banner_log_clear();
  hildon_im_hide_count_reset();
  gtk_test::pointer_park();
  parent_ = keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_move(GTK_WINDOW(parent_), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(parent_), 800, 480);
  gtk_widget_show(parent_);
  // Showing the window only asks for it to be mapped; the main loop has to run before it is.
  gtk_test::spin_until([&] { return GTK_WIDGET_MAPPED(parent_); });
  widgets_.main_window = parent_;
  widgets_.tunelark = service_.client();
  // This takes a reference, which TearDown gives back.
  widgets_.gconf = gconf_client_get_default();
  // Accounts kept from an earlier test would otherwise turn up as extra rows or duplicate names.
  gconf_client_recursive_unset(widgets_.gconf, kAccountsDir, GCONF_UNSET_INCLUDING_SCHEMA_NAMES, nullptr);
  // The active key lies beside the accounts directory, not under it, so the recursive unset does
  // not reach it.
  gconf_client_unset(widgets_.gconf, "/apps/extras/tunelark/accounts_active", nullptr);
  banner_set_parent_window(parent_);
}

// Pending events run first, while the window and GConf are still there to serve them. The base
// class comes last, after the banner code has let go of the parent window.
void AccountDialogTest::TearDown() {
  gtk_test::spin();
  banner_set_parent_window(nullptr);
  for (GtkWidget *banner : hildon_banner_open())
    gtk_widget_destroy(banner);
  // Done for every test, so one that calls break_sealing need not undo it, even when it ends early
  // on a failed assertion.
  restore_sealing();
  g_object_unref(widgets_.gconf);
  widgets_.main_window = nullptr;
  GtkTest::TearDown();
}

void AccountDialogTest::accept_check(const char *email) {
  std::string record = "<getAccountPropertiesReturn><country>GB</country>";
  // NULL leaves the element out altogether, which is not the same as sending an empty one.
  if (email != nullptr)
    record += std::string("<email>") + email + "</email>";
  service_.answer(kAccountUrn, "getAccountProperties", record + "</getAccountPropertiesReturn>");
}

void AccountDialogTest::refuse_check() {
  service_.service().on_operation("getAccountProperties",
                                  soap_fault("SOAP-ENV:Server.NoContentFoundException", "no such member"));
}

// The number keeps keys apart: "ann" with 1 gives "ann-1". The record only borrows its strings,
// and key outlives the save.
std::string AccountDialogTest::store(const char *username, const char *password, const char *email, int n) {
  std::string key = std::string(username) + "-" + std::to_string(n);
  StoredAccount account{const_cast<char *>(username), const_cast<char *>(password), key.data(),
                        const_cast<char *>(email)};
  EXPECT_TRUE(account_store_save(widgets_.gconf, &account));
  return key;
}

// The list and its entries belong to the caller, so each name is copied before its entry is freed.
// Entries without a string value are left out but still freed.
std::vector<std::string> AccountDialogTest::stored_names() {
  std::vector<std::string> names;
  GSList *entries = account_store_list(widgets_.gconf);
  for (GSList *item = entries; item != nullptr; item = item->next) {
    auto *entry = static_cast<GConfEntry *>(item->data);
    GConfValue *value = gconf_entry_get_value(entry);
    if (value != nullptr && value->type == GCONF_VALUE_STRING)
      names.emplace_back(gconf_value_get_string(value));
    gconf_entry_free(entry);
  }
  g_slist_free(entries);
  return names;
}

std::string AccountDialogTest::raw(const std::string &key, const char *leaf) {
  std::string path = std::string(kAccountsDir) + "/" + key + "/" + leaf;
  gchar *value = gconf_client_get_string(widgets_.gconf, path.c_str(), nullptr);
  // An unset value and an empty one both read as "", so a test cannot tell them apart here.
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

std::string AccountDialogTest::active_key() {
  gchar *key = account_store_get_active(widgets_.gconf);
  std::string text = key != nullptr ? key : "";
  g_free(key);
  return text;
}

// A key file of the wrong length cannot be used, so nothing can be sealed.
void AccountDialogTest::break_sealing() {
  std::filesystem::path path = tunelark::app::password_key_path();
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::remove(path);
  // The stream is a temporary, closed at the end of the statement, so the five bytes are on disk
  // on return. restore_sealing knows the file by that length.
  std::ofstream(path) << "short";
}

// Opening at the end makes tellg the file's size. Only a file of five bytes, the length of
// "short", is removed; a key of another length stays, and with no file nothing happens. Change the
// text and this number together.
void AccountDialogTest::restore_sealing() {
  std::filesystem::path path = tunelark::app::password_key_path();
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (file && file.tellg() == 5)
    std::filesystem::remove(path);
}

}  // namespace tunelark::test
