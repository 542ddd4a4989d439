// Image download with libcurl (opened on the first download: curl_functions.h). The addresses
// come from the service, so only http and https are spoken (redirects too, and never from https
// down to http), certificates are verified, and time and size are bounded. Every download has its
// own file, so overlapping downloads never write into each other; the shared "album_art_image" is
// replaced by renaming a hard link.
#include "app/network/album_art_download.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/core/app_text.h"
#include "app/core/private_dir.h"
#include "app/network/curl_functions.h"
#include "app/network/curl_names.h"
#include "app/network/proxy.h"
#include "client/settings.h"
#include "client/track_start_order.h"
#include "ui/banner.h"

namespace {

using tunelark::app::DownloadLimits;

constexpr const char *kPublishedName = "album_art_image";

// Guards `limits`; tests replace them while no download runs.
std::mutex limits_mutex;
DownloadLimits limits;

DownloadLimits current_limits() {
  std::lock_guard lock(limits_mutex);
  return limits;
}

// The errors that mean the file cannot be written, for which the user is told.
bool is_write_failure(int error) {
  return error == ENOENT || error == ENOMEM || error == ENOSPC || error == EACCES || error == EROFS || error == EDQUOT;
}

void show_low_space() {
  banner_show_information(app_text("plovan_low_memory_writef"));
}

// One transfer's body, written to its own file.
struct Body {
  FILE *file = nullptr;
  int64_t written = 0;
  int64_t limit = 0;
  bool too_big = false;
};

size_t write_body(char *data, size_t size, size_t count, void *user) {
  auto *body = static_cast<Body *>(user);
  size_t bytes = size * count;
  if (body->written + static_cast<int64_t>(bytes) > body->limit) {
    body->too_big = true;
    return 0;
  }
  size_t done = fwrite(data, 1, bytes, body->file);
  body->written += static_cast<int64_t>(done);
  return done;
}

bool starts_with_https(const char *address) {
  return g_ascii_strncasecmp(address, "https:", 6) == 0;
}

void set_options(const CurlFunctions &api, CURL *curl, const char *address, Body *body, const DownloadLimits &bounds,
                 const ProxySettings &proxy, const std::string &ca_file) {
  api.easy_setopt(curl, CURLOPT_URL, address);
  api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.easy_setopt(curl, CURLOPT_MAXREDIRS, bounds.max_redirects);
  api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, starts_with_https(address) ? "https" : "http,https");
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_file.empty())
    api.easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A cancelled transfer leaves a name look-up still running behind instead of waiting for it.
  api.easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
  api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, bounds.connect_timeout_s);
  api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, bounds.low_speed_time_s);
  api.easy_setopt(curl, CURLOPT_TIMEOUT, bounds.total_timeout_s);
  api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bounds.max_bytes));
  api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
  api.easy_setopt(curl, CURLOPT_WRITEDATA, body);
  // An empty proxy goes direct, whatever the environment says; the user and password go as
  // they are, never joined into one text that a ":" would split.
  api.easy_setopt(curl, CURLOPT_PROXY, proxy.host.c_str());
  if (!proxy.host.empty()) {
    api.easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));
    if (!proxy.user.empty()) {
      api.easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
      api.easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
      api.easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    }
  }
}

// Replaces "album_art_image" with the downloaded file: a hard link under a name of this
// process's own, renamed over the shared name in one step.
void publish(const char *directory, const char *file) {
  static std::atomic<unsigned> serial{0};
  gchar *link_path =
      g_strdup_printf("%s/.%s.%d.%u", directory, kPublishedName, static_cast<int>(getpid()), serial.fetch_add(1));
  gchar *published = g_build_filename(directory, kPublishedName, nullptr);
  g_unlink(link_path);
  if (link(file, link_path) != 0 || g_rename(link_path, published) != 0) {
    g_message("Could not publish the downloaded image");
    g_unlink(link_path);
  }
  g_free(published);
  g_free(link_path);
}

