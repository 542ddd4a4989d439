// The posting functions: any thread copies its arguments into a record, and an idle callback on
// the main loop applies it under the GDK lock. The idle's destroy-notify frees the record, so a
// post removed before it ran leaks nothing.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/app_record.h"
#include "app/core/time_text.h"
#include "app/device/device_state.h"
#include "app/dbus/notify.h"
#include "app/playback/playctl.h"
#include "app/renderer/renderer.h"
#include "app/renderer/renderer_transport.h"
#include "ui/nowplaying.h"
#include "ui/nowplaying/panel.h"

namespace {

// Guards AppWidgets::media_changed_source, which the transport thread and the main thread both
// read and write.
std::mutex media_mutex;

int last_position = 0;  // seconds; main thread

// The newest volume given to the bar, 0 to 100. Every pending post shows it, so that an older
// post that runs late never takes the bar back. Read from any thread; written under
// volume_mutex.
std::atomic<int> newest_volume{0};

// Makes a volume's look at the renderer's queue and its store one step: a key queues its request
// before it shows the value, so an applied volume that found no newer request queued is stored
// before that key's value, never after it. Taken before the renderer's queue lock, never after.
std::mutex volume_mutex;

// Whether a volume request waits in the renderer's queue: one made after the volume being applied.
bool newer_volume_queued() {
  const std::vector<RendererRequestCode> pending = renderer_transport_pending();
  return std::find(pending.begin(), pending.end(), RENDERER_REQ_VOLUME) != pending.end();
}

// Posts `record`; its apply() runs under the GDK lock, and its unlocked(), when it has one,
// just before, outside it. Returns the idle's id.
template <typename Record>
guint post(Record record) {
  auto run = [](gpointer data) -> gboolean {
    auto *r = static_cast<Record *>(data);
    if constexpr (requires { r->unlocked(); })
      r->unlocked();
    gdk_threads_enter();
    r->apply();
    gdk_threads_leave();
    return FALSE;
  };
  auto free = [](gpointer data) { delete static_cast<Record *>(data); };
  return g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run, new Record(std::move(record)), free);
}

struct MediaChanged {
  AppWidgets *app;
  std::string didl;
  bool none;  // no description
  void apply() {
    {
      // Forget the id only while it is still ours: a newer post may have replaced it.
      std::lock_guard lock(media_mutex);
      if (app->media_changed_source == g_source_get_id(g_main_current_source()))
        app->media_changed_source = 0;
    }
    nowplaying_show_media(app, none ? nullptr : didl.c_str());
  }
};

struct Buttons {
  AppWidgets *app;
  RendererState state;
  void apply() { nowplaying_show_buttons(app, state); }
};

// Shows `seconds` in the elapsed label and the position bar.
void show_position(AppWidgets *app, int seconds, const char *text) {
  const int duration = renderer_get_duration();
  panel_set_text(app->elapsed_label, text);
  panel_set_bar_value(app->position_bar, duration > 0 ? static_cast<double>(seconds) / duration : 0.0);
}

char *position_text(int seconds) {
  char *text = time_seconds_to_string(seconds);
  return text != nullptr ? text : g_strdup("00:00");
}

struct Position {
  AppWidgets *app;
  int seconds;
  char *text = nullptr;
  void unlocked() {
    text = position_text(seconds);
    last_position = seconds;
    applet_send_pos_update(app->osso, text);
  }
  // Only while the panel can be seen; 0 always, so that a new item starts clean.
  void apply() {
    if (seconds == 0 || (!app->not_topmost && inactivity_get() != 1))
      show_position(app, seconds, text);
    g_free(text);
  }
};

struct Tick {
  AppWidgets *app;
  void apply() {
    char *text = position_text(last_position);
    show_position(app, last_position, text);
    g_free(text);
  }
};

struct Volume {
  AppWidgets *app;
  void apply() { panel_set_bar_value(app->volume_bar, newest_volume / 100.0); }
};

struct Mute {
  AppWidgets *app;
  bool mute;
  void apply() { panel_show_mute(app, mute); }
};

struct Rating {
  AppWidgets *app;
  int rating;
  void apply() { nowplaying_show_rating_value(app, rating); }
};

}  // namespace

void nowplaying_post_media_changed(AppWidgets *app, const char *didl) {
  if (app == nullptr)
    return;
  std::lock_guard lock(media_mutex);
  if (app->media_changed_source != 0)
    g_source_remove(app->media_changed_source);
  app->media_changed_source = post(MediaChanged{app, didl != nullptr ? didl : "", didl == nullptr});
}

void nowplaying_update_buttons(AppWidgets *app, RendererState state) {
  if (app != nullptr)
    post(Buttons{app, state});
}

void nowplaying_set_position(AppWidgets *app, int seconds) {
  if (app != nullptr)
    post(Position{app, seconds});
}

void nowplaying_tick(AppWidgets *app) {
  if (app != nullptr)
    post(Tick{app});
}

void nowplaying_set_volume(AppWidgets *app, int volume) {
  if (app == nullptr)
    return;
  {
    // An applied volume with a newer request queued is an echo of an older choice: the bar keeps
    // what the user set last (a key shows it at once), and the newer request's own post follows.
    std::lock_guard lock(volume_mutex);
    if (newer_volume_queued())
      return;
    newest_volume = CLAMP(volume, 0, 100);
  }
  post(Volume{app});
}

void nowplaying_show_volume(AppWidgets *app, int volume) {
  if (app == nullptr)
    return;
  {
    std::lock_guard lock(volume_mutex);
    newest_volume = CLAMP(volume, 0, 100);
  }
  Volume{app}.apply();
}

void nowplaying_set_mute(AppWidgets *app, gboolean mute) {
  if (app != nullptr)
    post(Mute{app, mute != FALSE});
}

void nowplaying_set_rating(AppWidgets *app, int rating) {
  if (app != nullptr)
    post(Rating{app, rating});
}

gboolean nowplaying_init_volume(AppWidgets *app) {
  nowplaying_set_volume(app, playctl_get_volume());
  nowplaying_set_mute(app, playctl_get_mute());
  return TRUE;
}
