// Account calls: the member's account properties and the account wizard's check.
#pragma once

#include "client/tunelark.h"

// Reads the signed-in member's properties into the client. NoContentFoundException gives
// TUNELARK_ERROR_INVALID_LOGON, a response without properties TUNELARK_ERROR_UNKNOWN; on
// failure the stored properties stay as they were.
TunelarkError tunelark_direct_get_account_properties(TunelarkClient *client);

// Frees the stored properties; NULL is accepted.
void tunelark_account_properties_free(TunelarkClient *client);

// Checks a logon and password without signing in. True when the service answered; then, when
// `email` is not NULL, the g_malloc'ed text it points to is replaced by a copy of the account's
// e-mail address (NULL when the service sent no properties). False when the call failed. When
// `error` is not NULL it gets this call's runtime code (SOAP_OK, SOAP_TCP_ERROR for a connection
// failure, ...), read before the account context is let go, so another call on the context (a
// sign-in on the browse worker) never lends it its own.
bool tunelark_direct_verify_account(TunelarkClient *client, const char *logon, const char *password, char **email,
                                    int *error = nullptr);
