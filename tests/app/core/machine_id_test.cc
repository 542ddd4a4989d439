// The machine identifier: the setting, the named interface, the first interface with an
// address, or nothing.
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/core/machine_id.h"
#include "client/settings.h"

namespace {

using tunelark::app::HardwareAddresses;
using tunelark::app::machine_id_from;

// Interfaces in order, each with its address (all zero for none).
class FakeMachine : public HardwareAddresses {
 public:
  // An all-zero address is still handed out by address(), so passing over it is left to
  // machine_id_from. An empty one makes address() return false.
  struct Interface {
    std::string name;
    std::vector<unsigned char> address;  // empty: the interface has no hardware address
  };
  explicit FakeMachine(std::vector<Interface> interfaces) : interfaces_(std::move(interfaces)) {}

  // The order matters: the fallback takes the first usable interface in this list.
  std::vector<std::string> names() const override {
    std::vector<std::string> result;
    for (const Interface &interface : interfaces_)
      result.push_back(interface.name);
    return result;
  }
  bool address(const char *name, unsigned char out[6]) const override {
    for (const Interface &interface : interfaces_) {
      // The size check keeps the copy within the six bytes of `out`, which stays untouched when
      // false is returned.
      if (interface.name == name && interface.address.size() == 6) {
        std::copy(interface.address.begin(), interface.address.end(), out);
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<Interface> interfaces_;
};

TEST(MachineId, SettingThenInterfaceThenFirstAddressThenNothing) {
  // lo and tun0 stand ahead of eth0 so that the fallback has to skip both a zero address and a
  // missing one.
  FakeMachine machine({{"lo", {0, 0, 0, 0, 0, 0}},
                       {"tun0", {}},
                       {"eth0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
                       {"wlan0", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}},
                       {"usb0", {0x02, 0, 0, 0, 0, 0x07}}});
  struct Case {
    const char *setting, *interface, *identifier;
  };
  // A setting wins over an interface. With no interface named the answer is wlan0's address,
  // although eth0 comes first. wlan9 does not exist and lo has only zeros, so both fall back to
  // eth0. usb0 shows that each byte becomes two digits, 0x07 giving "07".
  for (const Case &c : {Case{"my-machine", "wlan0", "my-machine"}, {"", "", "DE:AD:BE:EF:00:01"},
                        {"", "wlan0", "DE:AD:BE:EF:00:01"}, {"", "usb0", "02:00:00:00:00:07"},
                        {"", "wlan9", "00:1A:2B:3C:4D:5E"}, {"", "lo", "00:1A:2B:3C:4D:5E"}}) {
    EXPECT_EQ(machine_id_from(c.setting, c.interface, machine), c.identifier) << c.setting << "/" << c.interface;
  }
  FakeMachine bare({{"lo", {0, 0, 0, 0, 0, 0}}, {"tun0", {}}});
  EXPECT_EQ(machine_id_from("", "wlan0", bare), "");
  EXPECT_EQ(machine_id_from("", "wlan0", FakeMachine({})), "");
}

TEST(MachineId, TheProgramsIdentifierComesFromTheSettings) {
  TunelarkSettings settings;
  settings.machine_id = "set-by-hand";
  tunelark_settings_install(settings);
  EXPECT_STREQ(device_get_wlan_mac(), "set-by-hand");
  // This machine's own interfaces: whatever they are, the text is an address or empty.
  settings.machine_id = "";
  settings.device_interface = "no-such-interface";
  // The second install must replace the identifier already handed out: "set-by-hand" would not
  // match the pattern below.
  tunelark_settings_install(settings);
  std::string identifier = device_get_wlan_mac();
  EXPECT_TRUE(identifier.empty() || g_regex_match_simple("^([0-9A-F]{2}:){5}[0-9A-F]{2}$", identifier.c_str(),
                                                         GRegexCompileFlags(0), GRegexMatchFlags(0)))
      << identifier;
  // The settings are shared by the whole process, so they are put back for the tests that follow.
  tunelark_settings_reset();
}

}  // namespace
