// The system HTTP proxy settings (GConf "/system/http_proxy"): kept here for the image downloads
// and handed to the service client.
#pragma once

#include <string>

struct AppWidgets;
typedef struct _GConfClient GConfClient;
typedef struct _GConfEntry GConfEntry;

// One copy of the settings; an empty host means no proxy, an empty user no authentication.
struct ProxySettings {
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
};

// A copy of the current settings. Any thread.
ProxySettings proxy_settings();

// Reads the proxy keys and keeps them; then has them handed to the record's service client, if
// any, on the browse worker (the client waits there for calls in progress). Main thread.
void proxy_reload(AppWidgets *widgets);

// Hands the kept settings to the record's service client. Browse worker (sign-in and reloads).
void proxy_apply(AppWidgets *widgets);

// The GConf notification on "/system/http_proxy": reloads. Main thread.
void proxy_changed_cb(GConfClient *client, unsigned int id, GConfEntry *entry, void *widgets);

// Watches "/system/http_proxy" with a reference of its own to the default GConf client and
// reloads once; proxy_unwatch ends the watch and drops the reference. Main thread.
void proxy_watch(AppWidgets *widgets);
void proxy_unwatch();
