/*
 * Keeps the demo member as a two-line text file, logon then password, in the state directory. When
 * stat fails, the loader generates a password, writes the file and returns that member; otherwise
 * it checks the mode bits before reading the two lines back. A failure on the way throws, so no
 * partial member is returned.
 */
#include "tools/demo/member.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace tunelark::demo {

namespace {

constexpr const char *kFileName = "member";

// Twenty-four hex digits from the system's random source.
std::string new_password() {
  unsigned char bytes[12];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    throw std::runtime_error("no random bytes for the demo password");
  }
  std::string text;
  // Padding to two digits keeps the length fixed: byte 10 gives "0a".
  for (unsigned char byte : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Writes a new member file, created with mode 0600 so that the password is never readable by
// others, not even for a moment.
void write_member(const std::filesystem::path &file, const Member &member) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("cannot create " + file.string());
  }
  const std::string text = member.logon + "\n" + member.password + "\n";
  // A short write counts as a failure too, so a truncated password is not reported as saved.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace

Member load_member(const std::filesystem::path &state) {
  std::filesystem::create_directories(state);
  const std::filesystem::path file = state / kFileName;
  struct stat status{};
  if (::stat(file.c_str(), &status) != 0) {
    Member member{kMemberLogon, new_password()};
    write_member(file, member);
    return member;
  }
  // The mask covers the group and other bits: mode 0600 leaves 0 and passes, 0640 leaves 040 and
  // throws.
  if ((status.st_mode & 077) != 0) {
    throw std::runtime_error(file.string() + " is readable by others; remove it to make a new password");
  }
  std::ifstream in(file);
  Member member;
  if (!std::getline(in, member.logon) || !std::getline(in, member.password) || member.logon.empty() ||
      member.password.empty()) {
    throw std::runtime_error(file.string() + " is not a demo member file");
  }
  return member;
}

}  // namespace tunelark::demo
