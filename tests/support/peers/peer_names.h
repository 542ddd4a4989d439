// The bus names, object paths and interfaces of the program's peers and of its own service.
#pragma once

namespace tunelark::test {

struct PeerAddress {
  const char *name;
  const char *path;
  const char *interface;
};

inline constexpr PeerAddress program_service{"com.sivra.tunelark", "/com/sivra/tunelark", "com.sivra.tunelark"};
inline constexpr PeerAddress applet_service{"com.sivra.tunelarkapplet", "/com/sivra/tunelarkapplet",
                                            "com.sivra.tunelarkapplet"};
inline constexpr PeerAddress remote_service{"com.sivra.tunelark_remote", "/com/sivra/tunelark_remote",
                                            "com.sivra.tunelark_remote"};
inline constexpr PeerAddress media_server{"com.sivra.osso_media_server", "/com/sivra/osso_media_server",
                                          "com.sivra.osso_media_server.music"};

// On the system bus: the Bluetooth send-file dialog.
inline constexpr PeerAddress send_file_dialog{"com.sivra.bt_ui", "/com/sivra/bt_ui", "com.sivra.bt_ui"};

}  // namespace tunelark::test
