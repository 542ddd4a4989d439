// The program's service settings: where the services are, the credentials and their cipher
// key, the namespace URIs that are not fixed, the certificate authorities, the web pages and
// the machine identifier.
// Read from GConf under /apps/extras/tunelark (defaults in the installed schema); tests and
// the demo install their own values instead.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// One set of values; every field is text, empty when the setting is missing.
struct TunelarkSettings {
  std::string secure_service_url;     // scheme://host[:port] of the account and playback services
  std::string catalogue_service_url;  // scheme://host[:port] of metadata, library and search
  std::string developer_key;          // base64 of the 3DES-EDE ciphertext (16 characters)
  std::string cobrand_id;             // base64 of the 3DES-EDE ciphertext (5 characters)
  std::string cipher_key;             // base64 of the 24-byte key
  std::string common_types_ns;        // namespace URIs of the service rows
  std::string paged_list_ns;
  std::string cobrands_ns;
  std::string playback_records_ns;
  std::string ca_file;               // PEM file of trusted authorities; empty: the system store
  std::string web_site_url;          // base address of the artist and album pages
  std::string offer_page_url;        // base address of the offer page
  std::string machine_id;            // sent at sign-in; empty: a network interface's address
  std::string device_interface;      // the interface whose address is the machine id ("wlan0")
  std::string version_file;          // names the device model; empty: the platform's own file
  std::string playback_fetch_ahead;  // audio ranges fetched at once, "1" to "8"; see below
  std::string kept_idle_seconds;     // how long a connection is kept unused, "1" to "30"; see below
};

// Audio ranges fetched at once while a track plays (each on a connection of its own): the
// playback setting as a number from 1 to kTunelarkMaxFetchAhead, kTunelarkDefaultFetchAhead
// when it is empty or anything else.
inline constexpr int kTunelarkDefaultFetchAhead = 8;
inline constexpr int kTunelarkMaxFetchAhead = 8;
int tunelark_settings_fetch_ahead(const TunelarkSettings &settings);

// How long a connection is kept for the next call before it is closed (see docs/network.md):
// the network setting as whole seconds from 1 to kTunelarkKeptConnectionIdleLimit, that limit
// when it is empty or anything else. It only shortens: a server or a proxy may drop a
// connection idle for longer.
inline constexpr std::chrono::seconds kTunelarkKeptConnectionIdleLimit{30};
std::chrono::seconds tunelark_settings_kept_idle_limit(const TunelarkSettings &settings);

// The GConf directory of the program's keys.
inline constexpr const char *kTunelarkGConfDir = "/apps/extras/tunelark";

// Fills every setting from `lookup`, called with each key relative to kTunelarkGConfDir
// ("service/secure_url", ...) and returning the value or nullopt when unset.
TunelarkSettings tunelark_settings_from(const std::function<std::optional<std::string>(const char *key)> &lookup);

// Reads every setting from GConf. Main thread only (GConf is not thread-safe).
TunelarkSettings tunelark_settings_read_gconf();

// Makes `settings` the process's values from now on (tests, the demo, start-up).
void tunelark_settings_install(TunelarkSettings settings);

// The installed values; when none are installed yet, reads GConf first, which is allowed only
// on the main thread. The returned values stay valid after a later install.
std::shared_ptr<const TunelarkSettings> tunelark_settings();

// One setting: the installed value, or else its one key read from GConf (nothing is installed
// then; allowed only on the main thread). For start-up, which needs one value before the rest.
std::string tunelark_setting(std::string TunelarkSettings::*field);
// Forgets the installed values, so that the next tunelark_settings() reads GConf again.
void tunelark_settings_reset();
