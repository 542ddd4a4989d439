// The platform's memory-low and inactivity indications.
#include "app/core/app_record.h"
#include "app/device/device_state.h"
#include "app/server/server.h"
#include "platform/osso/osso_device.h"

namespace {

// Memory low and system inactivity; shutdown and saving are the settings' own registration.
constexpr osso_hw_state_t kMask = {FALSE, FALSE, TRUE, TRUE};

// Main thread only.
int inactive = 0;

}  // namespace

gboolean hw_state_register(AppWidgets *app) {
  if (app == nullptr || app->osso == nullptr)
    return FALSE;
  return osso_hw_set_event_cb(app->osso, &kMask, hw_state_changed, app) == OSSO_OK;
}

gboolean hw_state_unregister(AppWidgets *app) {
  if (app == nullptr || app->osso == nullptr)
    return FALSE;
  return osso_hw_unset_event_cb(app->osso, &kMask) == OSSO_OK;
}

void hw_state_changed(osso_hw_state_t *state, gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  if (state == nullptr || app == nullptr)
    return;
  // A plain main-loop callback: GTK does not hold the GDK lock for it.
  gdk_threads_enter();
  if (state->system_inactivity_ind)
    inactivity_enter(app);
  else
    inactivity_leave(app);
  if (state->memory_low_ind) {
    // The worker may be inside a page that waits for the lock; let it finish first.
    gdk_threads_leave();
    server_cancel_browse(TRUE);
    gdk_threads_enter();
    server_clear(app, nullptr);
  }
  gdk_threads_leave();
}

int inactivity_get() {
  return inactive;
}

void inactivity_enter(AppWidgets *) {
  if (inactive == 0)
    inactive = 1;
}

void inactivity_leave(AppWidgets *) {
  if (inactive == 1)
    inactive = 0;
}
