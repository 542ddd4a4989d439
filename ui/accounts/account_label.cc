// An editor row's label.
#include <glib.h>

#include <cstring>

#include "app/accounts/account_store.h"
#include "ui/accounts.h"

void account_format_label(const StoredAccount *account, char *buffer, std::size_t size) {
  if (buffer == nullptr || size == 0)
    return;
  buffer[0] = '\0';
  if (account == nullptr || account->username == nullptr)
    return;
  gchar *text = account->email != nullptr ? g_strdup_printf("%s [%s]", account->username, account->email)
                                          : g_strdup(account->username);
  // Only whole, valid UTF-8 characters reach the label.
  const gchar *valid_end = nullptr;
  g_utf8_validate(text, -1, &valid_end);
  std::size_t length = static_cast<std::size_t>(valid_end - text);
  std::size_t limit = MIN(size - 1, account_label_max_bytes);
  if (length > limit) {
    length = limit;
    // Back to the first byte of the character that would be cut.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  }
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  g_free(text);
}
