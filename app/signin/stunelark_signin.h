// Signing the member in and out (library tunelark_app_signin).
#pragma once

struct AppWidgets;

// Signs the member out: saves and empties the play queue, ends the playback session.
void stunelark_logout(AppWidgets *widgets);
