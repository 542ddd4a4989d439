// Album-art and artist images from the service's addresses, fetched over http or https only.
#pragma once

#include <glib.h>

#include <atomic>
#include <cstdint>

// Downloads `address` into a file of its own in the private temporary directory and, on TRUE,
// gives that file's path in *path (the caller loads the image, then removes the file and frees
// the path). Each image fetched is also published as "album_art_image" in the same directory
// by an atomic rename, so a reader of that file always sees one whole image. FALSE for NULL
// arguments, an address that is not http(s), a failed or refused transfer, an HTTP status of
// 400 or above, or a body above the size limit; no file is left then. When the file cannot be
// written the low-space banner is shown. Blocks until the transfer ends, or, when `cancel` is
// given, within 100 ms of another thread setting it (FALSE then); any thread.
gboolean album_art_download(const char *address, char **path, const std::atomic<bool> *cancel = nullptr);

namespace tunelark::app {

// The bounds of one download.
struct DownloadLimits {
  long connect_timeout_s = 15;  // to set up the connection (and the TLS session)
  long low_speed_time_s = 20;   // a transfer slower than 1 byte/s for this long ends
  long total_timeout_s = 120;   // a whole transfer
  int64_t max_bytes = 4 << 20;  // of the body
  long max_redirects = 5;
};

// Replaces the bounds (tests); NULL restores the defaults. Call while no download runs.
void album_art_set_limits(const DownloadLimits *limits);

}  // namespace tunelark::app
