// Error mapping of failed SOAP calls.
#include "client/soap_error.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdsoap2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Service exceptions by the name after the fault code's last '.'.
struct ExceptionName {
  const char *name;
  TunelarkError error;
};

constexpr ExceptionName kExceptions[] = {
    {"MemberAccountExpirationException", TUNELARK_ERROR_EXPIRED},
    {"NoContentFoundException", TUNELARK_ERROR_NO_CONTENT},
};

// The alerts after which the service expects a newer client.
bool is_upgrade_reason(unsigned long reason) {
  return reason == SSL_R_SSLV3_ALERT_CERTIFICATE_REVOKED || reason == SSL_R_SSLV3_ALERT_CERTIFICATE_EXPIRED;
}

// Errors without a fault of the service: a system error number means something failed on
// our side, none means the exchange itself failed.
TunelarkError by_errnum(const struct soap *soap) {
  return soap->errnum != 0 ? TUNELARK_ERROR_UNKNOWN : TUNELARK_ERROR_NETWORK;
}

TunelarkError by_fault_code(struct soap *soap) {
  // The fault printer has already filled in a missing code.
  const char **code = soap_faultcode(soap);
  const char *text = code != nullptr ? *code : nullptr;
  const char *dot = text != nullptr ? std::strrchr(text, '.') : nullptr;
  if (dot == nullptr)
    return by_errnum(soap);
  for (const ExceptionName &exception : kExceptions) {
    if (std::strcmp(dot + 1, exception.name) == 0)
      return exception.error;
  }
  return TUNELARK_ERROR_UNKNOWN;
}

TunelarkError by_tls_text(struct soap *soap) {
  const char **text = soap_faultstring(soap);
  return text != nullptr && tunelark_tls_text_is_upgrade(*text) ? TUNELARK_ERROR_UPGRADE : TUNELARK_ERROR_NETWORK;
}

}  // namespace

bool tunelark_tls_text_is_upgrade(const char *text) {
  if (text == nullptr)
    return false;
  std::string_view all(text);
  // OpenSSL 3: "error:" and the packed code in eight hex digits.
  for (size_t at = all.find("error:"); at != std::string_view::npos; at = all.find("error:", at + 1)) {
    std::string_view hex = all.substr(at + 6, 9);
    if (hex.size() < 9 || hex[8] != ':')
      continue;
    char *end = nullptr;
    std::string digits(hex.substr(0, 8));
    unsigned long code = std::strtoul(digits.c_str(), &end, 16);
    if (end != digits.c_str() + 8 || ERR_SYSTEM_ERROR(code))
      continue;
    if (ERR_GET_LIB(code) == ERR_LIB_SSL && is_upgrade_reason(ERR_GET_REASON(code)))
      return true;
  }
  // Older libraries: "reason(" and the decimal reason code.
  size_t at = all.find("reason(");
  return at != std::string_view::npos && is_upgrade_reason(std::strtoul(text + at + 7, nullptr, 10));
}

TunelarkError tunelark_soap_error_code(struct soap *soap) {
  tunelark_soap_print_fault(soap, stderr);
  if (soap == nullptr)
    return TUNELARK_ERROR_UNKNOWN;
  switch (soap->error) {
    case SOAP_OK:
      return TUNELARK_ERROR_NONE;
    case SOAP_SVR_FAULT:
    case SOAP_FAULT:
      return by_fault_code(soap);
    case SOAP_TCP_ERROR:
    case SOAP_HTTP_ERROR:
      return TUNELARK_ERROR_NETWORK;
    case SOAP_SSL_ERROR:
      return by_tls_text(soap);
    default:
      return by_errnum(soap);
  }
}
