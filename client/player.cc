// The player record.
#include "client/player.h"

#include <glib.h>

#include "client/optional_text.h"

TunelarkPlayer* tunelark_player_new(TunelarkSoap* soap, const char* developerKey, const char* cobrandId) {
  g_assert(soap);
  auto* player = new TunelarkPlayer;
  player->soap = soap;
  player->developerKey = developerKey != nullptr ? developerKey : "";
  player->cobrandId = cobrandId != nullptr ? cobrandId : "";
  return player;
}

void tunelark_player_free(TunelarkPlayer* player) {
  delete player;
}

void tunelark_player_set_credentials(TunelarkPlayer* player, const char* logon, const char* password) {
  g_assert(player);
  std::lock_guard lock(player->mutex);
  player->logon = optional_text(logon);
  player->password = optional_text(password);
}

TunelarkPlayerCredentials tunelark_player_credentials(TunelarkPlayer* player) {
  g_assert(player);
  std::lock_guard lock(player->mutex);
  return {player->logon, player->password};
}

void tunelark_player_set_message_callback(TunelarkPlayer* player,
                                          TunelarkPlayerMessageCallback callback, void* data) {
  g_assert(player);
  std::lock_guard lock(player->mutex);
  if (player->message_callback != nullptr) return;
  player->message_callback = callback;
  player->message_data = data;
}

void tunelark_player_send_message(TunelarkPlayer* player, int code, void* payload) {
  g_assert(player);
  TunelarkPlayerMessageCallback callback;
  void* data;
  {
    std::lock_guard lock(player->mutex);
    callback = player->message_callback;
    data = player->message_data;
  }
  if (callback != nullptr) callback(code, payload, data, player);
}
