/*
 * Turns an account key into its GConf path; slashes are refused separately because gconf_valid_key
 * accepts deeper paths.
 */
#include "app/core/account_dir.h"

#include <gconf/gconf.h>

#include <cstring>

std::string account_directory(const char *key) {
  if (key == nullptr || *key == '\0' || std::strchr(key, '/') != nullptr) {
    return {};
  }
  std::string directory = std::string(kAccountsDir) + "/" + key;
  if (!gconf_valid_key(directory.c_str(), nullptr)) {
    return {};
  }
  return directory;
}
