#include "tests/support/silent_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tunelark::test {

SilentPort::SilentPort(Stage stage) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Nothing is ever accepted: the kernel completes connects into the queue until it is full, and
  // past that drops their SYNs.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(listener_, stage == Stage::connect ? 0 : 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  port_ = ntohs(address.sin_port);
  if (stage == Stage::handshake)
    return;
  // Fill the queue: connects go on until one is left waiting for its SYN's answer.
  for (int i = 0; i < 8; ++i) {
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    fillers_.push_back(filler);
    ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
    pollfd watch{filler, POLLOUT, 0};
    if (::poll(&watch, 1, 200) == 0)
      return;
  }
  throw std::runtime_error("the listening queue never filled");
}

std::size_t SilentPort::callers() const {
  std::vector<ino_t> own;
  for (int filler : fillers_) {
    struct stat about {};
    if (::fstat(filler, &about) == 0)
      own.push_back(about.st_ino);
  }
  // The kernel's table: "sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...", the
  // addresses as hex "address:port", the state as hex (01 established, 02 SYN sent).
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  std::size_t count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    ino_t inode = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
      continue;
    const std::size_t colon = remote.find(':');
    if (colon == std::string::npos || std::stoul(remote.substr(colon + 1), nullptr, 16) != port_)
      continue;
    if ((state == "01" || state == "02") && std::find(own.begin(), own.end(), inode) == own.end())
      ++count;
  }
  return count;
}

SilentPort::~SilentPort() {
  for (int filler : fillers_)
    ::close(filler);
  if (listener_ >= 0)
    ::close(listener_);
}

}  // namespace tunelark::test
