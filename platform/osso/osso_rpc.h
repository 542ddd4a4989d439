// Remote procedure calls of the platform's service library. The one call the program makes
// asks the platform's web browser to open an address.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

typedef struct osso_af_context_t osso_context_t;

// Results of the service library's calls.
typedef enum {
  OSSO_OK = 0,
  OSSO_ERROR = -1,
  OSSO_INVALID = -2,
  OSSO_RPC_ERROR = -3,
} osso_return_t;

// A call's return value; this stand-in's calls return none (type DBUS_TYPE_INVALID).
typedef struct {
  int type;
  union {
    gint32 i;
    gboolean b;
    gchar *s;
  } value;
} osso_rpc_t;

// Calls `method` of the platform service `service` with the arguments given as (D-Bus type,
// value) pairs ended by DBUS_TYPE_INVALID. The service served here is "osso_browser" with
// "open_new_window" (one DBUS_TYPE_STRING address): an http or https address is opened with
// the desktop's default handler (GIO, never a shell); anything else gives OSSO_INVALID, a
// failed launch OSSO_RPC_ERROR. `osso` may be NULL; `retval` may be NULL. Main thread.
osso_return_t osso_rpc_run_with_defaults(osso_context_t *osso, const gchar *service, const gchar *method,
                                         osso_rpc_t *retval, int argument_type, ...);

// Test hooks.

// Replaces the launcher (NULL: GIO's default handler again), so tests open nothing.
using OssoBrowserLauncher = gboolean (*)(const gchar *address);
void osso_browser_set_launcher(OssoBrowserLauncher launcher);

// The addresses handed to the launcher since the last clear, in order.
std::vector<std::string> osso_browser_log();
void osso_browser_log_clear();
