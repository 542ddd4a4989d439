// The now-playing panel's posts into the main window's widgets: every post goes through one idle
// callback that takes the GDK lock, so any thread may post.
#include "ui/nowplaying.h"

#include <cmath>
#include <mutex>
#include <string>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/didl.h"
#include "app/core/item_kind.h"
#include "app/core/time_text.h"
#include "app/dbus/bus_call.h"
#include "app/dbus/dbus_service.h"
#include "app/renderer/renderer.h"
#include "app/dbus/notify.h"
#include "app/playback/playctl.h"
#include "app/playlist/playlist.h"
#include "ui/screens/nowplaying_view.h"
#include "ui/widgets/plovan_volume_bar.h"
#include "ui/widgets/skin.h"
#include "ui/window_handlers.h"
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"

namespace {

// Carries playback state to the now-playing widgets and button presses to the program's service.
// Buttons, position, tick, mute and volume each travel as a heap-allocated Post with its own idle
// run, while media descriptions share one slot in which the newest wins. Both idle callbacks take
// the GDK lock themselves, because GLib runs idle sources without it. Presses go the other way,
// over the session bus, and change no widget directly. Queued work holds a plain pointer to the
// record, which must outlive it.
constexpr const char *mute_faces[] = {"plv_npl_mute_btn_off.png", "plv_npl_mute_btn_on.png"};

// The kind decides how Post::value is read: a RendererState, seconds, nothing for kTick, a 0 or 1
// flag, or a volume from 0 to 100.
enum class PostKind { kButtons, kPosition, kTick, kMute, kVolume };

// Allocated in post and deleted by post_idle; the record it points to is only borrowed.
struct Post {
  AppWidgets *app;
  PostKind kind;
  int value;
};

// The newest media description waiting for the main loop; guarded by media_mutex, as is the
// record's media_changed_source while a post is pending.
std::mutex media_mutex;
std::string pending_media;
// Kept apart because a std::string cannot hold null: a null description blanks the labels, while
// one that lacks a field shows an "unknown" text.
bool pending_media_null = false;
// Written by kPosition and read by kTick, both in post_idle, so it needs no lock.
int last_position = 0;  // main thread

void set_text(GtkWidget *label, const char *text) {
  if (label != nullptr)
    plovan_label_set_text(PLOVAN_LABEL(label), text != nullptr ? text : "");
}

// A field of the description, or the text shown for a missing one.
void show_field(GtkWidget *label, const char *didl, gboolean (*get)(const char *, char **), const char *unknown) {
  // Starts as null so that the g_free below is valid even when the getter is not called.
  char *value = nullptr;
  if (didl != nullptr && get(didl, &value) && value != nullptr && *value != '\0')
    set_text(label, value);
  else
    set_text(label, app_text(unknown));
  g_free(value);
}

void show_media(AppWidgets *app, const char *didl) {
  // With an empty queue the description is ignored, whatever it holds, and neither the rewind
  // state nor the applet's metadata is sent.
  if (playlist_get_count() == 0) {
    for (GtkWidget *label : {app->title_label, app->artist_label, app->album_label})
      set_text(label, "");
    notify_playlist_data(app->osso, app->playlist_loaded.load());
    return;
  }
  int kind = didl != nullptr ? didl_get_kind(didl) : ITEM_KIND_NONE;
  // Only audio and service items have their album and artist read. For other kinds show_field gets
  // null, so both labels fall back to "plovan_unknown_media".
  bool media = kind == ITEM_KIND_AUDIO || stunelark_kind_is_service_item(kind);
  if (didl == nullptr) {
    for (GtkWidget *label : {app->title_label, app->artist_label, app->album_label})
      set_text(label, "");
  } else {
    show_field(app->title_label, didl, didl_get_title, "plovan_unknown_media");
    show_field(app->album_label, media ? didl : nullptr, didl_get_album, media ? "plovan_unknown_album" : "plovan_unknown_media");
    show_field(app->artist_label, media ? didl : nullptr, didl_get_artist, media ? "plovan_unknown_artist" : "plovan_unknown_media");
  }
  // Stations cannot be rewound.
  notify_rew_all(app->osso, kind != ITEM_KIND_ARTIST_STATION && kind != ITEM_KIND_CHANNEL);
  applet_send_metadata(app->osso);
}

gboolean media_idle(gpointer data) {
  auto *app = static_cast<AppWidgets *>(data);
  std::string didl;
  bool null;
  {
    // The lock covers only the hand-over and is released before the GDK lock is taken. Holding
    // both could deadlock with a thread that posts while it holds the GDK lock.
    std::lock_guard lock(media_mutex);
    didl = std::move(pending_media);
    null = pending_media_null;
    // Cleared together with taking the text, so a post that comes later starts a new run instead
    // of counting on this one.
    app->media_changed_source = 0;
  }
  gdk_threads_enter();
  show_media(app, null ? nullptr : didl.c_str());
  gdk_threads_leave();
  return FALSE;
}

void show_position(AppWidgets *app, int seconds, bool tell_applet) {
  char *text = time_seconds_to_string(seconds);
  if (tell_applet)
    applet_send_pos_update(app->osso, text);
  set_text(app->elapsed_label, text);
  g_free(text);
}

void set_face(GtkWidget *button, const char *face) {
  if (button != nullptr)
    plovan_button_set_image_file(PLOVAN_BUTTON(button), skin_path(face).c_str());
}

gboolean post_idle(gpointer data) {
  auto *post = static_cast<Post *>(data);
  gdk_threads_enter();
  switch (post->kind) {
    case PostKind::kButtons:
      // The face shows what a press would do: pause while playing, play in every other state.
      set_face(post->app->play_button,
               post->value == RENDERER_PLAYING ? "plv_pause_btn_sens.png" : "plv_play_btn_sens.png");
      break;
    case PostKind::kPosition:
      last_position = post->value;
      show_position(post->app, post->value, true);
      break;
    case PostKind::kTick:
      // Redraws the last known position without telling the applet; before any kPosition post that
      // is 0 seconds.
      show_position(post->app, last_position, false);
      break;
    case PostKind::kMute:
      set_face(post->app->mute_button, mute_faces[post->value != 0]);
      break;
    case PostKind::kVolume:
      // The adjustment is set as a fraction: 58 becomes 0.58, and 130 is clamped to 100 and
      // becomes 1.0.
      if (post->app->volume_bar != nullptr)
        gtk_adjustment_set_value(plovan_volume_bar_get_adjustment(post->app->volume_bar),
                                 CLAMP(post->value, 0, 100) / 100.0);
      break;
  }
  gdk_threads_leave();
  delete post;
  return FALSE;
}

void post(AppWidgets *app, PostKind kind, int value = 0) {
  // Idle sources of equal priority run in the order they were added, so posts from one thread take
  // effect in sequence.
  if (app != nullptr)
    g_idle_add(post_idle, new Post{app, kind, value});
}

// The transport buttons drive playback through the program's own service, as the applet does.
void send(AppWidgets *app, const char *member) {
  if (app != nullptr)
    bus_call_send(app->session_bus, {kServiceName, kServicePath, kServiceInterface, member});
}

}  // namespace

