// The proxy settings as the platform keeps them in GConf, read on the main thread and copied by
// whoever needs them.
#include "app/network/proxy.h"

#include <gconf/gconf-client.h>

#include <mutex>

#include "app/core/app_record.h"
#include "app/server/server.h"
#include "client/tunelark.h"

namespace {

constexpr const char *kProxyDir = "/system/http_proxy";

// Guards `kept`: replaced on the main thread, copied by download threads and the browse worker.
std::mutex proxy_mutex;
ProxySettings kept;

// The watch (main thread only).
GConfClient *watch_client = nullptr;
guint watch_id = 0;

std::string string_key(GConfClient *client, const char *key) {
  gchar *value = gconf_client_get_string(client, key, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

std::string proxy_key(const char *name) {
  return std::string(kProxyDir) + "/" + name;
}

ProxySettings read_settings(GConfClient *client) {
  ProxySettings settings;
  if (!gconf_client_get_bool(client, proxy_key("use_http_proxy").c_str(), nullptr))
    return settings;
  settings.host = string_key(client, proxy_key("host").c_str());
  settings.port = gconf_client_get_int(client, proxy_key("port").c_str(), nullptr);
  if (gconf_client_get_bool(client, proxy_key("use_authentication").c_str(), nullptr)) {
    settings.user = string_key(client, proxy_key("authentication_user").c_str());
    settings.password = string_key(client, proxy_key("authentication_password").c_str());
  }
  // Without a host there is no proxy, whatever else is set.
  if (settings.host.empty())
    settings = ProxySettings{};
  return settings;
}

const char *text_or_null(const std::string &text) {
  return text.empty() ? nullptr : text.c_str();
}

// Hands the new settings to the client on the browse worker, where the client may wait for each
// context's call in progress, which the main thread must not: sign-in gives the client the kept
// settings first, and a sign-in request without user name signs nobody in.
void proxy_post_apply() {
  server_request_login(nullptr, nullptr);
}

}  // namespace

ProxySettings proxy_settings() {
  std::lock_guard lock(proxy_mutex);
  return kept;
}

void proxy_apply(AppWidgets *widgets) {
  if (widgets == nullptr || widgets->tunelark == nullptr)
    return;
  ProxySettings settings = proxy_settings();
  tunelark_set_proxy(widgets->tunelark, text_or_null(settings.host), settings.port, text_or_null(settings.user),
                     text_or_null(settings.password));
}

void proxy_reload(AppWidgets *widgets) {
  GConfClient *client = watch_client != nullptr ? GCONF_CLIENT(g_object_ref(watch_client)) : gconf_client_get_default();
  ProxySettings settings = read_settings(client);
  g_object_unref(client);
  {
    std::lock_guard lock(proxy_mutex);
    kept = std::move(settings);
  }
  if (widgets != nullptr && widgets->tunelark != nullptr)
    proxy_post_apply();
}

void proxy_changed_cb(GConfClient *, unsigned int, GConfEntry *, void *widgets) {
  proxy_reload(static_cast<AppWidgets *>(widgets));
}

void proxy_watch(AppWidgets *widgets) {
  if (watch_client == nullptr) {
    watch_client = gconf_client_get_default();
    gconf_client_add_dir(watch_client, kProxyDir, GCONF_CLIENT_PRELOAD_NONE, nullptr);
    watch_id = gconf_client_notify_add(watch_client, kProxyDir, proxy_changed_cb, widgets, nullptr, nullptr);
  }
  proxy_reload(widgets);
}

void proxy_unwatch() {
  if (watch_client == nullptr)
    return;
  if (watch_id != 0)
    gconf_client_notify_remove(watch_client, watch_id);
  gconf_client_remove_dir(watch_client, kProxyDir, nullptr);
  g_object_unref(watch_client);
  watch_client = nullptr;
  watch_id = 0;
}
