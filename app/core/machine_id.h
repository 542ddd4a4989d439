// The machine identifier sent at sign-in.
#pragma once

#include <string>
#include <vector>

// The setting device/machine_id when it is not empty; else the hardware address of the
// interface named by device/interface ("wlan0" when empty); else that of the first interface
// with a non-zero address, as "%02X:%02X:%02X:%02X:%02X:%02X"; "" when there is none. The text
// stays valid until the next call on the same thread. Any thread; the settings must have been
// read (tunelark_settings()) on the main thread before.
const char *device_get_wlan_mac();

namespace tunelark::app {

// Where the machine identifier comes from, so that tests can play the network interfaces.
struct HardwareAddresses {
  // The names of the machine's interfaces, in the system's order.
  virtual std::vector<std::string> names() const = 0;
  // The interface's six-byte hardware address; false when it has none or does not exist.
  virtual bool address(const char *name, unsigned char out[6]) const = 0;
  virtual ~HardwareAddresses() = default;
};

// The identifier from a setting and an interface name (see device_get_wlan_mac) over `machine`.
std::string machine_id_from(const std::string &setting, const std::string &interface, const HardwareAddresses &machine);

}  // namespace tunelark::app
