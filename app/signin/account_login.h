// Signing in with the stored accounts (library tunelark_app_signin). Main thread.
#pragma once

#include <glib.h>

struct AppWidgets;
struct StoredAccount;
typedef struct _GConfClient GConfClient;

// Loads the account of `entry_key` (its full GConf path) and queues its sign-in; FALSE when it
// does not load.
gboolean account_login_stored(GConfClient *client, const char *entry_key);

// The sign-in when the network comes up (and from the error note's "try again"), under the GDK
// lock: the active account, else the first stored one that loads (which becomes the active one,
// so that its own play queue is restored), else a first account made with the wizard. A call
// made while another runs (the wizard runs the main loop) returns at once.
void account_login_at_startup(AppWidgets *widgets);

// What the account screens offer the sign-in: the wizard that makes a first account (saved and
// made active; the caller frees it) and the account editor (made, run and freed). Until they are
// installed, each logs once that it is missing.
struct AccountScreens {
  StoredAccount *(*create_account)(AppWidgets *widgets);
  void (*run_editor)(AppWidgets *widgets);
};
// Installs `screens` (NULL: none). Main thread.
void account_set_screens(const AccountScreens *screens);
// Runs the editor through the installed screens. Main thread, GDK lock held.
void account_run_editor(AppWidgets *widgets);
