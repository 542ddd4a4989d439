// The player of service tracks: its record and the functions the client core uses to make it.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

class TunelarkSoap;
struct TunelarkPipeline;
struct TunelarkPlaybackSession;
struct TunelarkPlayer;

// Receives every player message: the code, its payload (text, metering record or NULL), the
// user data given with the callback, and the player.
using TunelarkPlayerMessageCallback = void (*)(int code, void* payload, void* data,
                                               TunelarkPlayer* player);

// Copies of the member's logon and password as the player holds them.
struct TunelarkPlayerCredentials {
  std::optional<std::string> logon;
  std::optional<std::string> password;
};

// Plays one service track at a time over the playback context of the client.
struct TunelarkPlayer {
  TunelarkPipeline* pipeline = nullptr;        // current pipeline, NULL when none
  TunelarkPlaybackSession* session = nullptr;  // made at the first play
  TunelarkSoap* soap = nullptr;                // the client's playback context, not owned
  std::string developerKey;
  std::string cobrandId;
  TunelarkPlayerMessageCallback message_callback = nullptr;  // set once
  void* message_data = nullptr;
  std::atomic<bool> stop_flag{false};  // asks a track start under way to give up
  int timer_id = -1;                   // the one-second timer, -1 when none runs
  int played_seconds = 0;
  int last_position = 0;
  float volume = 0.0f;

  // Guards the member's credentials and the callback, which other threads read.
  std::mutex mutex;
  std::optional<std::string> logon;
  std::optional<std::string> password;
};

// A player on `soap` with copies of the service credentials; nothing else set.
TunelarkPlayer* tunelark_player_new(TunelarkSoap* soap, const char* developerKey, const char* cobrandId);

// Releases the player; NULL is accepted.
void tunelark_player_free(TunelarkPlayer* player);

// Replaces the member's logon and password with copies (after a successful sign-in).
void tunelark_player_set_credentials(TunelarkPlayer* player, const char* logon, const char* password);

// Copies of the member's logon and password, taken under the player's lock.
TunelarkPlayerCredentials tunelark_player_credentials(TunelarkPlayer* player);

// Sets the message callback and its data; only the first callback set counts.
void tunelark_player_set_message_callback(TunelarkPlayer* player,
                                          TunelarkPlayerMessageCallback callback, void* data);

// Calls the message callback, if any, on the calling thread.
void tunelark_player_send_message(TunelarkPlayer* player, int code, void* payload);
