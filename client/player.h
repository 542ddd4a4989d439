// The player of service tracks: plays one track at a time from the playback service through the
// track pipeline and reports everything that happens through one message callback.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/pipeline.h"
#include "client/range_connector.h"
#include "client/range_fetcher.h"

class TunelarkSoap;
struct TunelarkClient;
struct TunelarkPlaybackSession;
struct TunelarkPlayer;

// Codes of the player's messages.
enum TunelarkPlayerMessage {
  TUNELARK_PLAYER_MESSAGE_ERROR = 3001,    // text: the pipeline's error
  TUNELARK_PLAYER_MESSAGE_WARNING = 3002,  // text: the pipeline's warning
  TUNELARK_PLAYER_MESSAGE_EOS = 3003,
  TUNELARK_PLAYER_MESSAGE_POSITION = 3004,   // text: seconds, "%d"
  TUNELARK_PLAYER_MESSAGE_BUFFERING = 3005,  // text: the queue's fill level, "%f"
  TUNELARK_PLAYER_MESSAGE_BUFFERING_DONE = 3006,
  TUNELARK_PLAYER_MESSAGE_SESSION_STARTED = 4001,
  TUNELARK_PLAYER_MESSAGE_SESSION_START_FAILED = 4002,
  TUNELARK_PLAYER_MESSAGE_TRACK_SET = 4003,
  TUNELARK_PLAYER_MESSAGE_SET_TRACK_FAILED = 4004,
  TUNELARK_PLAYER_MESSAGE_STOPPED = 4005,  // payload: the play's TunelarkMeteringInfo, the receiver's
};

// A track start's pipelines still without their first audio this long after the start began fail
// ("Cannot play this track"), whatever their asks of the base stream and the ranges are doing; a
// base stream turned away is asked again only until then. A start the program decided
// (TunelarkTrackStartOrder::start_decided, at the tap) begins there, not at the player. The
// session calls before the first pipeline (the session's start, the track's lookup) are bounded
// by their own calls' bounds, not by this: a start whose lookup is held may fail later (at most
// the call's 20 s in all).
inline constexpr std::chrono::seconds kTunelarkStartBound{10};

// Receives every player message: the code, its payload (text, metering record or NULL), the
// user data given with the callback, and the player.
using TunelarkPlayerMessageCallback = void (*)(int code, void *payload, void *data, TunelarkPlayer *player);

// Copies of the member's logon and password as the player holds them.
struct TunelarkPlayerCredentials {
  std::optional<std::string> logon;
  std::optional<std::string> password;
};

// Plays one service track at a time over the playback context of the client.
struct TunelarkPlayer {
  TunelarkPipeline *pipeline = nullptr;        // current pipeline, NULL when none
  TunelarkPlaybackSession *session = nullptr;  // made at the first play
  TunelarkSoap *soap = nullptr;                // the client's playback context, not owned
  // The contexts a track's ranges are fetched on, one call in flight each: the playback context
  // first, then copies of it (not owned). Set at creation, read only afterwards.
  std::vector<TunelarkSoap *> range_soaps;
  // Opens the copies' connections beside a start's session calls; used under start_mutex.
  std::unique_ptr<TunelarkRangeConnector> range_connector;
  std::string developerKey;
  std::string cobrandId;
  TunelarkPlayerMessageCallback message_callback = nullptr;  // set once
  void *message_data = nullptr;
  std::atomic<bool> stop_flag{false};  // asks a track start under way to give up
  // Counts the player's stops. A start compares it with the count it saw when it began, so a
  // stop is never lost to a start that clears stop_flag after the stop set it.
  std::atomic<unsigned> stop_count{0};
  int timer_id = -1;  // the one-second timer, -1 when none runs
  int played_seconds = 0;
  int last_position = 0;
  bool counted_to_end = false;  // the end of the stream was counted; the clock runs on past it
  float volume = 0.0f;

  // Guards the member's credentials and the callback, which other threads read.
  std::mutex mutex;
  std::optional<std::string> logon;
  std::optional<std::string> password;

