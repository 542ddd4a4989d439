// The machine identifier: a setting, else a network interface's hardware address.
#include "app/core/machine_id.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "client/settings.h"

namespace tunelark::app {

namespace {

constexpr const char *kDefaultInterface = "wlan0";

// The interfaces of this machine, asked through a datagram socket.
class SystemAddresses : public HardwareAddresses {
 public:
  std::vector<std::string> names() const override {
    std::vector<std::string> result;
    if (struct if_nameindex *list = if_nameindex()) {
      // The array ends with an entry of index 0 and a null name.
      for (const struct if_nameindex *at = list; at->if_index != 0 && at->if_name != nullptr; ++at)
        result.emplace_back(at->if_name);
      if_freenameindex(list);
    }
    return result;
  }

  bool address(const char *name, unsigned char out[6]) const override {
    ifreq request{};
    // Equal length is refused too, as strcpy also writes the terminating null: in an array of 16
    // bytes, 15 characters fit and 16 do not.
    if (std::strlen(name) >= sizeof request.ifr_name)
      return false;
    std::strcpy(request.ifr_name, name);
    // Nothing is sent through this socket; the ioctl only needs a descriptor to ask through.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    bool found = ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    close(fd);
    if (found)
      std::memcpy(out, request.ifr_hwaddr.sa_data, 6);
    return found;
  }
};

// The query can succeed with an address of all zeros, as it does for the loopback interface, and
// that would identify no machine.
bool is_zero(const unsigned char address[6]) {
  for (int i = 0; i < 6; ++i) {
    if (address[i] != 0)
      return false;
  }
  return true;
}

std::string format(const unsigned char a[6]) {
  // Twelve hex digits, five colons and the terminating null: 12 + 5 + 1 = 18.
  char text[18];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

}  // namespace

std::string machine_id_from(const std::string &setting, const std::string &interface,
                            const HardwareAddresses &machine) {
  if (!setting.empty())
    return setting;
  unsigned char address[6];
  const std::string &wanted = interface.empty() ? std::string(kDefaultInterface) : interface;
  // The order of the two tests matters: the array is uninitialised until address() has returned
  // true.
  if (machine.address(wanted.c_str(), address) && !is_zero(address))
    return format(address);
  // Reached when the wanted interface is absent, has no address or has a zero one; the first
  // usable interface in the system's order then wins.
  for (const std::string &name : machine.names()) {
    if (machine.address(name.c_str(), address) && !is_zero(address))
      return format(address);
  }
  return "";
}

}  // namespace tunelark::app

const char *device_get_wlan_mac() {
  // Per thread, so that two callers never see each other's text.
  thread_local std::string identifier;
  // Holding the pointer keeps the settings alive until the identifier has been built from them.
  std::shared_ptr<const TunelarkSettings> settings = tunelark_settings();
  identifier = tunelark::app::machine_id_from(settings->machine_id, settings->device_interface,
                                              tunelark::app::SystemAddresses());
  return identifier.c_str();
}
