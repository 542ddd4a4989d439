// The service glue's playback half (library tunelark_app_playback): the service client and the
// audio-resource policy object, playing service tracks under the policy, the player's messages,
// and the count of tracks played in a row after which playback stops by itself.
//
// Threads: each function says where it runs. Every call into the policy and every use of the
// pending policy request happen under the GDK lock; the player is started and stopped outside it.
#pragma once

#include <glib.h>

#include "platform/playback/playback.h"

struct AppWidgets;
struct TunelarkPlayer;

// Start-up (main thread): makes the service client and, with a session bus, the policy object;
// reads the play count; installs the player's message callback and the pipeline's hooks.
void stunelark_init(AppWidgets *widgets);
// Tear-down (main thread): destroys the policy object and the service client.
void stunelark_exit(AppWidgets *widgets);

// Asks the policy for permission to play; TRUE when asked (FALSE while already playing).
// Transport thread.
gboolean stunelark_play(AppWidgets *widgets);
// Starts the current track in the player; TRUE when it plays. Transport thread.
gboolean stunelark_play_song(AppWidgets *widgets);
// Pauses a playing player, or asks the policy to resume; TRUE when it did either. Transport thread.
gboolean stunelark_pause(AppWidgets *widgets);
// Stops the player and tells the policy. TRUE. Transport thread (also the error note).
gboolean stunelark_stop(AppWidgets *widgets);
// Forward to the player; FALSE without client or player. Any thread.
gboolean stunelark_set_mute(AppWidgets *widgets, gboolean mute);
gboolean stunelark_set_volume(AppWidgets *widgets, int volume);  // 0 to 100
gboolean stunelark_get_position(AppWidgets *widgets, int *seconds);

// The player's message callback, on whichever thread raises the message.
void stunelark_message_callback(int code, void *payload, void *widgets, TunelarkPlayer *player);

// A user action picked or steered playback: the count of tracks played in a row starts again.
// Any thread.
void stunelark_reset_play_counter();
// Tracks played in a row before playback stops by itself (1 to 100), and the largest allowed.
void stunelark_get_play_count(int *count, int *maximum);
// Stores the count (kept within 1 to 100) and writes it to GConf. Main thread.
void stunelark_set_play_count(AppWidgets *widgets, int count);

// The policy asks for a state; the answer to a request of ours. Main loop.
void stunelark_policy_cb(pb_playback_t *pb, pb_state_e requested, pb_req_t *req, void *widgets);
void stunelark_request_cb(pb_playback_t *pb, pb_state_e granted, const char *error, pb_req_t *req, void *widgets);
