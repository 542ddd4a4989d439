#include "app/playback/playback_settings.h"

#include <gconf/gconf-client.h>

#include <atomic>
#include <string>

#include "app/core/app_record.h"
#include "app/playback/playctl.h"
#include "app/playlist/playlist.h"
#include "client/settings.h"
#include "platform/osso/osso_context.h"

namespace {

constexpr char kMasterVolumeKey[] = "/apps/osso/sound/master_volume";

std::string key(const char *name) {
  return std::string(kTunelarkGConfDir) + "/" + name;
}

// The value of an integer or boolean key when it has one of that type.
bool read_key(GConfClient *client, const char *name, GConfValueType type, int *value) {
  GConfValue *stored = gconf_client_get(client, name, nullptr);
  bool found = stored != nullptr && stored->type == type;
  if (found)
    *value = type == GCONF_VALUE_INT ? gconf_value_get_int(stored) : gconf_value_get_bool(stored);
  if (stored != nullptr)
    gconf_value_free(stored);
  return found;
}

// A write asked for from another thread and not yet done.
std::atomic<bool> save_posted{false};

gboolean save_idle(gpointer data) {
  save_posted = false;
  auto *widgets = static_cast<AppWidgets *>(data);
  settings_save(widgets, widgets->gconf);
  return G_SOURCE_REMOVE;
}

}  // namespace

void settings_load(AppWidgets *widgets, GConfClient *client) {
  if (widgets == nullptr || client == nullptr)
    return;
  // The program's directory exists as soon as anything of it is stored (the play-queue modes are
  // written before this on a first start), so only the volume key itself tells a stored volume.
  int volume = kDefaultVolume;
  if (!read_key(client, key("volume").c_str(), GCONF_VALUE_INT, &volume))
    read_key(client, kMasterVolumeKey, GCONF_VALUE_INT, &volume);
  int remote = FALSE;
  read_key(client, key("remote").c_str(), GCONF_VALUE_BOOL, &remote);
  widgets->remote_enabled = remote;
  playctl_set_volume(widgets, volume);  // which shows it too
}

void settings_save(AppWidgets *widgets, GConfClient *client) {
  if (widgets == nullptr || client == nullptr)
    return;
  gconf_client_set_int(client, key("volume").c_str(), playctl_get_volume(), nullptr);
  gconf_client_set_bool(client, key("remote").c_str(), widgets->remote_enabled != 0, nullptr);
}

void settings_save_later(AppWidgets *widgets) {
  if (widgets != nullptr && !save_posted.exchange(true))
    g_idle_add(save_idle, widgets);
}

void hw_state_save_cb(osso_hw_state_t *state, void *data) {
  auto *widgets = static_cast<AppWidgets *>(data);
  if (state == nullptr || widgets == nullptr || !state->save_unsaved_data_ind)
    return;
  playlist_save(widgets);
  playlist_save_modes(widgets, widgets->gconf);
  settings_save(widgets, widgets->gconf);
}
