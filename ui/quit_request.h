// A request to quit (the exit confirmation, the bus's "uninstall") that no modal dialog holds up:
// each dialog run through dialog_run is answered GTK_RESPONSE_NONE when the request comes, and a
// dialog run after it returns that at once, so that nested main loops unwind and the main loop
// ends. Tear-down has one second from the request.
//
// Threads: main thread, under the GDK lock.
#pragma once

#include <gtk/gtk.h>

// gtk_dialog_run, unless the program is quitting: GTK_RESPONSE_NONE then, or when quitting begins
// during the run.
gint dialog_run(GtkDialog *dialog);
// Records the request (the first one counts) and answers every dialog in dialog_run.
void quit_request();
// The monotonic time (g_get_monotonic_time) of the first request; 0 before any.
gint64 quit_requested_at();
// Forgets the request, as the next process starts without one: for tests, whose cases share a
// process and may each quit.
void quit_request_forget();
