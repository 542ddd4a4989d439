// Sign-in and sign-out. A sign-in that succeeded is "in force" until the sign-out that ends it;
// only ending one saves and empties the play queue, so a failed sign-in (which signs out too)
// never writes an empty queue over the account's saved one.
#include <gdk/gdk.h>

#include <atomic>

#include "app/core/app_record.h"
#include "app/core/descriptions.h"
#include "app/core/machine_id.h"
#include "app/dbus/notify.h"
#include "app/network/proxy.h"
#include "app/network/service_root.h"
#include "app/playback/login_state.h"
#include "app/playback/station_skips.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/server/server.h"
#include "app/signin/session_end.h"
#include "app/signin/stunelark_signin.h"
#include "client/tunelark.h"

namespace {

// Set by a successful sign-in, taken by the sign-out that ends it. Any thread.
std::atomic<bool> signed_in{false};

// Where the machine identifier comes from (tests replace it). Set on the main thread while no
// sign-in runs.
std::atomic<const char *(*)()> machine_id_source{device_get_wlan_mac};

bool missing(const char *text) {
  return text == nullptr || *text == '\0';
}

// What every sign-out does; none of it touches the play queue or GConf. The playback session
// ends on the sign-out's own thread: the service may take long to hear it, or not answer at all
// when the network has just gone.
void end_session(AppWidgets *widgets) {
  stunelark_set_login_state(kLoginStateSignedOut);
  service_presence_changed(kServiceServerName, kLoginStateSignedOut);
  tunelark_clear_logon(widgets->tunelark);
  session_end_post(widgets->tunelark);
  station_skips_destroy();
  stunelark_descriptions_destroy();
  if (widgets->remote_enabled)
    notify_remote_close(widgets->osso);
}

// Saves the play queue of the sign-in in force and has it emptied. Under the GDK lock, which
// the store needs when this runs on the worker (the save then reaches GConf from the main loop).
void save_and_empty_queue(AppWidgets *widgets) {
  playlist_save(widgets);
  playlist_clear_later(widgets);
}

// The sign-out at the end of a failed sign-in, on the browse worker.
void sign_out_after_failure(AppWidgets *widgets) {
  // A sign-in in force before this attempt still had its queue: keep it.
  if (signed_in.exchange(false)) {
    gdk_threads_enter();
    save_and_empty_queue(widgets);
    gdk_threads_leave();
  }
  end_session(widgets);
}

}  // namespace

gboolean stunelark_login(AppWidgets *widgets, const char *user, const char *password) {
  if (widgets == nullptr || widgets->tunelark == nullptr)
    return FALSE;
  proxy_apply(widgets);
  if (missing(user) || missing(password))
    return TRUE;
  const char *machine_id = machine_id_source.load()();
  if (missing(machine_id)) {
    // Nothing can be tried, but the member must hear of it.
    stunelark_post_error(TUNELARK_ERROR_UNKNOWN);
    return FALSE;
  }
  // This sign-in's queue is still to come: input given meanwhile waits for it (ui/window).
  widgets->playlist_loaded = 0;
  // The service hears the previous session end before this sign-in can start a new one.
  session_end_wait();
  TunelarkError error = tunelark_login(widgets->tunelark, user, password, machine_id);
  if (error != TUNELARK_ERROR_NONE) {
    stunelark_post_error(error);
    sign_out_after_failure(widgets);
    return FALSE;
  }
  stunelark_reset_play_counter();
  stunelark_set_login_state(kLoginStateSignedIn);
  // Made before the service appears in the list; a sign-in again replaces them.
  station_skips_create();
  stunelark_descriptions_create();
  signed_in = true;
  service_presence_changed(kServiceServerName, kLoginStateSignedIn);
  if (widgets->remote_enabled)
    notify_remote_start_server(widgets->osso);
  return TRUE;
}

namespace tunelark::app {

void signin_set_machine_id_source(const char *(*source)()) {
  machine_id_source = source != nullptr ? source : device_get_wlan_mac;
}

}  // namespace tunelark::app

void stunelark_logout(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->tunelark == nullptr)
    return;
  if (signed_in.exchange(false))
    save_and_empty_queue(widgets);
  // The key names the account whose queue a later save would write.
  g_free(widgets->account_key);
  widgets->account_key = nullptr;
  end_session(widgets);
}
