// Preloaded into `tunelark` (LD_PRELOAD) by the whole-program tests: the default GConf client
// cannot be had, as when the settings daemon is out of reach.
#include <gconf/gconf-client.h>

extern "C" GConfClient *gconf_client_get_default() {
  return nullptr;
}
