// Playback control: each operation on the current item goes to the handler of its kind's row.
#include "app/playback/playctl.h"

#include <gdk/gdk.h>

#include <climits>
#include <mutex>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/item_kind.h"
#include "app/dbus/bus_call.h"
#include "app/playback/playback_settings.h"
#include "app/playback/stunelark_playback.h"
#include "app/renderer/renderer.h"
#include "platform/osso/osso_context.h"
#include "ui/banner.h"
#include "ui/nowplaying.h"

namespace {

constexpr int kSeekTimeoutMs = 5000;

// Guards volume and mute.
std::mutex settings_mutex;
int volume = kDefaultVolume;
gboolean mute = FALSE;

// The platform media server, which plays the audio items that do not come from the service.
BusCall media_call(const char *member, bool no_reply = true, bool flush = true) {
  return {"com.sivra.osso_media_server",
          "/com/sivra/osso_media_server",
          "com.sivra.osso_media_server.music",
          member,
          no_reply,
          false,
          flush};
}

DBusConnection *media_connection(AppWidgets *widgets) {
  return osso_get_dbus_connection(widgets->osso);
}

gboolean media_play(AppWidgets *widgets) {
  char *address = nullptr;
  if (!renderer_get_uri(&address)) {
    banner_show_information(app_text("plovan_object_not_found"));
    return FALSE;
  }
  // The server answers, but nobody waits for it.
  gboolean sent = bus_call_send(media_connection(widgets), media_call("play_media", false), {BusArg::string(address)});
  g_free(address);
  return sent;
}

gboolean media_stop(AppWidgets *widgets) {
  return bus_call_send(media_connection(widgets), media_call("stop"));
}

gboolean media_pause(AppWidgets *widgets) {
  return bus_call_send(media_connection(widgets), media_call("pause"));
}

gboolean media_mute(AppWidgets *widgets, gboolean flag) {
  return bus_call_send(media_connection(widgets), media_call("mute", true, false), {BusArg::boolean(flag)});
}

// Waits up to 5 s for the server's answer (transport thread).
gboolean media_seek(AppWidgets *widgets, int seconds) {
  DBusConnection *connection = media_connection(widgets);
  if (connection == nullptr)
    return FALSE;
  // Milliseconds must fit an int32.
  dbus_int32_t ms = CLAMP(seconds, 0, INT32_MAX / 1000) * 1000;
  DBusMessage *call = bus_call_new(media_call("seek", false), {BusArg::int32(1), BusArg::int32(ms)});
  if (call == nullptr)
    return FALSE;
  DBusError error;
  dbus_error_init(&error);
  DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, kSeekTimeoutMs, &error);
  dbus_message_unref(call);
  dbus_error_free(&error);
  if (reply == nullptr)
    return FALSE;
  dbus_message_unref(reply);
  return TRUE;
}

// An image is shown full screen instead of played.
gboolean image_show(AppWidgets *widgets) {
  renderer_set_state(widgets, RENDERER_STOPPED);
  gdk_threads_enter();
  char *didl = nullptr;
  renderer_get_media(&didl);
  nowplaying_art_fullscreen(widgets);
  nowplaying_post_media_changed(widgets, didl);
  g_free(didl);
  gdk_threads_leave();
  return FALSE;
}

gboolean image_stop(AppWidgets *widgets) {
  renderer_set_state(widgets, RENDERER_STOPPED);
  return TRUE;
}

gboolean refuse(AppWidgets *) {
  return FALSE;
}
gboolean accept(AppWidgets *) {
  return TRUE;
}
gboolean refuse_seek(AppWidgets *, int) {
  return FALSE;
}
gboolean refuse_volume(AppWidgets *, int) {
  return FALSE;
}

// What each operation does for one group of kinds.
struct KindHandlers {
  gboolean (*play)(AppWidgets *);
  gboolean (*stop)(AppWidgets *);
  gboolean (*pause)(AppWidgets *);
  gboolean (*seek)(AppWidgets *, int seconds);
  gboolean (*mute)(AppWidgets *, gboolean flag);
  gboolean (*volume)(AppWidgets *, int volume);
};

constexpr KindHandlers service_item{stunelark_play, stunelark_stop,     stunelark_pause,
                                    refuse_seek,    stunelark_set_mute, stunelark_set_volume};
constexpr KindHandlers media_audio{media_play, media_stop, media_pause, media_seek, media_mute, refuse_volume};
constexpr KindHandlers image{image_show, image_stop, refuse, refuse_seek, media_mute, refuse_volume};
constexpr KindHandlers video{refuse, refuse, refuse, refuse_seek, media_mute, refuse_volume};
constexpr KindHandlers other{refuse, accept, refuse, refuse_seek, media_mute, refuse_volume};

const KindHandlers &handlers_for(int kind) {
  if (stunelark_kind_is_service_item(kind))
    return service_item;
  switch (kind) {
    case ITEM_KIND_AUDIO:
      return media_audio;
    case ITEM_KIND_IMAGE:
      return image;
    case ITEM_KIND_VIDEO:
      return video;
    default:
      return other;
  }
}

const KindHandlers &current() {
  return handlers_for(renderer_get_kind());
}

}  // namespace

int playctl_get_volume() {
  std::lock_guard lock(settings_mutex);
  return volume;
}

gboolean playctl_get_mute() {
  std::lock_guard lock(settings_mutex);
  return mute;
}

gboolean playctl_play(AppWidgets *widgets) {
  return widgets != nullptr && current().play(widgets);
}

gboolean playctl_stop(AppWidgets *widgets) {
  return widgets != nullptr && current().stop(widgets);
}

std::mutex &playctl_pause_lock() {
  static std::mutex lock;
  return lock;
}

gboolean playctl_pause(AppWidgets *widgets) {
  std::lock_guard lock(playctl_pause_lock());
  // The state toggled is the one the pause found: a resume's grant comes on the main loop, which
  // may set the playing state before the toggle, and the toggle would then pause the renderer
  // while the track plays.
  const RendererState found = renderer_get_state();
  if (widgets == nullptr || !current().pause(widgets))
    return FALSE;
  renderer_set_state(widgets, found == RENDERER_PAUSED ? RENDERER_PLAYING : RENDERER_PAUSED);
  return TRUE;
}

gboolean playctl_seek(AppWidgets *widgets, int seconds) {
  return widgets != nullptr && current().seek(widgets, seconds);
}

gboolean playctl_set_mute(AppWidgets *widgets, gboolean flag) {
  {
    std::lock_guard lock(settings_mutex);
    mute = flag ? TRUE : FALSE;
  }
  return widgets != nullptr && current().mute(widgets, flag ? TRUE : FALSE);
}

gboolean playctl_set_volume(AppWidgets *widgets, int value) {
  value = CLAMP(value, 0, 100);
  {
    std::lock_guard lock(settings_mutex);
    volume = value;
  }
  // GConf belongs to the main thread.
  settings_save_later(widgets);
  // Whoever asked (a key, the bar, the applet or the remote through the own service), the bar
  // shows the volume and the keys step from it.
  if (widgets != nullptr)
    nowplaying_set_volume(widgets, value);
  return widgets != nullptr && current().volume(widgets, value);
}
