// Start and stop of networking, and what a connection coming up or going down does.
#include "app/network/network.h"

#include <gdk/gdk.h>

#include <atomic>

#include "app/core/app_record.h"
#include "app/network/proxy.h"
#include "app/network/service_root.h"
#include "app/signin/account_login.h"
#include "app/signin/stunelark_signin.h"

namespace {

// Published by network_start (main thread) for network_stop.
std::atomic<AppWidgets *> record{nullptr};

}  // namespace

// The record is published before the caller stores the mutex; until it is stored,
// server_list_add_service_root posts nothing. g_new0 ends the program when memory runs out, so the
// result is not NULL.
GMutex *app_mutex_new(AppWidgets *widgets) {
  auto *mutex = g_new0(GMutex, 1);
  g_mutex_init(mutex);
  app_set_global(widgets);
  return mutex;
}

gboolean network_start(AppWidgets *widgets) {
  if (widgets == nullptr)
    return FALSE;
  record = widgets;
  widgets->app_mutex = app_mutex_new(widgets);
  if (widgets->app_mutex == nullptr)
    return FALSE;
  // Listening starts before the question is asked, so a connection that comes up in between is not
  // missed.
  icd_listen(widgets);
  if (icd_get_ipinfo(widgets))
    g_idle_add(network_connected_idle, widgets);
  else
    icd_activate(widgets);
  proxy_watch(widgets);
  return TRUE;
}

void network_stop(GMutex *app_mutex) {
  if (app_mutex == nullptr)
    return;
  AppWidgets *widgets = record.exchange(nullptr);
  if (widgets != nullptr) {
    // Signing out comes first, while the mutex still exists, because service_presence_changed may
    // lock it.
    network_set_disconnected(widgets);
    icd_unlisten(widgets);
    // Cleared before the free below, so that later readers find NULL instead of a dead pointer; a
    // different mutex in the record stays.
    if (widgets->app_mutex == app_mutex)
      widgets->app_mutex = nullptr;
  }
  proxy_unwatch();
  g_mutex_clear(app_mutex);
  g_free(app_mutex);
}

gboolean network_connected_idle(gpointer data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  // server_list_add_service_root needs the mutex, so a missing one is made before signing in.
  if (widgets->app_mutex == nullptr) {
    widgets->app_mutex = app_mutex_new(widgets);
    if (widgets->app_mutex == nullptr)
      return G_SOURCE_REMOVE;
  }
  network_set_connected(widgets);
  return G_SOURCE_REMOVE;
}

gboolean network_disconnected_idle(gpointer data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  // An idle that still runs after network_stop cleared the mutex does nothing.
  if (widgets->app_mutex != nullptr)
    network_set_disconnected(widgets);
  return G_SOURCE_REMOVE;
}

void network_set_connected(AppWidgets *widgets) {
  // GLib runs idles without the GDK lock, so it is taken here.
  gdk_threads_enter();
  account_login_at_startup(widgets);
  gdk_threads_leave();
}

void network_set_disconnected(AppWidgets *widgets) {
  if (widgets->tunelark == nullptr)
    return;
  // The sign-out saves the play queue from the store.
  gdk_threads_enter();
  stunelark_logout(widgets);
  gdk_threads_leave();
}
