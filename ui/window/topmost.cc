// The window's reaction to becoming, or ceasing to be, the window the user sees, to a theme
// change, and to a press on the disabled next button.
#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/item_kind.h"
#include "app/device/device_state.h"
#include "app/playback/station_skips.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "platform/hildon/hildon_program.h"
#include "ui/banner.h"
#include "ui/interface.h"

void interface_topmost_changed(HildonProgram *program, GParamSpec *, AppWidgets *app) {
  if (app == nullptr)
    return;
  if (hildon_program_get_is_topmost(program))
    interface_topmost_acquire(app);
  else
    interface_topmost_lose(app);
}

void interface_topmost_acquire(AppWidgets *app) {
  if (app == nullptr)
    return;
  inactivity_leave(app);
  if (app->art_zoomed)
    display_blanking_pause_start(app);
  app->not_topmost = FALSE;
  // A theme change while hidden reset the windows' backgrounds.
  if (app->skin_stale) {
    app->skin_stale = FALSE;
    interface_apply_skin(app);
  }
}

void interface_topmost_lose(AppWidgets *app) {
  if (app == nullptr)
    return;
  int kind = renderer_get_kind();
  inactivity_enter(app);
  display_blanking_pause_stop();
  // Video cannot be seen behind another window; audio plays on.
  if (renderer_get_state() == RENDERER_PLAYING && kind == ITEM_KIND_VIDEO)
    renderer_request_pause(app);
  app->not_topmost = TRUE;
}

void interface_style_set(GtkWidget *, GtkStyle *, AppWidgets *app) {
  if (app != nullptr)
    app->skin_stale = TRUE;
}

void interface_next_insensitive_press(GtkWidget *, gpointer) {
  const char *text = playlist_get_count() < 1   ? "plovan_not_available"
                     : stunelark_is_skip_enabled() ? "plovan_no_more_channels"
                                                   : "plovan_skip_banned";
  banner_show_information(app_text(text));
}
