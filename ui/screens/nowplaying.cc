// The now-playing panel in plain labels: every post goes through one idle callback that takes
// the GDK lock, so any thread may post.
#include "ui/nowplaying.h"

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
#include "ui/widgets/plovan_button.h"
#include "ui/widgets/plovan_label.h"

namespace {

// The panel's widgets; main thread (or the GDK lock).
struct Panel {
  GtkWidget *title, *artist, *album, *position, *state, *volume;
};
Panel panel;
int shown_volume = 0;
gboolean shown_mute = FALSE;

enum class PostKind { kButtons, kPosition, kTick, kMute, kVolume };

struct Post {
  AppWidgets *app;
  PostKind kind;
  int value;
};

// The newest media description waiting for the main loop; guarded by media_mutex, as is the
// record's media_changed_source while a post is pending.
std::mutex media_mutex;
std::string pending_media;
bool pending_media_null = false;
int last_position = 0;  // main thread

void set_text(GtkWidget *label, const char *text) {
  if (label != nullptr)
    plovan_label_set_text(PLOVAN_LABEL(label), text != nullptr ? text : "");
}

// A field of the description, or the text shown for a missing one.
void show_field(GtkWidget *label, const char *didl, gboolean (*get)(const char *, char **), const char *unknown) {
  char *value = nullptr;
  if (didl != nullptr && get(didl, &value) && value != nullptr && *value != '\0')
    set_text(label, value);
  else
    set_text(label, app_text(unknown));
  g_free(value);
}

void show_media(AppWidgets *app, const char *didl) {
  if (playlist_get_count() == 0) {
    for (GtkWidget *label : {panel.title, panel.artist, panel.album})
      set_text(label, "");
    notify_playlist_data(app->osso, app->playlist_loaded.load());
    return;
  }
  int kind = didl != nullptr ? didl_get_kind(didl) : ITEM_KIND_NONE;
  bool media = kind == ITEM_KIND_AUDIO || stunelark_kind_is_service_item(kind);
  if (didl == nullptr) {
    for (GtkWidget *label : {panel.title, panel.artist, panel.album})
      set_text(label, "");
  } else {
    show_field(panel.title, didl, didl_get_title, "plovan_unknown_media");
    show_field(panel.album, media ? didl : nullptr, didl_get_album, media ? "plovan_unknown_album" : "plovan_unknown_media");
    show_field(panel.artist, media ? didl : nullptr, didl_get_artist, media ? "plovan_unknown_artist" : "plovan_unknown_media");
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
    std::lock_guard lock(media_mutex);
    didl = std::move(pending_media);
    null = pending_media_null;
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
  set_text(panel.position, text);
  g_free(text);
}

void show_volume() {
  if (panel.volume == nullptr)
    return;
  gchar *text = shown_mute ? g_strdup("vol --") : g_strdup_printf("vol %d", shown_volume);
  set_text(panel.volume, text);
  g_free(text);
}

gboolean post_idle(gpointer data) {
  auto *post = static_cast<Post *>(data);
  gdk_threads_enter();
  switch (post->kind) {
    case PostKind::kButtons:
      set_text(panel.state, renderer_state_text(static_cast<RendererState>(post->value)));
      break;
    case PostKind::kPosition:
      last_position = post->value;
      show_position(post->app, post->value, true);
      break;
    case PostKind::kTick:
      show_position(post->app, last_position, false);
      break;
    case PostKind::kMute:
      shown_mute = post->value != 0;
      show_volume();
      break;
    case PostKind::kVolume:
      shown_volume = CLAMP(post->value, 0, 100);
      show_volume();
      break;
  }
  gdk_threads_leave();
  delete post;
  return FALSE;
}

void post(AppWidgets *app, PostKind kind, int value = 0) {
  if (app != nullptr)
    g_idle_add(post_idle, new Post{app, kind, value});
}

// The transport buttons drive playback through the program's own service, as the applet does.
struct Transport {
  const char *label;
  const char *member;
};
constexpr Transport kTransport[] = {{"|<", "prev"}, {">", "play"}, {"||", "pause"}, {"[]", "stop"}, {">|", "next"}};

void transport_clicked(GtkWidget *button, AppWidgets *app) {
  const char *member = static_cast<const char *>(g_object_get_data(G_OBJECT(button), "member"));
  if (g_strcmp0(member, "next") == 0)
    app->skip_pressed = TRUE;
  bus_call_send(app->session_bus, {kServiceName, kServicePath, kServiceInterface, member});
}

GtkWidget *label_new(int width) {
  GtkWidget *label = plovan_label_new("");
  gtk_widget_set_size_request(label, width, 28);
  return label;
}

}  // namespace

GtkWidget *nowplaying_view_new(AppWidgets *app) {
  GtkWidget *row = gtk_hbox_new(FALSE, 6);
  GtkWidget *texts = gtk_vbox_new(FALSE, 0);
  GtkWidget *names = gtk_hbox_new(FALSE, 6);
  panel = {label_new(220), label_new(130), label_new(130), label_new(70), label_new(80), label_new(80)};
  for (GtkWidget *label : {panel.title, panel.artist, panel.album})
    gtk_box_pack_start(GTK_BOX(names), label, FALSE, FALSE, 0);
  GtkWidget *status = gtk_hbox_new(FALSE, 6);
  for (GtkWidget *label : {panel.position, panel.state, panel.volume})
    gtk_box_pack_start(GTK_BOX(status), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(texts), names, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(texts), status, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
  GdkColor background;
  gdk_color_parse("#5A92A5", &background);
  for (const Transport &transport : kTransport) {
    GtkWidget *button = plovan_button_new_with_label(transport.label, 44, 40, &background);
    g_object_set_data(G_OBJECT(button), "member", const_cast<char *>(transport.member));
    g_signal_connect(button, "clicked", G_CALLBACK(transport_clicked), app);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
  }
  set_text(panel.position, "00:00");
  set_text(panel.state, renderer_state_text(RENDERER_STOPPED));
  return row;
}

void nowplaying_view_forget() {
  panel = {};
  std::lock_guard lock(media_mutex);
  pending_media.clear();
}

int nowplaying_get_volume() {
  return shown_volume;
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
