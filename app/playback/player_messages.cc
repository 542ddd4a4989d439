// The player's messages: one row per code, and the count of tracks played in a row.
#include <gconf/gconf-client.h>
#include <gdk/gdk.h>

#include <atomic>
#include <cstdlib>

#include "app/core/app_record.h"
#include "app/core/app_text.h"
#include "app/core/item_kind.h"
#include "app/dbus/notify.h"
#include "app/dbus/remote_commands.h"
#include "app/playback/playback_glue.h"
#include "app/playback/stunelark_playback.h"
#include "app/playlist/playlist.h"
#include "app/renderer/renderer.h"
#include "client/session.h"
#include "client/settings.h"
#include "client/tunelark.h"
#include "ui/banner.h"
#include "ui/nowplaying.h"

namespace {

constexpr int kPlayCountDefault = 30;
constexpr int kPlayCountMaximum = 100;

std::atomic<AppWidgets *> app{nullptr};
std::atomic<int> play_count{kPlayCountDefault};  // tracks in a row before playback stops itself
std::atomic<int> play_counter{0};                // tracks ended in a row since the last user action

std::string play_count_key() { return std::string(kTunelarkGConfDir) + "/play_count"; }

// What a message handler gets.
struct Message {
  AppWidgets *widgets;
  TunelarkClient *client;  // may be NULL
  TunelarkPlayer *player;
  const char *text;  // the payload of the codes that carry a text
  void *payload;
};

void remove_progress() { banner_show_progress(-1.0, nullptr); }

// Lets late buffering messages of a player that is being stopped pass without bringing the
// progress banner back. Without a player nothing counts as stopping.
bool stopping(const Message &m) { return m.player != nullptr && m.player->stop_flag; }

// The fixed steps before any level is known: 0.1 once the session has started, 0.2 once the track
// is set. The levels in buffering() go on from 0.2.
void buffering_step(const Message &m, float fraction) {
  if (stopping(m))
    return;
  banner_show_progress(fraction, app_text("plovan_buffering"));
  applet_send_buffer_update(m.widgets->osso, fraction);
}

void tell_error(const Message &m, const char *text) {
  banner_show_information(text);
  notify_error_all(m.widgets->osso, text, FALSE);
}

// The session or the track could not be started.
void start_failed(const Message &m, const char *id) {
  remove_progress();
  tell_error(m, app_text(id));
  if (m.player != nullptr)
    tunelark_player_stop(m.player);
  renderer_request_stop(m.widgets);
  remove_progress();
}

// The track ended by itself (main loop): the next one, or the stop after play_count in a row.
void track_ended(const Message &m) {
  gdk_threads_enter();
  // Counted before the other cases, so the limit also ends stations and repeating lists. With
  // play_count 30, the 30th end in a row stops playback. The test is >= because
  // stunelark_set_play_count may put the limit below the counter: at counter 10 and a new limit of
  // 5, the next end gives 11 and stops.
  if (++play_counter >= play_count) {
    remote_stop(m.widgets);
    play_counter = 0;
  } else if (item_kind_is_station(renderer_get_kind())) {
    // Tested before the end of the playlist, so a station goes on even as the last entry.
    renderer_play_current(m.widgets);  // the station's next track
  } else if (playlist_is_at_end(m.widgets) && playlist_get_repeat() == PLAYLIST_REPEAT_OFF) {
    // With any repeat mode other than off, the end of the list goes to renderer_auto_advance as
    // well.
    remote_stop(m.widgets);
  } else {
    renderer_auto_advance(m.widgets);
  }
  gdk_threads_leave();
}

// Shows a refill only once the level has dropped below 0.9. From then on the client's flag lets
// higher levels through too, so the bar can run on to the end, until buffering_done clears the
// flag. Without a client there is no flag, and levels from 0.9 up are ignored.
void buffering(const Message &m) {
  if (stopping(m))
    return;
  // g_ascii_strtod expects a decimal point in every locale; strtod would read "0.5" as 0 where the
  // locale uses a comma.
  double level = g_ascii_strtod(m.text, nullptr);
  bool refilling = m.client != nullptr && m.client->buffering;
  if (!refilling && level >= 0.9)
    return;
  if (m.client != nullptr)
    m.client->buffering = true;
  // Maps levels 0 to 1 onto 0.2 to 1, above the two fixed steps: 0 gives 0.2, 0.5 gives 0.6 and 1
  // gives 1.
  float fraction = static_cast<float>(level / 1.25 + 0.2);
  banner_show_progress(fraction, app_text("plovan_buffering"));
  applet_send_buffer_update(m.widgets->osso, fraction);
}

void buffering_done(const Message &m) {
  if (m.client != nullptr)
    m.client->buffering = false;
  // Not a fraction like the values sent while buffering, but a value far above them.
  applet_send_buffer_update(m.widgets->osso, 200.0f);
  remove_progress();
}

struct MessageRow {
  int code;
  // When set, stunelark_message_callback drops a message with a NULL payload, so the handler may
  // read the text unchecked.
  bool needs_text;
  void (*handle)(const Message &m);
};

const MessageRow message_rows[] = {
    {TUNELARK_PLAYER_MESSAGE_ERROR, true,
     [](const Message &m) {
       remove_progress();
       tell_error(m, m.text);
       renderer_request_stop(m.widgets);
     }},
    {TUNELARK_PLAYER_MESSAGE_WARNING, true, [](const Message &m) { tell_error(m, m.text); }},
    {TUNELARK_PLAYER_MESSAGE_EOS, false, track_ended},
    {TUNELARK_PLAYER_MESSAGE_POSITION, true,
     [](const Message &m) { nowplaying_set_position(m.widgets, static_cast<int>(std::strtol(m.text, nullptr, 10))); }},
    {TUNELARK_PLAYER_MESSAGE_BUFFERING, true, buffering},
    {TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE, false, buffering_done},
    {TUNELARK_PLAYER_MESSAGE_SESSION_STARTED, false, [](const Message &m) { buffering_step(m, 0.1f); }},
    {TUNELARK_PLAYER_MESSAGE_SESSION_START_FAILED, false,
     [](const Message &m) { start_failed(m, "plovan_tunelark_session_start_failed"); }},
    {TUNELARK_PLAYER_MESSAGE_TRACK_SET, false, [](const Message &m) { buffering_step(m, 0.2f); }},
    {TUNELARK_PLAYER_MESSAGE_SET_TRACK_FAILED, false,
     [](const Message &m) { start_failed(m, "plovan_tunelark_session_set_track_failed"); }},
    {TUNELARK_PLAYER_MESSAGE_STOPPED, false,
     [](const Message &m) { renderer_request_report(static_cast<TunelarkMeteringInfo *>(m.payload)); }},
};

}  // namespace

