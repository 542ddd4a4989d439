#include "tests/support/silent_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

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

SilentPort::~SilentPort() {
  for (int filler : fillers_)
    ::close(filler);
  if (listener_ >= 0)
    ::close(listener_);
}

}  // namespace tunelark::test