  // Guards pipeline, session, timer_id, played_seconds, last_position, counted_to_end and volume.
  // Held while the pipeline is used; a pipeline is destroyed only after it was taken out of the
  // record under it, so no thread touches a pipeline that another frees, and a destruction
  // waiting for a fetch keeps no one else waiting. Never held while a message is sent, never
  // taken on a streaming thread.
  std::mutex play_mutex;

  // Held by a track start for its whole run, which uses the session outside play_mutex; the
  // session is taken away (to be ended) only under it. Taken before play_mutex.
  std::mutex start_mutex;
};

// A player on `soap` with copies of the service credentials; nothing else set. Ranges are
// fetched on `soap` and the `more_range_soaps` (copies of it that outlive the player), one call
// at a time on each.
TunelarkPlayer *tunelark_player_new(TunelarkSoap *soap, const char *developerKey, const char *cobrandId,
                                    const std::vector<TunelarkSoap *> &more_range_soaps = {});

// Stops the player, ends its playback session and releases it; NULL is accepted.
void tunelark_player_free(TunelarkPlayer *player);

// Replaces the member's logon and password with copies (after a successful sign-in).
void tunelark_player_set_credentials(TunelarkPlayer *player, const char *logon, const char *password);

// Copies of the member's logon and password, taken under the player's lock.
TunelarkPlayerCredentials tunelark_player_credentials(TunelarkPlayer *player);

// Sets the message callback and its data; only the first callback set counts.
void tunelark_player_set_message_callback(TunelarkPlayer *player, TunelarkPlayerMessageCallback callback, void *data);

// Calls the message callback, if any, on the calling thread.
void tunelark_player_send_message(TunelarkPlayer *player, int code, void *payload);

// Plays a track (stationId may be NULL): 0 when it plays, -1 otherwise. Transport thread.
int tunelark_player_play_track(TunelarkPlayer *player, const char *trackId, const char *stationId);

// Stops the play and reports it (4005) when at least one second was counted; returns 0.
int tunelark_player_stop(TunelarkPlayer *player);

// Pause and resume the pipeline; nothing without one.
void tunelark_player_pause(TunelarkPlayer *player);
void tunelark_player_resume(TunelarkPlayer *player);

// Stores the volume (0.0 to 1.0) for the next pipeline and applies it to the current one.
void tunelark_player_set_volume(TunelarkPlayer *player, float volume);

// Applies the mute state to the pipeline; true without one.
bool tunelark_player_set_mute(TunelarkPlayer *player, bool mute);

// The pipeline's position in seconds; false without a pipeline.
bool tunelark_player_get_position(TunelarkPlayer *player, int *seconds);

// The last state the pipelines reached: playing, paused, stopped (NULL).
bool tunelark_player_is_playing();
bool tunelark_player_is_paused();
bool tunelark_player_is_stopped();

// The file type of a stream format name: "kbf aac", "kbf mp3" or "kbf wma" in any letter case.
TunelarkFileType tunelark_player_get_filetype(const char *format);

// Seconds counted as played for a tick that moved from `last` to `position`: jumps of 5 s or
// more, forward or back, are not play.
int tunelark_player_counted_seconds(int last, int position);

// Stops the player (always, with a session or without), ends the playback session on the
// service and forgets it (sign-out); true when the service confirmed the end, false without a
// session. A track start under way is asked
// to give up and waited for, so a message receiver must not call this during a start's messages.
bool tunelark_end_playback_session(TunelarkClient *client);

// Handed to the pipeline: the bus watch (main loop), the chunk source's fetch (on the track's
// TunelarkRangeFetcher) and the queue's callbacks (streaming threads), and the one-second timer
// (main loop).
gboolean tunelark_player_message_handler_cb(GstBus *bus, GstMessage *message, gpointer player);
GstBuffer *tunelark_player_emb_buffer_cb(guint size, gpointer fetcher);
void tunelark_player_buffer_underrun_cb(TunelarkPipeline *pipeline, gpointer player);
void tunelark_player_buffer_running_cb(TunelarkPipeline *pipeline, gpointer player);
void tunelark_player_buffer_probe_cb(TunelarkPipeline *pipeline, gpointer player);
gboolean tunelark_player_update_time_cb(gpointer player);