// Runs the transfer, looking at `cancel` (NULL: never set) at least every 100 ms; a set flag ends
// it with CURLE_ABORTED_BY_CALLBACK. The multi interface lets the wait be that short.
CURLcode perform(const CurlFunctions &api, CURL *curl, const std::atomic<bool> *cancel) {
  constexpr int kCancelCheckMs = 100;
  CURLM *multi = api.multi_init();
  if (multi == nullptr || api.multi_add_handle(multi, curl) != CURLM_OK) {
    api.multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  while (cancel == nullptr || !cancel->load()) {
    int running = 0;
    if (api.multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg *message = api.multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
          result = message->data.result;
      break;
    }
    api.multi_poll(multi, nullptr, 0, kCancelCheckMs, nullptr);
  }
  api.multi_remove_handle(multi, curl);
  api.multi_cleanup(multi);
  return result;
}

// perform() in the picture's turn: a track start's base stream of the same way (`way`) connects
// first. The transfer's connection closes with its multi handle, as perform() ends, so the
// picture is under way no longer than its turn. `shares_way` tells whether a base stream of that
// way was under way at the turn (TunelarkTrackStartOrder::Picture::shares_way).
CURLcode perform_in_turn(const CurlFunctions &api, CURL *curl, const std::string &way, const std::atomic<bool> *cancel,
                         bool *shares_way) {
  TunelarkTrackStartOrder::Picture turn = TunelarkTrackStartOrder::get().picture_turn(way, cancel);
  *shares_way = turn.shares_way();
  return perform(api, curl, cancel);
}

// True when the transfer failed with no answer of the server's: no connection, or the proxy
// refused its tunnel.
bool turned_away(const CurlFunctions &api, CURL *curl, CURLcode result) {
  long status = 0;
  long tunnel_status = 0;
  if (result == CURLE_OK || api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 0)
    return false;
  return result == CURLE_COULDNT_CONNECT ||
         (api.easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &tunnel_status) == CURLE_OK && tunnel_status >= 400);
}

}  // namespace

namespace tunelark::app {

void album_art_set_limits(const DownloadLimits *replacement) {
  std::lock_guard lock(limits_mutex);
  limits = replacement != nullptr ? *replacement : DownloadLimits{};
}

}  // namespace tunelark::app

gboolean album_art_download(const char *address, char **path, const std::atomic<bool> *cancel) {
  if (address == nullptr || path == nullptr)
    return FALSE;
  const CurlFunctions *api = curl_functions();
  CURL *curl = api != nullptr ? api->easy_init() : nullptr;
  if (curl == nullptr)
    return FALSE;

  gchar *directory = nullptr;
  if (!private_temp_dir_path(&directory) || directory == nullptr) {
    api->easy_cleanup(curl);
    return FALSE;
  }
  gchar *file_path = g_build_filename(directory, "album_art_image.XXXXXX", nullptr);
  int fd = g_mkstemp_full(file_path, O_RDWR | O_CLOEXEC, 0600);
  FILE *file = fd >= 0 ? fdopen(fd, "w+") : nullptr;
  if (file == nullptr) {
    int error = errno;
    if (fd >= 0) {
      close(fd);
      g_unlink(file_path);
    }
    if (is_write_failure(error))
      show_low_space();
    g_free(file_path);
    g_free(directory);
    api->easy_cleanup(curl);
    return FALSE;
  }

  DownloadLimits bounds = current_limits();
  ProxySettings proxy = proxy_settings();
  Body body{.file = file, .limit = bounds.max_bytes};
  set_options(*api, curl, address, &body, bounds, proxy, tunelark_settings()->ca_file);
  const CurlNames names(*api, curl, address, proxy, std::chrono::seconds(bounds.connect_timeout_s), cancel);
  const std::string way =
      TunelarkTrackStartOrder::way_of(address, proxy.host.empty() ? nullptr : proxy.host.c_str(), proxy.port);
  bool shares_way = false;
  CURLcode result =
      names.resolved() ? perform_in_turn(*api, curl, way, cancel, &shares_way) : CURLE_COULDNT_RESOLVE_HOST;
  // Turned away before any answer (nothing was written), on a way whose last connection a proxy
  // or server may have given to our own: asked again once they let go of it. Those are the base
  // stream that held the way at the picture's turn, whose end it waits for, and the client's
  // connections there: the idle ones it closes (the session's next spared), at the refusal and
  // before each ask, and those carrying a call are kept when it ends. A refusal where none of
  // ours held the way is the picture's own: it fails at once.
  if (turned_away(*api, curl, result)) {
    TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
    const bool ours = order.free_way(way);
    if (shares_way ? order.after_base_stream(way, cancel) : ours)
      TunelarkTrackStartOrder::ask_after_release(
          [&] {
            order.free_way(way);
            bool again_shares = false;
            result = perform_in_turn(*api, curl, way, cancel, &again_shares);
            return turned_away(*api, curl, result);
          },
          cancel);
  }
  names.transfer_ended(result);
  long status = 0;
  bool answered = result == CURLE_OK && api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
  api->easy_cleanup(curl);

  // The body is complete only once it is flushed to the file.
  bool written = fclose(file) == 0;
  bool success = answered && status < 400 && written;
  if (!success) {
    bool write_failed = (result == CURLE_WRITE_ERROR && !body.too_big) || (answered && !written);
    if (write_failed || result == CURLE_OUT_OF_MEMORY)
      show_low_space();
    g_unlink(file_path);
    g_free(file_path);
    g_free(directory);
    return FALSE;
  }
  publish(directory, file_path);
  g_free(directory);
  *path = file_path;
  return TRUE;
}