void nowplaying_prev(GtkWidget *, AppWidgets *app) {
  send(app, "prev");
}

void nowplaying_play_pause_clicked(GtkWidget *, AppWidgets *app) {
  // An empty queue sends nothing. Any state other than RENDERER_STOPPED sends "pause", not just
  // RENDERER_PLAYING.
  if (playlist_get_count() > 0)
    send(app, renderer_get_state() != RENDERER_STOPPED ? "pause" : "play");
}

void nowplaying_stop(GtkWidget *, AppWidgets *app) {
  send(app, "stop");
}

void nowplaying_next(GtkWidget *, AppWidgets *app) {
  if (app == nullptr)
    return;
  // Set before the message goes out, so the flag is already in place when "next" is handled.
  app->skip_pressed = TRUE;
  send(app, "next");
}

int nowplaying_get_volume(AppWidgets *app) {
  if (app == nullptr || app->volume_bar == nullptr)
    return 0;
  GtkAdjustment *adjustment = plovan_volume_bar_get_adjustment(app->volume_bar);
  // Rounded: a value set as volume / 100 may read back a hair below it (0.58 * 100 < 58).
  return adjustment != nullptr ? static_cast<int>(lround(gtk_adjustment_get_value(adjustment) * 100)) : 0;
}

gboolean nowplaying_init_volume(AppWidgets *app) {
  nowplaying_set_volume(app, playctl_get_volume());
  nowplaying_set_mute(app, playctl_get_mute());
  return TRUE;
}

void nowplaying_post_media_changed(AppWidgets *app, const char *didl) {
  if (app == nullptr)
    return;
  // Only the newest description is shown: a later post replaces the text an earlier one left.
  std::lock_guard lock(media_mutex);
  pending_media = didl != nullptr ? didl : "";
  pending_media_null = didl == nullptr;
  // A non-zero id means a run is pending and will pick up the new text: of three quick posts only
  // the third is shown. The lock is held across g_idle_add, or media_idle could clear the id
  // before it is stored here, and the stale id would block later posts.
  if (app->media_changed_source == 0)
    app->media_changed_source = g_idle_add(media_idle, app);
}

void nowplaying_update_buttons(AppWidgets *app, RendererState state) {
  post(app, PostKind::kButtons, state);
}

void nowplaying_set_position(AppWidgets *app, int seconds) {
  post(app, PostKind::kPosition, seconds);
}

void nowplaying_tick(AppWidgets *app) {
  post(app, PostKind::kTick);
}

void nowplaying_set_mute(AppWidgets *app, gboolean mute) {
  post(app, PostKind::kMute, mute ? 1 : 0);
}

void nowplaying_set_volume(AppWidgets *app, int volume) {
  post(app, PostKind::kVolume, volume);
}

// The first window has no rating controls and no full-screen art.
void nowplaying_set_rating(AppWidgets *, int) {}
void nowplaying_show_rating(AppWidgets *, gboolean) {}
void nowplaying_art_fullscreen(AppWidgets *) {}
