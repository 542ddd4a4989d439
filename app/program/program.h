// The program's start-up and tear-down (the `tunelark` executable).
// Threads: main thread only.
#pragma once

#include <glib.h>

struct AppWidgets;

// The shared system and session connections, each attached to the default main loop, into the
// record (NULL for one that cannot be had; the other is opened all the same); FALSE unless both
// were had.
gboolean dbus_connections_open(AppWidgets *widgets);
// Releases the connections that were opened.
void dbus_connections_close(AppWidgets *widgets);

// Sets the locale from the environment (each category alone when one is not installed); when
// gettext would find no catalogue in `locale_dir` for the messages' language, the messages
// follow en_GB.UTF-8 instead. Binds the text domain to `locale_dir` in UTF-8 and keeps GTK from
// setting the locale again: call it before gtk_init.
void program_prepare_catalogue(const char *locale_dir);

// Removes the private directory and makes it again, empty and private to the user (0700), with an
// empty "temp" of the same mode inside; failures are logged and start-up goes on. FALSE only when
// the path cannot be made.
gboolean program_prepare_private_dir();

// Runs the program; 0 after a normal run, -1 when start-up fails.
int tunelark_main(int argc, char **argv);
