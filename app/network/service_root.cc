/*
 * Turns reports of the service's presence into changes of the browse list. The callers pass only a
 * name and a state, so the record comes from a global that app_set_global must have set; before
 * that, reports are dropped. An addition is queued as an idle, a removal is posted.
 */
#include "app/network/service_root.h"

#include <atomic>
#include <cstring>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/item_kind.h"
#include "app/server/server.h"

namespace {

constexpr const char *kServiceId = "TunelarkService";

// Written once at start-up (main thread), read by any thread.
std::atomic<AppWidgets *> global{nullptr};

bool is_service(const char *name) {
  return name != nullptr && std::strcmp(name, kServiceServerName) == 0;
}

}  // namespace

void app_set_global(AppWidgets *widgets) {
  global = widgets;
}

void server_list_add_service_root(const char *name) {
  AppWidgets *widgets = global;
  // The mutex is only tested, not locked: service_presence_changed already holds it here, and a
  // GMutex is not recursive.
  if (!is_service(name) || widgets == nullptr || widgets->app_mutex == nullptr)
    return;
  ServerAddRecord *record = server_add_record_new(widgets, app_text("plovan_tunelark_service_root"),
                                                  ITEM_KIND_SERVICE_ROOT, kServiceId, name, kServiceUdn, 1);
  g_idle_add(server_add_server_idle, record);
}

void service_presence_changed(const char *name, int state) {
  AppWidgets *widgets = global;
  if (widgets == nullptr)
    return;
  GMutex *mutex = widgets->app_mutex;
  if (mutex != nullptr)
    g_mutex_lock(mutex);
  server_busy(widgets, TRUE);
  // Any other state only raises and lowers the busy indicator.
  if (state == 0 || state == 1)
    server_list_add_service_root(name);
  else if ((state == 2 || state == 3) && is_service(name))
    server_post_remove_server(widgets, app_text("plovan_tunelark_service_root"), name, kServiceUdn);
  server_busy(widgets, FALSE);
  if (mutex != nullptr)
    g_mutex_unlock(mutex);
}
