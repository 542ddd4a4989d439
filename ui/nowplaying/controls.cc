// The panel's transport buttons and bars. They do not drive playback themselves: they call the
// program's own D-Bus service, as the applet and the remote do, and its handler queues the
// renderer's requests.
#include "app/core/app_record.h"
#include "app/core/time_text.h"
#include "app/playback/playctl.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "ui/nowplaying.h"
#include "ui/nowplaying/panel.h"

namespace {

// The user acted: the run of tracks played without a touch starts again.
void transport(AppWidgets *app, const char *member) {
  stunelark_reset_play_counter();
  if (member != nullptr)
    nowplaying_call(app, member);
}

// The position the bar points at, in whole seconds of the current item.
int bar_seconds(AppWidgets *app) {
  return static_cast<int>(renderer_get_duration() * panel_bar_value(app->position_bar));
}

}  // namespace

void nowplaying_prev(GtkWidget *, AppWidgets *app) {
  transport(app, "prev");
}

void nowplaying_play_pause_clicked(GtkWidget *, AppWidgets *app) {
  const char *member = nullptr;
  if (playlist_get_count() > 0)
    member = renderer_get_state() != RENDERER_STOPPED ? "pause" : "play";
  transport(app, member);
}

void nowplaying_stop(GtkWidget *, AppWidgets *app) {
  transport(app, "stop");
}

void nowplaying_next(GtkWidget *, AppWidgets *app) {
  if (app != nullptr)
    app->skip_pressed = TRUE;
  transport(app, "next");
}

void nowplaying_mute_clicked(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  const gboolean mute = playctl_get_mute() ? FALSE : TRUE;
  nowplaying_call(app, "set_mute", {BusArg::boolean(mute)});
  panel_show_mute(app, mute);
}

void nowplaying_volume_changed(GtkWidget *, AppWidgets *app) {
  nowplaying_call(app, "set_volume", {BusArg::int32(nowplaying_get_volume(app))});
}

void nowplaying_position_moved(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  char *text = time_seconds_to_string(bar_seconds(app));
  panel_set_text(app->elapsed_label, text != nullptr ? text : "00:00");
  g_free(text);
}

void nowplaying_position_released(GtkWidget *, AppWidgets *app) {
  if (app != nullptr)
    nowplaying_call(app, "set_position", {BusArg::int32(bar_seconds(app))});
}
