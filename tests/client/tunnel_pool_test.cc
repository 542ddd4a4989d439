// The pool alone, on socket pairs: what a track's base stream turned away on its way frees there
// before it is asked again. Every connection kept idle on that way closes (a proxy counts each as
// a tunnel), whatever use kept it: the copies', a lookup's beside the start of another service of
// that proxy, the session's older ones. The session's own newest one stays, for its next range,
// unless the session carries a call; a connection that carries a call stays, and so does every
// one on another way.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/connection_pool.h"

namespace {

const std::string kProxy = "proxy.example:3128";
const TunelarkConnectionKey kSession{"playback.example", 443, true, kProxy};
const TunelarkConnectionKey kDetails{"catalogue.example", 443, true, kProxy};
const TunelarkConnectionKey kDirect{"catalogue.example", 443, true, ""};

class TunnelPool : public ::testing::Test {
 protected:
  ~TunnelPool() override {
    for (int socket : carried_)
      pool_.close(socket);
    for (const auto &[name, peer] : peers_)
      ::close(peer);
  }

  // A connection named `name` of `key`, made; kept idle unless `carrying` a call. `extra`: a range
  // copy's.
  void open(const std::string &name, const TunelarkConnectionKey &key, bool extra = false, bool carrying = false) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    peers_[name] = pair[1];
    static const char call = 0;
    ASSERT_TRUE(pool_.adopt(pair[0], pool_.member(), &call, extra));
    pool_.made(pair[0], key);
    if (carrying)
      carried_.push_back(pair[0]);
    else
      pool_.give_back(key, {pair[0], nullptr}, extra);
  }

  // The names of the connections the pool closed, in name order.
  std::vector<std::string> closed() const {
    std::vector<std::string> names;
    for (const auto &[name, peer] : peers_) {
      char byte;
      if (::recv(peer, &byte, 1, MSG_DONTWAIT) == 0)
        names.push_back(name);
    }
    return names;
  }

  TunelarkConnectionPool pool_;

 private:
  std::map<std::string, int> peers_;
  std::vector<int> carried_;  // carrying a call, not kept: closed at the end
};

TEST_F(TunnelPool, ABaseStreamTurnedAwayFreesEveryIdleConnectionOfItsWayButTheSessionsNext) {
  open("copy", kSession, true);
  open("details", kDetails);
  open("rating under way", kDetails, false, true);
  open("session older", kSession);
  open("session newest", kSession);
  open("other way", kDirect);
  // Four held the way: the three closed, and the rating's.
  EXPECT_EQ(pool_.free_way(kProxy, kSession), 4u);
  EXPECT_EQ(closed(), (std::vector<std::string>{"copy", "details", "session older"}));
  // The one left of the session's is the one its next call takes.
  const std::optional<TunelarkConnection> next = pool_.take(kSession, pool_.member());
  ASSERT_TRUE(next.has_value());
  pool_.close(next->socket);
  EXPECT_EQ(closed(), (std::vector<std::string>{"copy", "details", "session newest", "session older"}));
}

// The session carries a call (its connection holds its place on the way): a connection kept of
// its key is another use's, such as the details' lookup of a catalogue on the same host, and
// closes with the rest.
TEST_F(TunnelPool, WhileTheSessionCarriesACallNoneOfItsKeyIsSpared) {
  open("session under way", kSession, false, true);
  open("details on the session's host", kSession);
  open("copy", kSession, true);
  EXPECT_EQ(pool_.free_way(kProxy, std::nullopt), 3u);
  EXPECT_EQ(closed(), (std::vector<std::string>{"copy", "details on the session's host"}));
}

}  // namespace