AppWidgets *stunelark_app() { return app; }

void stunelark_set_app(AppWidgets *widgets) { app = widgets; }

void play_count_load(GConfClient *client) {
  int count = client != nullptr ? gconf_client_get_int(client, play_count_key().c_str(), nullptr) : 0;
  // A missing or unreadable key reads as 0 and so gives the default. Values out of range are not
  // clamped here: 101 gives 30, not 100.
  play_count = count >= 1 && count <= kPlayCountMaximum ? count : kPlayCountDefault;
  play_counter = 0;
}

void stunelark_reset_play_counter() { play_counter = 0; }

void stunelark_get_play_count(int *count, int *maximum) {
  if (count != nullptr)
    *count = play_count;
  if (maximum != nullptr)
    *maximum = kPlayCountMaximum;
}

void stunelark_set_play_count(AppWidgets *widgets, int count) {
  // Clamped, unlike in play_count_load: 0 becomes 1 and 250 becomes 100. The counter keeps its
  // value.
  play_count = CLAMP(count, 1, kPlayCountMaximum);
  if (widgets != nullptr && widgets->gconf != nullptr)
    gconf_client_set_int(widgets->gconf, play_count_key().c_str(), play_count, nullptr);
}

// Finds the row of the code and runs its handler; unknown codes are ignored. The payload is passed
// on both as text and as a plain pointer, and the code decides which one the handler may use.
void stunelark_message_callback(int code, void *payload, void *data, TunelarkPlayer *player) {
  auto *widgets = static_cast<AppWidgets *>(data);
  for (const MessageRow &row : message_rows) {
    if (row.code != code)
      continue;
    // Leaves the loop instead of returning, so that a play report without a record still reaches
    // the free below.
    if (widgets == nullptr || (row.needs_text && payload == nullptr))
      break;
    row.handle({widgets, widgets->tunelark, player, static_cast<const char *>(payload), payload});
    // Skips the free below: the handler of the stopped message has passed the report on to
    // renderer_request_report.
    return;
  }
  // A play report that nobody takes is freed here.
  if (code == TUNELARK_PLAYER_MESSAGE_STOPPED)
    tunelark_metering_info_free(static_cast<TunelarkMeteringInfo *>(payload));
}
