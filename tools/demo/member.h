// The demo member: its user name and a password generated at the first start, kept in the
// demo's state directory readable by its owner alone.
#pragma once

#include <filesystem>
#include <string>

namespace tunelark::demo {

struct Member {
  std::string logon;
  std::string password;
};

// The user name every demo state has.
inline constexpr const char *kMemberLogon = "demo";

// Reads the member of `state` (a directory, made when missing), making a new password on the
// first call. Throws std::runtime_error when the file cannot be read or written, or when it is
// malformed or readable by others.
Member load_member(const std::filesystem::path &state);

}  // namespace tunelark::demo
