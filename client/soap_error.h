// What a failed SOAP call means to the user, and the reduced fault printer.
#pragma once

// The reduced fault printer, tunelark_soap_print_fault(soap, stream), is the SOAP engine's: it
// prints nothing about a fault (failed calls are not logged) and fills in a missing fault code.
#include "soap/common/envelope.h"

// The result of sign-in and of the error mapping.
enum TunelarkError {
  TUNELARK_ERROR_NONE = 0,
  TUNELARK_ERROR_EXPIRED = 1,        // MemberAccountExpirationException
  TUNELARK_ERROR_NO_CONTENT = 2,     // NoContentFoundException (sign-in reports INVALID_LOGON)
  TUNELARK_ERROR_INVALID_LOGON = 3,  // logon or password not accepted
  TUNELARK_ERROR_NETWORK = 4,        // TCP, HTTP or TLS failure, or no system error number
  TUNELARK_ERROR_UPGRADE = 5,        // the server refused TLS with certificate_revoked/expired
  TUNELARK_ERROR_UNKNOWN = 6,        // any other fault or an empty response
};

// Maps the last call on `soap` to a TunelarkError. The caller holds the context's lock.
TunelarkError tunelark_soap_error_code(struct soap *soap);

// True when `text`, a TLS error text of the runtime, tells that the server sent a
// certificate_revoked or certificate_expired alert: by OpenSSL 3's packed error codes
// ("error:0A000414:...") or by the older "reason(1044)" form.
bool tunelark_tls_text_is_upgrade(const char *text);
