// Settings from GConf, or installed by the caller.
#include "client/settings.h"

#include <gconf/gconf-client.h>
#include <glib.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// A setting's key below kTunelarkGConfDir and the field it fills.
struct SettingKey {
  const char *key;
  std::string TunelarkSettings::*field;
};

// Both the full read and the single lookup go through this table: a field without a row here is
// never filled from GConf.
constexpr SettingKey kSettingKeys[] = {
    {"service/secure_url", &TunelarkSettings::secure_service_url},
    {"service/catalogue_url", &TunelarkSettings::catalogue_service_url},
    {"service/developer_key", &TunelarkSettings::developer_key},
    {"service/cobrand_id", &TunelarkSettings::cobrand_id},
    {"service/cipher_key", &TunelarkSettings::cipher_key},
    {"service/ns_common_types", &TunelarkSettings::common_types_ns},
    {"service/ns_paged_list", &TunelarkSettings::paged_list_ns},
    {"service/ns_cobrands", &TunelarkSettings::cobrands_ns},
    {"service/ns_playback_records", &TunelarkSettings::playback_records_ns},
    {"service/ca_file", &TunelarkSettings::ca_file},
    {"web/site_url", &TunelarkSettings::web_site_url},
    {"web/offer_url", &TunelarkSettings::offer_page_url},
    {"device/machine_id", &TunelarkSettings::machine_id},
    {"device/interface", &TunelarkSettings::device_interface},
    {"device/version_file", &TunelarkSettings::version_file},
    {"playback/fetch_ahead", &TunelarkSettings::playback_fetch_ahead},
    {"network/kept_idle_seconds", &TunelarkSettings::kept_idle_seconds},
};

// Guards the pointer below, not the settings it points to. Those are const, so a holder of the
// shared_ptr reads them without the lock.
std::mutex settings_mutex;
std::shared_ptr<const TunelarkSettings> installed;

}  // namespace

// Asks `lookup` once for each row of the table. Nullopt leaves the field at its default, while a
// present but empty text is stored.
TunelarkSettings tunelark_settings_from(const std::function<std::optional<std::string>(const char *key)> &lookup) {
  TunelarkSettings settings;
  for (const SettingKey &entry : kSettingKeys) {
    if (std::optional<std::string> value = lookup(entry.key))
      settings.*entry.field = std::move(*value);
  }
  return settings;
}

namespace {

// One key below kTunelarkGConfDir, or nullopt when it is unset or cannot be read.
std::optional<std::string> read_key(GConfClient *client, const char *key) {
  std::optional<std::string> result;
  gchar *path = g_strconcat(kTunelarkGConfDir, "/", key, nullptr);
  GError *error = nullptr;
  gchar *value = gconf_client_get_string(client, path, &error);
  // An unset key gives NULL without an error, so it stays silent; the warning is for reads that
  // failed.
  if (error != nullptr) {
    g_warning("Cannot read setting %s: %s", path, error->message);
    g_error_free(error);
  }
  if (value != nullptr)
    result = value;
  g_free(value);
  g_free(path);
  return result;
}

// The default GConf client, or NULL with a warning.
GConfClient *gconf_client() {
  GConfClient *client = gconf_client_get_default();
  if (client == nullptr)
    g_warning("GConf is not available; service settings are empty");
  return client;
}

}  // namespace

TunelarkSettings tunelark_settings_read_gconf() {
  GConfClient *client = gconf_client();
  if (client == nullptr)
    return {};
  TunelarkSettings settings = tunelark_settings_from([client](const char *key) { return read_key(client, key); });
  g_object_unref(client);
  return settings;
}

// Installed settings win, even when the field is empty in them. Otherwise this one key is read
// from GConf and not kept, so until something is installed each call reads it afresh.
std::string tunelark_setting(std::string TunelarkSettings::*field) {
  {
    std::lock_guard lock(settings_mutex);
    if (installed)
      return (*installed).*field;
  }
  const SettingKey *entry = std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                                         [field](const SettingKey &key) { return key.field == field; });
  GConfClient *client = entry != std::end(kSettingKeys) ? gconf_client() : nullptr;
  if (client == nullptr)
    return {};
  std::string value = read_key(client, entry->key).value_or("");
  g_object_unref(client);
  return value;
}

// Accepts exactly one digit from 1 to the maximum: "1" gives 1, while "", "0" and "01" give the
// default. The one-character test relies on the maximum being at most 9.
int tunelark_settings_fetch_ahead(const TunelarkSettings &settings) {
  const std::string &text = settings.playback_fetch_ahead;
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + kTunelarkMaxFetchAhead)
    return text[0] - '0';
  return kTunelarkDefaultFetchAhead;
}

std::chrono::seconds tunelark_settings_kept_idle_limit(const TunelarkSettings &settings) {
  const std::string &text = settings.kept_idle_seconds;
  int seconds = 0;
  // std::stoi throws on empty or overflowing text, so only one or two digits reach it. "05" parses
  // to 5; "100" and "5s" leave 0, which the range check below turns into the limit.
  if (!text.empty() && text.size() <= 2 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    seconds = std::stoi(text);
  if (seconds < 1 || seconds > kTunelarkKeptConnectionIdleLimit.count())
    return kTunelarkKeptConnectionIdleLimit;
  return std::chrono::seconds(seconds);
}

// Replaces the whole snapshot. Callers still holding the previous one keep it alive and unchanged.
void tunelark_settings_install(TunelarkSettings settings) {
  auto values = std::make_shared<const TunelarkSettings>(std::move(settings));
  std::lock_guard lock(settings_mutex);
  installed = std::move(values);
}

// The first call reads GConf and installs the result; later calls share that snapshot until an
// install or a reset. The lock is released before the read because tunelark_settings_install takes
// the same non-recursive mutex.
std::shared_ptr<const TunelarkSettings> tunelark_settings() {
  {
    std::lock_guard lock(settings_mutex);
    if (installed)
      return installed;
  }
  tunelark_settings_install(tunelark_settings_read_gconf());
  std::lock_guard lock(settings_mutex);
  return installed;
}

// The next tunelark_settings call reads GConf again; snapshots already handed out stay valid.
void tunelark_settings_reset() {
  std::lock_guard lock(settings_mutex);
  installed.reset();
}
