// Account calls over the account-management context.
#include "client/account.h"

#include <glib.h>
#include <stdsoap2.h>

#include "client/optional_text.h"
#include "client/service_text.h"
#include "soap/accountmgmt/accountmgmt.h"

namespace {

// Sends getAccountProperties on the locked context `call`.
int get_account_properties(TunelarkSoapCall &call, const TunelarkClient &client,
                           const std::optional<std::string> &logon, const std::optional<std::string> &password,
                           const std::optional<std::string> &machineId,
                           TunelarkDirectAccountMgmt__getAccountPropertiesResponse &response) {
  // The null endpoint makes the gSOAP stub use its built-in one. The text arguments go by
  // position, so two swapped ones would still compile; an absent optional is passed as null, not
  // as an empty string.
  return soap_call_TunelarkDirectAccountMgmt__getAccountProperties(
      call.get(), nullptr, nullptr, text_or_null(logon), client.cobrandId.c_str(), text_or_null(password),
      text_or_null(machineId), client.developerKey.c_str(), &response);
}

// The properties of `record` that the client keeps.
TunelarkAccountProperties properties_of(const AccountMetaData &record) {
  TunelarkAccountProperties properties;
  properties.accountType = tunelark_optional_utf8(record.accountType);
  properties.country = tunelark_optional_utf8(record.country);
  // A record without a creation date leaves the field at its default; a present one is cut to 32
  // bits.
  if (record.dateCreated != nullptr)
    properties.dateCreated = int32_t(*record.dateCreated);
  properties.email = tunelark_optional_utf8(record.email);
  properties.firstName = tunelark_optional_utf8(record.firstName);
  properties.lastName = tunelark_optional_utf8(record.lastName);
  properties.zip = tunelark_optional_utf8(record.zip);
  return properties;
}

}  // namespace

TunelarkError tunelark_direct_get_account_properties(TunelarkClient *client) {
  g_assert(client);
  g_assert(client->account_soap);
  // The call works on this local copy, so the logon, password and machine id it passes last until
  // the answer is in.
  TunelarkMember member = tunelark_member(client);
  TunelarkAccountProperties properties;
  {
    // The block lets the account context go before member_mutex is taken below, so a slow answer
    // doesn't keep that mutex locked. The response belongs to the context, so what is kept must be
    // copied out inside the block.
    TunelarkSoapCall call(*client->account_soap);
    TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
    if (get_account_properties(call, *client, member.logon, member.password, member.machineId, response) != SOAP_OK) {
      TunelarkError error = tunelark_soap_error_code(call.get());
      return error == TUNELARK_ERROR_NO_CONTENT ? TUNELARK_ERROR_INVALID_LOGON : error;
    }
    if (response.getAccountPropertiesReturn == nullptr)
      return TUNELARK_ERROR_UNKNOWN;
    properties = properties_of(*response.getAccountPropertiesReturn);
  }
  std::lock_guard lock(client->member_mutex);
  // The whole struct is replaced, so a field missing from this answer doesn't keep its earlier
  // value.
  client->account = std::move(properties);
  return TUNELARK_ERROR_NONE;
}

void tunelark_account_properties_free(TunelarkClient *client) {
  if (client == nullptr)
    return;
  std::lock_guard lock(client->member_mutex);
  client->account = TunelarkAccountProperties{};
}

bool tunelark_direct_verify_account(TunelarkClient *client, const char *logon, const char *password, char **email,
                                    int *error) {
  g_assert(client);
  g_assert(client->account_soap);
  // Only the machine id comes from the stored member; the logon and password are the caller's, and
  // the client's own member and account stay unchanged.
  std::optional<std::string> machineId = tunelark_member(client).machineId;
  TunelarkSoapCall call(*client->account_soap);
  TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
  const int code =
      get_account_properties(call, *client, optional_text(logon), optional_text(password), machineId, response);
  if (error != nullptr)
    *error = code;
  if (code != SOAP_OK) {
    tunelark_soap_print_fault(call.get(), stderr);
    return false;
  }
  if (email != nullptr) {
    // The caller's pointer must be NULL or g_malloc'ed text, never uninitialised. A failed call
    // has returned already, leaving the old text in place.
    g_free(*email);
    const AccountMetaData *record = response.getAccountPropertiesReturn;
    *email = record != nullptr ? tunelark_text_copy_utf8(record->email) : nullptr;
  }
  return true;
}
