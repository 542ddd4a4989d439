// The base-stream source "gnomevfssrc": reads http and https addresses, nothing else.
#pragma once

#include <glib.h>

// TRUE when the address's scheme is http or https (any letter case).
gboolean tunelark_http_location_is_allowed(const char *location);
