// Keeps the display lit while the album art fills the screen.
#include "app/core/app_record.h"
#include "app/device/device_state.h"
#include "platform/osso/osso_device.h"

namespace {

constexpr guint kDefaultInterval = 50000;

// Main thread only.
guint interval = kDefaultInterval;
guint timer = 0;

gboolean pause_again(gpointer data) {
  osso_display_blanking_pause(static_cast<AppWidgets *>(data)->osso);
  // TRUE keeps the timeout repeating.
  return TRUE;
}

}  // namespace

void display_blanking_pause_start(AppWidgets *app) {
  if (app == nullptr || app->osso == nullptr)
    return;
  osso_display_blanking_pause(app->osso);
  // A second start asks again at once but keeps the running timer, which holds the first call's
  // record until stopped.
  if (timer == 0)
    timer = g_timeout_add(interval, pause_again, app);
}

void display_blanking_pause_stop() {
  if (timer != 0)
    g_source_remove(timer);
  timer = 0;
}

// A running timer keeps its period; the new one applies from the next start after a stop.
void display_blanking_pause_set_interval(guint milliseconds) {
  interval = milliseconds != 0 ? milliseconds : kDefaultInterval;
}
