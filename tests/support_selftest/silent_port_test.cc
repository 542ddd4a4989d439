// The silent port: a caller's connect or handshake waits, and callers() sees it under way.

#include "tests/support/silent_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tunelark::test {
namespace {

// A caller is counted while its connection is under way, and no longer once it gives up; the
// port's own sockets (the queue's fillers, the connections it never accepts) are never counted.
TEST(SilentPortTest, CountsTheCallersUnderWay) {
  struct Case {
    const char *name;
    SilentPort::Stage stage;
    bool connects;  // whether the caller's connect completes (only its handshake then waits)
  };
  for (const Case &c : {Case{"connect", SilentPort::Stage::connect, false},
                        Case{"handshake", SilentPort::Stage::handshake, true}}) {
    SCOPED_TRACE(c.name);
    SilentPort silent(c.stage);
    EXPECT_EQ(silent.callers(), 0u);

    const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(caller, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(silent.port());
    ::connect(caller, reinterpret_cast<sockaddr *>(&address), sizeof address);
    pollfd watch{caller, POLLOUT, 0};
    EXPECT_EQ(::poll(&watch, 1, 500), c.connects ? 1 : 0);
    EXPECT_EQ(silent.callers(), 1u);

    ::close(caller);
    EXPECT_EQ(silent.callers(), 0u);
  }
}

}  // namespace
}  // namespace tunelark::test
