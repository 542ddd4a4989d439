// The main menu's settings entries: the account editor and the preferences.
#include "app/core/app_record.h"
#include "app/dbus/notify.h"
#include "app/playback/stunelark_playback.h"
#include "ui/accounts.h"
#include "ui/pages/main_menu.h"

void interface_accounts_activate(GtkMenuItem *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // The editor made here is freed as soon as its run returns, so nothing may keep the pointer
  // afterwards.
  AccountEditor *editor = account_editor_new(app);
  if (editor == nullptr)
    return;
  account_editor_run(editor, app);
  account_editor_free(editor);
}

void interface_preferences_activate(GtkMenuItem *, AppWidgets *app) {
  if (app == nullptr)
    return;
  int count = 0;
  int maximum = 0;
  stunelark_get_play_count(&count, &maximum);
  gboolean remote = app->remote_enabled.load();
  GtkWindow *parent = app->main_window != nullptr ? GTK_WINDOW(app->main_window) : nullptr;
  // The dialog works on local copies of the count and the remote switch, so a false return leaves
  // both settings untouched.
  if (!pref_dialog_run(parent, &count, maximum, &remote))
    return;
  stunelark_set_play_count(app, count);
  // The flag is stored before the server call, which follows each accepted dialog even when the
  // switch is unchanged.
  app->remote_enabled = remote ? 1 : 0;
  if (remote)
    notify_remote_start_server(app->osso);
  else
    notify_remote_close(app->osso);
}
