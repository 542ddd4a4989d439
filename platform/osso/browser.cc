// The web browser call: only http and https addresses, opened through GIO's default handler,
// which starts the handler as a program with the address as one argument and never uses a shell.
#include <dbus/dbus.h>
#include <gio/gio.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/osso/osso_rpc.h"

namespace {

constexpr const char *kBrowserService = "osso_browser";
constexpr const char *kOpenMethod = "open_new_window";

// Guards the launcher and the log.
std::mutex browser_mutex;
OssoBrowserLauncher launcher = nullptr;
std::vector<std::string> opened;

gboolean launch_default(const gchar *address) {
  GError *error = nullptr;
  if (g_app_info_launch_default_for_uri(address, nullptr, &error))
    return TRUE;
  g_message("The browser could not be started: %s", error->message);
  g_error_free(error);
  return FALSE;
}

// A web address with a scheme the browser is allowed to open and a host.
bool is_web_address(const char *address) {
  GUri *uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr)
    return false;
  const char *scheme = g_uri_get_scheme(uri);
  const char *host = g_uri_get_host(uri);
  bool web = (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) && host != nullptr &&
             *host != '\0';
  g_uri_unref(uri);
  return web;
}

}  // namespace

osso_return_t osso_rpc_run_with_defaults(osso_context_t *, const gchar *service, const gchar *method,
                                         osso_rpc_t *retval, int argument_type, ...) {
  if (retval != nullptr)
    retval->type = DBUS_TYPE_INVALID;
  if (service == nullptr || method == nullptr || std::strcmp(service, kBrowserService) != 0 ||
      std::strcmp(method, kOpenMethod) != 0)
    return OSSO_INVALID;
  // Exactly one string argument.
  va_list arguments;
  va_start(arguments, argument_type);
  const char *address = argument_type == DBUS_TYPE_STRING ? va_arg(arguments, const char *) : nullptr;
  bool ended = address != nullptr && va_arg(arguments, int) == DBUS_TYPE_INVALID;
  va_end(arguments);
  if (!ended || !is_web_address(address))
    return OSSO_INVALID;
  OssoBrowserLauncher launch;
  {
    std::lock_guard lock(browser_mutex);
    opened.emplace_back(address);
    launch = launcher != nullptr ? launcher : launch_default;
  }
  return launch(address) ? OSSO_OK : OSSO_RPC_ERROR;
}

void osso_browser_set_launcher(OssoBrowserLauncher replacement) {
  std::lock_guard lock(browser_mutex);
  launcher = replacement;
}

std::vector<std::string> osso_browser_log() {
  std::lock_guard lock(browser_mutex);
  return opened;
}

void osso_browser_log_clear() {
  std::lock_guard lock(browser_mutex);
  opened.clear();
}
