// The program's start-up and tear-down (the `tunelark` executable).
// Threads: main thread only.
#pragma once

#include <glib.h>

struct AppWidgets;

// The shared system and session connections, each attached to the default main loop, into the
// record; FALSE at the first that cannot be had (a failed system bus leaves the session bus
// unopened).
gboolean dbus_connections_open(AppWidgets *widgets);
// Releases the connections that were opened.
void dbus_connections_close(AppWidgets *widgets);

// Points LC_MESSAGES at en_GB when the language it names has no catalogue, and binds the text
// domain to `locale_dir` in UTF-8.
void program_prepare_catalogue(const char *locale_dir);

// Removes the private directory and makes it again, empty, with an empty "temp" inside; failures
// are logged and start-up goes on. FALSE only when the path cannot be made.
gboolean program_prepare_private_dir();

// Runs the program; 0 after a normal run, -1 when start-up fails.
int tunelark_main(int argc, char **argv);
