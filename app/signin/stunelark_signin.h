// Signing the member in and out, and the notes that tell why a sign-in failed (library
// tunelark_app_signin).
//
// Threads: sign-in runs on the browse worker; sign-out on the main thread, or on the browse
// worker at the end of a failed sign-in, where it touches neither the play queue nor GConf. A
// sign-out never waits for the service: the playback session ends on a thread of its own
// (session_end.h), and a sign-in waits for it. The state shared with other threads is the
// client's (under its own locks), the tables' (under their mutexes, which live for the whole run)
// and the atomic flag of a sign-in in force.
#pragma once

#include <glib.h>

struct AppWidgets;

// Signs the member in with `user` and `password`: TRUE when signed in, or when nothing was tried
// (no user name or password); FALSE after a failed sign-in, whose note is posted, and without a
// service client or a machine identifier. Waits first for the session ends queued before it.
// Browse worker.
gboolean stunelark_login(AppWidgets *widgets, const char *user, const char *password);

// Signs the member out: the service leaves the browse list, the play queue of a sign-in that
// succeeded is saved and emptied, the client forgets the member, the skip table and the
// description cache go, and the end of the playback session is queued (it returns before the
// service hears of it). Main thread, with the GDK lock held (the play queue's store is read).
void stunelark_logout(AppWidgets *widgets);

// Posts the note of a sign-in error (TunelarkError) to the main loop. Any thread.
void stunelark_post_error(int error);
// Shows the note of the error in `data` (GINT_TO_POINTER) and acts on the answer. Main loop.
gboolean stunelark_error_idle(gpointer data);

namespace tunelark::app {

// Replaces where sign-in takes the machine identifier from (tests); NULL: device_get_wlan_mac.
// Main thread, while no sign-in runs.
void signin_set_machine_id_source(const char *(*source)());

}  // namespace tunelark::app
