// Signing the member in and out (library tunelark_app_signin).
#pragma once

#include <glib.h>

struct AppWidgets;

// Signs the member in with `user` and `password`: TRUE when signed in, or when nothing was tried
// (no user name or password); FALSE after a failed sign-in, whose note is posted, and without a
// service client or a machine identifier. Browse worker.
gboolean stunelark_login(AppWidgets *widgets, const char *user, const char *password);

// Signs the member out: saves and empties the play queue, ends the playback session.
void stunelark_logout(AppWidgets *widgets);
