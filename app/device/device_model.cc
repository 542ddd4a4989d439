// The one refused model is named in the component-version file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "app/device/device_state.h"
#include "client/settings.h"
#include "platform/osso/osso_device.h"

namespace {

constexpr std::string_view kRefusedModel = "LM-09";
constexpr size_t kVersionBytes = 256;

}  // namespace

gboolean device_check_model() {
  // Only its own key: the other settings are read later, when the window is on screen.
  std::string path = tunelark_setting(&TunelarkSettings::version_file);
  if (path.empty())
    path = osso_component_version_file();
  // Without blocking: a FIFO or a device named here would hold start-up for ever.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    g_warning("Error opening version file");
    return FALSE;
  }
  char buffer[kVersionBytes];
  struct stat status;
  ssize_t length = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? read(fd, buffer, sizeof buffer) : -1;
  close(fd);
  if (length < 1) {
    g_warning("Error reading version file");
    return FALSE;
  }
  // Exactly the bytes read, zero bytes included.
  if (std::string_view(buffer, static_cast<size_t>(length)).find(kRefusedModel) != std::string_view::npos) {
    g_warning("Device Error");
    return FALSE;
  }
  return TRUE;
}
