// Kept connections on networks as users meet them: a server that closes a connection as a request
// comes, a network change that leaves every kept connection dead, a connection reset under a
// write, and an HTTP proxy that only tunnels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/account.h"
#include "client/connection_pool.h"
#include "client/library.h"
#include "client/session.h"
#include "client/soap_context.h"
#include "client/track_start_order.h"
#include "client/tunelark.h"
#include "soap/accountmgmt/accountmgmt.h"
#include "soap/common/settings.h"
#include "soap/playback/playback.h"
#include "tests/client/client_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/link_proxy.h"
#include "tests/support/private_network.h"
#include "tests/support/scope_end.h"
#include "tests/support/unanswered_names.h"

namespace {

using namespace std::chrono_literals;
using tunelark::test::FakeService;
using tunelark::test::HttpRequest;
using tunelark::test::HttpResponse;
using tunelark::test::LinkProxy;

const HttpResponse kProperties = tunelark::test::soap_response(
    "<a:getAccountPropertiesResponse xmlns:a=\"urn:tunelarkdirectaccountmgmt\"><r><userName>member</userName></r>"
    "</a:getAccountPropertiesResponse>");
const HttpResponse kTrackAdded = tunelark::test::soap_response(
    "<l:addTrackToLibraryResponse xmlns:l=\"urn:tunelarkdirectlibrary\"><r><success>true</success></r>"
    "</l:addTrackToLibraryResponse>");
const HttpResponse kRated = tunelark::test::soap_response(
    "<l:setRatingForTrackResponse xmlns:l=\"urn:tunelarkdirectlibrary\"><r><id>t1</id><value>3</value></r>"
    "</l:setRatingForTrackResponse>");
const HttpResponse kLogged = tunelark::test::soap_response(
    "<p:logMeteringInfoResponse xmlns:p=\"urn:tunelarkdirectplayback\"><r><logged>true</logged></r>"
    "</p:logMeteringInfoResponse>");

// How many descriptors the process has open.
size_t open_descriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// The calling thread's CPU time.
std::chrono::nanoseconds thread_time() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// A member signed in on a client that reaches the service (both hosts, HTTPS) through a link
// proxy, which a test may turn into a network that changed under the kept connections. A read
// is the account check, a change adds a track to the library, a rating rates one.
class NetworkClient : public ::testing::Test {
 protected:
  void SetUp() override {
    answer_once("getAccountProperties", kProperties, kProperties);
    answer_once("addTrackToLibrary", kTrackAdded, kTrackAdded);
    sign_in_through(link);
  }
  // The client, made anew, reaches the service through `front` and is signed in;
  // `receive_bound` as for make_client.
  void sign_in_through(LinkProxy &front, int receive_bound = 0) {
    front.set_target(service.port());
    make_client(front.port(), receive_bound);
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(tunelark_login(client, "member", "secret", nullptr), TUNELARK_ERROR_NONE);
  }
  // The client, made anew, for the service at localhost:`port` (both hosts, HTTPS).
  // `receive_bound`: the reads' and changes' receive time-out in seconds, shorter than the
  // client's 4 s where a test needs it to run out; `kept_idle`: the kept connections' idle limit
  // setting.
  void make_client(std::uint16_t port, int receive_bound = 0, const std::string &kept_idle = "") {
    tunelark_destroy(std::exchange(client, nullptr));
    TunelarkSettings settings = test_settings(certificates, "https://localhost:" + std::to_string(port));
    settings.catalogue_service_url = settings.secure_service_url;
    settings.kept_idle_seconds = kept_idle;
    tunelark_settings_install(settings);
    client = tunelark_init();
    if (client != nullptr && receive_bound > 0) {
      for (TunelarkSoap *use : {client->account_soap.get(), client->library_soap.get()})
        use->context()->recv_timeout = receive_bound;  // the calls' contexts are copies made from it
    }
  }
  void TearDown() override {
    tunelark_destroy(client);
    tunelark_settings_reset();
  }

  bool read() { return tunelark_direct_get_account_properties(client) == TUNELARK_ERROR_NONE; }
  bool change() { return tunelark_direct_add_track_to_library(client, "t1"); }
  bool rate() { return tunelark_direct_set_rating_for_track(client, "t1", 3) == 3; }

  // Answers the next request for `operation` with `first`, and every later one with `then`.
  void answer_once(const std::string &operation, HttpResponse first, HttpResponse then) {
    auto armed = std::make_shared<std::atomic<bool>>(true);
    service.on_operation(operation, [=](const HttpRequest &) { return armed->exchange(false) ? first : then; });
  }

  // Holds every change at the service until `release` is set; `held` counts them as they come.
  void hold_changes() {
    service.on_operation("addTrackToLibrary", [this, released = release.get_future().share()](const HttpRequest &) {
      ++held;
      released.wait_for(10s);
      return kTrackAdded;
    });
  }
  // Waits until `count` changes are held; whether they are.
  bool changes_held(int count) const {
    for (int i = 0; i < 1000 && held < count; ++i)
      std::this_thread::sleep_for(10ms);
    return held == count;
  }

  // Requests for `operation` that reached the service.
  size_t count(const std::string &operation) const {
    size_t n = 0;
    for (const HttpRequest &request : service.requests())
      n += request.soap_operation() == operation;
    return n;
  }

  // Before the service, whose threads may still look at them as it goes.
  std::promise<void> release;
  std::atomic<int> held{0};
  tunelark::test::TempDir directory;
  tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  FakeService service{certificates.localhost};
  LinkProxy link;
  TunelarkClient *client = nullptr;
};

// The network goes and comes back at once. Its going ends the calls under way, and a change
// whose request went is not sent again; its coming back ends only what opened before the loss,
// so a call that opened between the two, and the connection a call left kept, go on on the new
// network. A change with no loss before it ends everything.
TEST_F(NetworkClient, TheNetworkBackEndsOnlyWhatOpenedBeforeItsLoss) {
  hold_changes();
  auto held_change = [&](int count) {
    auto outcome = std::async(std::launch::async, [&] { return change(); });
    EXPECT_TRUE(changes_held(count));
    return outcome;
  };
  std::future<bool> before_loss = held_change(1);
  tunelark_lose_connections(client);
  ASSERT_EQ(before_loss.wait_for(3s), std::future_status::ready);
  EXPECT_FALSE(before_loss.get());

  std::future<bool> after_loss = held_change(2);
  EXPECT_TRUE(read());  // on a connection of its own, kept for the next call
  const unsigned connections = link.connection_count();
  tunelark_drop_connections(client);  // back
  release.set_value();
  EXPECT_TRUE(after_loss.get());
  EXPECT_EQ(count("addTrackToLibrary"), 2u);
  EXPECT_EQ(client->pool->kept_count(), 2u);
  EXPECT_TRUE(read());
  EXPECT_EQ(link.connection_count(), connections);

  tunelark_drop_connections(client);
  EXPECT_EQ(client->pool->kept_count(), 0u);
}

// A change of network that ends a call's connection while its TLS handshake waits on a slow link
// stopped the request before any byte of it went: it goes once more on a new connection, the
// change as the read, and reaches the service once.
TEST_F(NetworkClient, ARequestTheNetworkChangeStoppedBeforeItWentGoesOnceMore) {
  LinkProxy slow(400ms);
  sign_in_through(slow);
  struct Case {
    const char *operation;
    std::function<bool()> call;
  };
  const Case cases[] = {{"getAccountProperties", [&] { return read(); }},
                        {"addTrackToLibrary", [&] { return change(); }}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    client->pool->close_kept();  // the call opens a connection
    const unsigned connections = slow.connection_count();
    const size_t before = count(c.operation);
    auto outcome = std::async(std::launch::async, c.call);
    for (int i = 0; i < 1000 && slow.connection_count() == connections; ++i)
      std::this_thread::sleep_for(5ms);
    // Connected, and the proxy relays nothing for a round trip: the handshake waits.
    tunelark_lose_connections(client);
    EXPECT_TRUE(outcome.get());
    EXPECT_EQ(count(c.operation) - before, 1u);
    EXPECT_EQ(slow.connection_count() - connections, 2u);
  }
}

// A server may close or reset a connection just as a request comes on it, kept or new (a front
// that resets its connections after each answer loses the answers with them); the call then fails
// before any byte of an answer. Only a call that reads goes once more, on a new connection, and
// only once; a change is never sent twice, and neither is a call whose answer had begun. A read
// held past its receive bound (4 s; 1 s here) on a live connection is not sent again either:
// the server is still working on it, and the user would wait twice.
TEST_F(NetworkClient, OnlyAReadWhoseConnectionWasLostGoesOnceMore) {
  sign_in_through(link, 1);
  HttpResponse head_only = kProperties;
  head_only.close_after = 0;
  const HttpResponse dropped{.drop = true};
  HttpResponse held = kProperties;
  held.delay = 3s;
  struct Case {
    const char *name;
    const char *operation;
    bool reused;
    int failures;  // the first answers lost this way; -1: every one
    HttpResponse failure;
    bool reset;  // the link is reset while the service holds the answer
    bool succeeds;
    size_t sent;
  };
  const Case cases[] = {
      {"read on a kept connection", "getAccountProperties", true, 1, dropped, false, true, 2},
      {"read on a new connection", "getAccountProperties", false, 1, dropped, false, true, 2},
      {"read reset on a kept connection", "getAccountProperties", true, 1, held, true, true, 2},
      {"read reset on a new connection", "getAccountProperties", false, 1, held, true, true, 2},
      {"read whose answer began", "getAccountProperties", false, 1, head_only, false, false, 1},
      {"read that failed twice", "getAccountProperties", false, -1, dropped, false, false, 2},
      {"read held past its bound on a kept connection", "getAccountProperties", true, 1, held, false, false, 1},
      {"read held past its bound on a new connection", "getAccountProperties", false, 1, held, false, false, 1},
      {"change on a kept connection", "addTrackToLibrary", true, 1, dropped, false, false, 1},
      {"change on a new connection", "addTrackToLibrary", false, 1, dropped, false, false, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const bool is_read = std::string(c.operation) == "getAccountProperties";
    const HttpResponse &answer = is_read ? kProperties : kTrackAdded;
    ASSERT_TRUE(is_read ? read() : change());  // the context keeps a connection
    if (!c.reused)
      tunelark_drop_connections(client);
    if (c.failures < 0)
      service.on_operation(c.operation, c.failure);
    else
      answer_once(c.operation, c.failure, answer);
    const size_t before = count(c.operation);
    const size_t requests = service.request_count();
    auto outcome = std::async(std::launch::async, [&] { return is_read ? read() : change(); });
    if (c.reset) {
      EXPECT_TRUE(service.wait_for_requests(requests + 1, 10s));
      link.reset_links();
    }
    EXPECT_EQ(outcome.get(), c.succeeds);
    EXPECT_EQ(count(c.operation) - before, c.sent);
    service.on_operation(c.operation, answer);
  }
}

// Every kept connection's path dead at once, as after a change of address, a lost NAT mapping or
// a new access point that nobody announced: a request on one reaches nobody and nothing of it is
// acknowledged. A read tells that from a server still working (a request acknowledged and not
// answered) when its receive bound runs out: it goes once more on a new connection, reaches the
// service once and succeeds; a change fails, reaching the service at most once, and is not sent
// again. A proxy that reads the requests and drops them is a server that holds them: the read
// fails at its bound and is not sent again. Either way the way's kept connections go, and the
// next call opens a new one. Once the program hears of a change, the kept connections go before
// the next call, which then needs no bound to succeed.
TEST_F(NetworkClient, AfterAnUnannouncedNetworkChangeOnlyARequestThatWasNeverAcknowledgedIsAskedAgain) {
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  sign_in_through(link, 1);  // the receive bound (4 s) runs out in each case
  struct Case {
    const char *name;
    bool dead_path;  // a faithful black hole; otherwise the proxy reads and drops
    bool is_read;
    bool succeeds;
    size_t reached;  // requests of the call that reached the service
  };
  const Case cases[] = {
      {"read on a dead path", true, true, true, 1},
      {"change on a dead path", true, false, false, 0},
      {"read behind a proxy that drops it", false, true, false, 0},
      {"change behind a proxy that drops it", false, false, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string operation = c.is_read ? "getAccountProperties" : "addTrackToLibrary";
    auto call = [&] { return c.is_read ? read() : change(); };
    ASSERT_TRUE(call());
    ASSERT_EQ(client->pool->kept_count(), 1u);  // the connection the call kept
    // Those of the cases before stay open at the proxy too.
    if (c.dead_path)
      ASSERT_GE(tunelark::test::black_hole_links(link), 1);
    else
      ASSERT_GE(link.silence_links(), 1u);
    const size_t before = count(operation);
    const unsigned connections = link.connection_count();
    EXPECT_EQ(call(), c.succeeds);
    EXPECT_EQ(count(operation) - before, c.reached);
    EXPECT_EQ(client->pool->kept_count(), c.succeeds ? 1u : 0u) << "the dead way's connections were kept";
    EXPECT_TRUE(call());  // on a new connection
    EXPECT_EQ(count(operation) - before, c.reached + 1);
    EXPECT_EQ(link.connection_count() - connections, 1u);  // asked again or asked next, once
  }

  link.silence_links();
  tunelark_drop_connections(client);
  EXPECT_TRUE(change());
}

// Every kept connection's path dies unseen, and comes back 10 s later. A call that failed there
// with its request unacknowledged (its receive bound, 4 s, ran out) stays failed when someone
// hears of its failure: a change or a rating never reaches the service, however long the kernel
// would go on retransmitting, and a read, asked again on a new connection, reaches it once. A
// play report, whose failure nobody hears of and nobody asks again, reaches the service once,
// with the kernel's next retransmission after the path came back (each interval twice the last,
// from a little over 200 ms): 3.3 to 3.5 s after it came back, 13.3 to 13.5 s after it was sent.
// The calls go at once, each on a kept connection of its own.
TEST_F(NetworkClient, ACallThatFailedOnADeadPathReachesTheServiceLateOnlyWhenNobodyHearsOfItsFailure) {
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  const tunelark::test::ScopeEnd passed([] { tunelark::test::pass_dropped_packets(); });
  LinkProxy dying;  // which no earlier client used
  sign_in_through(dying);
  std::unique_ptr<TunelarkMeteringInfo, void (*)(TunelarkMeteringInfo *)> play(
      tunelark_metering_info_new("member", "cob", nullptr, "t1", 30, "KBF MP3", 128, "sivra520", "key"),
      tunelark_metering_info_free);
  struct Case {
    const char *operation;
    HttpResponse answer;
    std::function<bool()> call;
    bool succeeds;   // on the dead path
    size_t reached;  // requests of the call that reached the service as it ended
    size_t late;     // those that reached it once the path came back
  };
  const Case cases[] = {
      {"getAccountProperties", kProperties, [&] { return read(); }, true, 1, 0},
      {"addTrackToLibrary", kTrackAdded, [&] { return change(); }, false, 0, 0},
      {"setRatingForTrack", kRated, [&] { return rate(); }, false, 0, 0},
      {"logMeteringInfo", kLogged, [&] { return tunelark_log_metering_info(play.get()); }, false, 0, 1},
  };
  const size_t calls = std::size(cases);
  auto at_once = [&] {
    std::vector<std::future<bool>> going;
    for (const Case &c : cases)
      going.push_back(std::async(std::launch::async, c.call));
    std::vector<bool> outcomes;
    for (std::future<bool> &outcome : going)
      outcomes.push_back(outcome.get());
    return outcomes;
  };
  // Held at the service until every call came: each keeps a connection of its own.
  std::atomic<size_t> arrived{0};
  for (const Case &c : cases) {
    service.on_operation(c.operation, [&, answer = c.answer](const HttpRequest &) {
      ++arrived;
      for (int i = 0; i < 500 && arrived < calls; ++i)
        std::this_thread::sleep_for(10ms);
      return answer;
    });
  }
  ASSERT_EQ(at_once(), std::vector<bool>(calls, true));
  ASSERT_EQ(arrived, calls);
  ASSERT_EQ(client->pool->kept_count(), calls);
  for (const Case &c : cases)
    service.on_operation(c.operation, c.answer);

  std::vector<size_t> before;
  for (const Case &c : cases)
    before.push_back(count(c.operation));
  const unsigned connections = dying.connection_count();
  const auto died = std::chrono::steady_clock::now();
  ASSERT_EQ(tunelark::test::black_hole_links(dying), static_cast<int>(calls));
  const std::vector<bool> outcomes = at_once();
  EXPECT_EQ(dying.connection_count() - connections, 1u) << "only the read asked again opens a connection";
  size_t late = 0;
  for (size_t i = 0; i < calls; ++i) {
    SCOPED_TRACE(cases[i].operation);
    EXPECT_EQ(outcomes[i], cases[i].succeeds);
    EXPECT_EQ(count(cases[i].operation) - before[i], cases[i].reached);
    late += cases[i].late;
  }

  const size_t requests = service.request_count();
  std::this_thread::sleep_until(died + 10s);
  tunelark::test::pass_dropped_packets();
  // The late ones come with one retransmission, 3.3 to 3.5 s after the path came back; a
  // failure that stays one would have come with it.
  EXPECT_TRUE(service.wait_for_requests(requests + late, 30s)) << "a report was lost";
  std::this_thread::sleep_for(2s);
  for (size_t i = 0; i < calls; ++i)
    EXPECT_EQ(count(cases[i].operation) - before[i], cases[i].reached + cases[i].late) << cases[i].operation;
}

// A host's addresses take turns: where one of them drops every packet (a network whose IPv6
// goes nowhere, one of two nodes down), a connect there costs the next address's turn, 250 ms,
// not the call's 4-s bound; where one refuses (nothing listens there), the next goes at once. The
// sign-in's connection reaches the good address within 200 ms of its turn, also where the good
// address's family answers after the connect began (it goes as it comes), and the sign-in, a read
// and a change on its kept connection, and a read on a new connection once the idle limit closed
// that one, each succeed within 1.5 s. The service's name answers the case's addresses; relays
// stand for the nodes, on one port.
TEST_F(NetworkClient, AConnectGoesOnToTheNextAddressWhenOneDropsEveryPacketOrRefuses) {
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  LinkProxy first({}, LinkProxy::Mode::relay, "127.0.0.2");
  LinkProxy second({}, LinkProxy::Mode::relay, "127.0.0.3", first.port());
  first.set_target(service.port());
  second.set_target(service.port());
  struct Case {
    const char *name;
    std::vector<std::string> addresses;  // the name's, IPv6 first as the client takes them
    const char *dead;                    // the address that drops every packet, if any
    std::uint16_t port;
    std::chrono::milliseconds ipv4_later;  // how long after its question the IPv4 answer comes
    const LinkProxy &good;                 // the relay at the address that connects
    std::chrono::milliseconds turn;        // when the good address's connect begins, at the earliest
  };
  const Case cases[] = {
      {"IPv6 goes nowhere", {"::1", "127.0.0.1"}, "::1", link.port(), 0ms, link, 250ms},
      {"IPv6 goes nowhere, IPv4 answered late", {"::1", "127.0.0.1"}, "::1", link.port(), 300ms, link, 300ms},
      {"the first node is down", {"127.0.0.2", "127.0.0.3"}, "127.0.0.2", first.port(), 0ms, second, 250ms},
      {"the second node is down", {"127.0.0.2", "127.0.0.3"}, "127.0.0.3", first.port(), 0ms, first, 0ms},
      {"the first node refuses", {"127.0.0.4", "127.0.0.3"}, nullptr, first.port(), 0ms, second, 0ms},
  };
  const tunelark::test::ScopeEnd known([] {
    tunelark::test::delay_name("", 0ms);
    tunelark::test::answer_name("localhost", "");
    TunelarkConnectionPool::names().forget();
  });
  auto timed = [](const std::function<bool()> &call) {
    const auto start = std::chrono::steady_clock::now();
    const bool succeeded = call();
    return std::make_pair(succeeded, std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start));
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const tunelark::test::ScopeEnd passed([] { tunelark::test::pass_dropped_packets(); });
    TunelarkConnectionPool::names().forget();
    tunelark::test::answer_name("localhost", c.addresses);
    tunelark::test::delay_name("localhost", c.ipv4_later, AF_INET);
    std::string error;
    ASSERT_TRUE(c.dead == nullptr || tunelark::test::drop_packets_of(c.dead, c.port, &error)) << error;
    make_client(c.port, 0, "1");
    ASSERT_NE(client, nullptr);
    const size_t accepted = c.good.accept_times().size();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::pair<const char *, std::pair<bool, std::chrono::milliseconds>>> outcomes;
    outcomes.emplace_back(
        "sign-in", timed([&] { return tunelark_login(client, "member", "secret", nullptr) == TUNELARK_ERROR_NONE; }));
    const std::vector<std::chrono::steady_clock::time_point> accepts = c.good.accept_times();
    ASSERT_GT(accepts.size(), accepted);
    const auto reached = std::chrono::duration_cast<std::chrono::milliseconds>(accepts[accepted] - start);
    EXPECT_GE(reached, c.turn);
    EXPECT_LT(reached, c.turn + 200ms);
    outcomes.emplace_back("read", timed([&] { return read(); }));
    outcomes.emplace_back("change", timed([&] { return change(); }));
    for (int i = 0; i < 500 && client->pool->kept_count() > 0; ++i)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(client->pool->kept_count(), 0u) << "the idle limit closed nothing";
    outcomes.emplace_back("read after the idle close", timed([&] { return read(); }));
    for (const auto &[what, outcome] : outcomes) {
      EXPECT_TRUE(outcome.first) << what;
      EXPECT_LT(outcome.second, 1500ms) << what;
    }
  }
}

// A host whose every address drops packets (each node down, or the way beyond the first router
// gone): the call fails at its connect bound (4 s), within 4.5 s, its thread asleep meanwhile,
// and leaves no descriptor open.
TEST_F(NetworkClient, AConnectToAHostWhoseEveryAddressDropsPacketsEndsAtItsBound) {
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  const std::uint16_t port = link.port();
  const tunelark::test::ScopeEnd known([] {
    tunelark::test::pass_dropped_packets();
    tunelark::test::answer_name("localhost", "");
    TunelarkConnectionPool::names().forget();
  });
  TunelarkConnectionPool::names().forget();
  tunelark::test::answer_name("localhost", std::vector<std::string>{"127.0.0.2", "127.0.0.3"});
  for (const char *dead : {"127.0.0.2", "127.0.0.3"}) {
    std::string error;
    ASSERT_TRUE(tunelark::test::drop_packets_of(dead, port, &error)) << error;
  }
  make_client(port);
  ASSERT_NE(client, nullptr);
  const size_t descriptors = open_descriptors();
  struct Outcome {
    bool succeeded;
    std::chrono::milliseconds took, busy;
  };
  auto signing_in = std::async(std::launch::async, [&] {
    const auto start = std::chrono::steady_clock::now();
    const auto busy_start = thread_time();
    const bool succeeded = tunelark_login(client, "member", "secret", nullptr) == TUNELARK_ERROR_NONE;
    return Outcome{succeeded,
                   std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start),
                   std::chrono::duration_cast<std::chrono::milliseconds>(thread_time() - busy_start)};
  });
  if (signing_in.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "the call outlived its bound";
    client->pool->abort();
  }
  const Outcome outcome = signing_in.get();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_GE(outcome.took, 4s);
  EXPECT_LT(outcome.took, 4500ms);
  EXPECT_LT(outcome.busy, 200ms) << "a core spun";
  // The resolution's threads, left behind, end on their own.
  size_t left = open_descriptors();
  for (int i = 0; i < 100 && left > descriptors; ++i) {
    std::this_thread::sleep_for(10ms);
    left = open_descriptors();
  }
  EXPECT_EQ(left, descriptors);
}

// A play's copies connect ahead to a host whose first address drops every packet, while the
// session's own calls are answered on their kept connection. A copy's connect that lost the race
// to the next address, or that the play gave up as it waited at the dead address or for its
// name's other family, was no connection a server passed over: a base stream waiting past its
// bound then finds nothing that says the way refuses extra connections.
TEST_F(NetworkClient, ACopysConnectThatLostTheRaceOrWasGivenUpTeachesNothing) {
  ASSERT_TRUE(tunelark::test::in_private_network()) << tunelark::test::private_network_refusal();
  LinkProxy good({}, LinkProxy::Mode::relay, "127.0.0.3");
  good.set_target(service.port());
  const tunelark::test::ScopeEnd known([] {
    tunelark::test::pass_dropped_packets();
    tunelark::test::delay_name("", 0ms);
    tunelark::test::answer_name("localhost", "");
    TunelarkConnectionPool::names().forget();
  });
  TunelarkConnectionPool::names().forget();
  const std::vector<std::string> addresses{"127.0.0.2", "127.0.0.3"};
  tunelark::test::answer_name("localhost", addresses);
  std::string error;
  ASSERT_TRUE(tunelark::test::drop_packets_of("127.0.0.2", good.port(), &error)) << error;
  make_client(good.port());
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(tunelark_login(client, "member", "secret", nullptr), TUNELARK_ERROR_NONE);
  ASSERT_FALSE(client->range_soaps.empty());
  TunelarkSoap &copy = *client->range_soaps.front();
  const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::playback::unit);
  const std::string end = "localhost:" + std::to_string(good.port());
  struct Case {
    const char *name;
    bool given_up;
    // The copy asks for the name afresh, its IPv6 answer ::1 (nothing listens there) and its IPv4
    // answer this late; none: it takes the kept answer.
    std::chrono::milliseconds ipv4_later;
  };
  const Case cases[] = {
      {"lost the race", false, 0ms},
      {"given up at the dead address", true, 0ms},
      {"given up while its name's IPv4 was asked", true, 1000ms},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    client->pool->forget_refusals();  // each case learns afresh
    ASSERT_TRUE(read());              // the session's way has a kept connection
    if (c.ipv4_later > 0ms) {
      TunelarkConnectionPool::names().forget();
      tunelark::test::answer_name("localhost", std::vector<std::string>{"::1", "127.0.0.2", "127.0.0.3"});
      tunelark::test::delay_name("localhost", c.ipv4_later, AF_INET);
    }
    const unsigned connections = good.connection_count();
    std::jthread ahead([&] { copy.connect_ahead(endpoint, 1, [] { return true; }); });
    for (int i = 0; i < 1000 && !copy.connecting(); ++i)
      std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(10ms);  // its first attempt, or its name's question, is under way
    ASSERT_TRUE(read());                // asked after that began, and answered
    const auto answered = std::chrono::steady_clock::now();
    if (c.given_up) {
      EXPECT_TRUE(copy.give_up());
    }
    ahead.join();
    copy.take_up();
    if (c.given_up) {
      EXPECT_EQ(good.connection_count(), connections) << "given up after its turn";
    } else {
      ASSERT_EQ(good.connection_count(), connections + 1);
      EXPECT_GT(good.accept_times().back(), answered) << "the race ended before the answer";
    }
    client->pool->yield_to_base_stream(end, 10s);
    EXPECT_FALSE(copy.refuses_extra(endpoint));
  }
}

// A sign-in while other calls are held at the service waits for none of them; the held calls'
// connections, which carried the last sign-in's requests, close when they end. The same proxy
// settings again (as every sign-in applies them) keep the kept connections; a changed proxy
// closes them, since they went the old way, and waits for no call either.
TEST_F(NetworkClient, ASignInWaitsForNoCallAndTheSameProxyKeepsTheConnections) {
  hold_changes();
  std::jthread first([&] { EXPECT_TRUE(change()); });
  std::jthread second([&] { EXPECT_TRUE(change()); });
  ASSERT_TRUE(changes_held(2));
  const auto start = std::chrono::steady_clock::now();
  tunelark_set_proxy(client, nullptr, 0, nullptr, nullptr);  // as a sign-in applies the settings
  EXPECT_EQ(tunelark_login(client, "member", "secret", nullptr), TUNELARK_ERROR_NONE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  release.set_value();
  first.join();
  second.join();
  ASSERT_EQ(client->pool->kept_count(), 1u);  // the sign-in's

  const unsigned connections = link.connection_count();
  tunelark_set_proxy(client, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(client->pool->kept_count(), 1u);
  EXPECT_TRUE(read());
  EXPECT_EQ(link.connection_count(), connections);

  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  proxy.set_target(link.port());
  tunelark_set_proxy(client, "127.0.0.1", proxy.port(), nullptr, nullptr);
  EXPECT_EQ(client->pool->kept_count(), 0u);
  EXPECT_TRUE(read());
  EXPECT_EQ(proxy.connection_count(), 1u);
}

// A link that died unseen is learned once: a call that got no byte of an answer on a kept
// connection closes the client's other kept connections to that host, which died with it, so
// the next call opens a new one instead of waiting out its own receive time-out.
TEST_F(NetworkClient, ALinkThatDiedUnseenIsLearnedOnce) {
  // A link of its own, which no earlier client used; the dead connection's receive bound (4 s)
  // runs out.
  LinkProxy dying;
  sign_in_through(dying, 1);
  // Two calls at once leave two kept connections.
  std::atomic<int> arrived{0};
  service.on_operation("getAccountProperties", [&](const HttpRequest &) {
    ++arrived;
    for (int i = 0; i < 500 && arrived < 2; ++i)
      std::this_thread::sleep_for(10ms);
    return kProperties;
  });
  std::thread beside([&] { EXPECT_TRUE(read()); });
  EXPECT_TRUE(read());
  beside.join();
  ASSERT_EQ(arrived, 2);
  ASSERT_EQ(client->pool->kept_count(), 2u);
  ASSERT_EQ(dying.silence_links(), 2u);

  const size_t changes = count("addTrackToLibrary");
  EXPECT_FALSE(change());  // on a dead connection: no answer comes
  EXPECT_EQ(client->pool->kept_count(), 0u);
  const size_t lost = dying.lost_bytes();
  EXPECT_TRUE(change());  // a new connection, not the other dead one
  // Nothing but a close alert went into the dead link, no request.
  EXPECT_LT(dying.lost_bytes() - lost, 100u);
  EXPECT_LE(count("addTrackToLibrary") - changes, 2u);
}

// A write on a connection that the peer has reset fails; the process, which leaves SIGPIPE at its
// default as a program without GTK does, lives on. A context of its own, which keeps its
// connection (the pool would find the reset before the call), so that the test can look at the
// connection before the write.
TEST_F(NetworkClient, AResetConnectionFailsItsCallAndTheProcessLives) {
  struct sigaction pipe_action {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &pipe_action), 0);
  ASSERT_EQ(pipe_action.sa_handler, SIG_DFL);
  TunelarkSoap lone(soap_copy(client->account_soap->context()));
  // The client looks at the connection just before the reset is seen and writes all the same;
  // the reset itself has been taken by a read, so the write meets a broken pipe.
  lone.context()->fpoll = [](struct soap *soap) {
    char byte;
    ::recv(soap->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return int(SOAP_OK);
  };
  const std::string endpoint = "https://localhost:" + std::to_string(link.port()) + "/account";
  auto call = [&] {
    TunelarkSoapCall on(lone);
    TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
    return soap_call_TunelarkDirectAccountMgmt__getAccountProperties(on.get(), endpoint.c_str(), nullptr, "m", "c", "p",
                                                                     nullptr, "k", &response);
  };
  ASSERT_EQ(call(), SOAP_OK);
  ASSERT_GE(link.reset_links(), 1u);
  // The write fails, and the read goes once more on a new connection.
  const size_t reads = count("getAccountProperties");
  EXPECT_EQ(call(), SOAP_OK);
  EXPECT_EQ(count("getAccountProperties") - reads, 1u);
}

// Closing a dead connection never waits for the peer's TLS close, which never comes: destroying
// a client whose kept connections all died takes no time to speak of (it took 5 s a connection).
TEST_F(NetworkClient, DestroyingTheClientWaitsForNoDeadConnection) {
  const std::string endpoint = "https://localhost:" + std::to_string(link.port()) + "/account";
  service.set_default(tunelark::test::soap_response(""));
  for (TunelarkSoap *soap : {client->metadata_soap.get(), client->metadata2_soap.get(), client->player_soap.get(),
                             client->metering_soap.get(), client->search_soap.get()}) {
    TunelarkSoapCall call(*soap);
    soap_call_TunelarkDirectAccountMgmt__getAccountProperties(call.get(), endpoint.c_str(), nullptr, "m", "c", "p",
                                                              nullptr, "k", nullptr);
  }
  ASSERT_TRUE(change());
  EXPECT_GE(link.silence_links(), 2u);
  const auto start = std::chrono::steady_clock::now();
  tunelark_destroy(std::exchange(client, nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// A call beside a track start (an account read) yields the proxy to the start's base stream on
// that proxy: its tunnel waits until the base stream has its answer, while a call of the
// session's own goes at once; one that the proxy turns away while the base stream holds the way
// is asked again once the base stream lets go of it, nothing of it having gone; and abort ends a
// call that waits so at once.
TEST_F(NetworkClient, ACallBesideATrackStartYieldsTheProxyToItsBaseStream) {
  LinkProxy proxy({}, LinkProxy::Mode::tunnel);
  proxy.set_target(link.port());
  tunelark_set_proxy(client, "127.0.0.1", proxy.port(), nullptr, nullptr);
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  const std::string way = "127.0.0.1:" + std::to_string(proxy.port());
  const tunelark::test::ScopeEnd over([&] { order.base_stream_closed(); });
  const auto tunnels = [&] { return proxy.first_lines().size(); };
  const std::string endpoint = "https://localhost:" + std::to_string(link.port()) + "/account";
  // A call on the session's context (its answer, of another service, is not read).
  const auto session_call = [&] {
    TunelarkSoapCall call(*client->player_soap);
    soap_call_TunelarkDirectAccountMgmt__getAccountProperties(call.get(), endpoint.c_str(), nullptr, "m", "c", "p",
                                                              nullptr, "k", nullptr);
  };

  // The base stream is coming: the read's tunnel waits for its answer, the session's goes.
  order.start_begins(way);
  std::future<bool> reading = std::async(std::launch::async, [&] { return read(); });
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(tunnels(), 0u);
  const size_t reads = count("getAccountProperties");
  session_call();
  EXPECT_EQ(count("getAccountProperties") - reads, 1u);
  EXPECT_EQ(tunnels(), 1u);
  EXPECT_EQ(reading.wait_for(300ms), std::future_status::timeout);
  order.base_stream_answered();
  EXPECT_TRUE(reading.get());
  EXPECT_EQ(tunnels(), 2u);

  // The base stream holds the proxy's last tunnel: the read is turned away, and goes once the
  // base stream let go.
  client->pool->close_kept();
  ASSERT_TRUE(tunelark::test::eventually([&] { return proxy.open_tunnels() == 0; }, 5s));
  proxy.set_tunnel_limit(1);
  const int base_stream = proxy.hold_tunnel();
  ASSERT_GE(base_stream, 0);
  order.base_stream_closed();
  order.start_begins(way);
  order.base_stream_answered();
  reading = std::async(std::launch::async, [&] { return read(); });
  ASSERT_TRUE(tunelark::test::eventually([&] { return proxy.refused_tunnels() == 1; }, 5s));
  EXPECT_EQ(reading.wait_for(500ms), std::future_status::timeout);
  ::close(base_stream);
  order.base_stream_closed();
  EXPECT_TRUE(reading.get());
  EXPECT_EQ(proxy.refused_tunnels(), 1u);

  // Abort ends a call waiting for the way at once.
  client->pool->close_kept();
  order.start_begins(way);
  reading = std::async(std::launch::async, [&] { return read(); });
  std::this_thread::sleep_for(300ms);
  const auto aborted = std::chrono::steady_clock::now();
  tunelark_abort_calls(client);
  EXPECT_EQ(reading.wait_for(1s), std::future_status::ready);
  EXPECT_FALSE(reading.get());
  EXPECT_LT(std::chrono::steady_clock::now() - aborted, 1s);
}

// A connect the way turns away (a proxy's 503 to the CONNECT) while another connection of that
// way carries a call teaches the pool that the way refuses extra connections, once that call's
// answer comes. Nothing else does: an answer cut halfway, an HTTP status to a call, or a refused
// connect with nothing of the way open (an outage, or a proxy that is gone).
TEST_F(NetworkClient, ExtraConnectionsRefusedAreLearnedFromARefusedConnectBesideAWorkingOne) {
  const std::string endpoint = tunelark::soap::default_endpoint(tunelark::soap::accountmgmt::unit);
  auto refused = [&] { return client->account_soap->refuses_extra(endpoint); };
  LinkProxy proxy({}, LinkProxy::Mode::tunnel), gone({}, LinkProxy::Mode::tunnel);
  proxy.set_target(service.port());
  gone.stop();
  tunelark_set_proxy(client, "127.0.0.1", proxy.port(), nullptr, nullptr);
  HttpResponse cut = kProperties;
  cut.close_after = cut.body.size() / 2;
  const HttpResponse busy{.status = 503, .content_type = "", .body = ""};
  for (const HttpResponse &failure : {cut, busy}) {
    answer_once("getAccountProperties", failure, kProperties);
    EXPECT_FALSE(read());
    EXPECT_FALSE(refused());
  }
  tunelark_set_proxy(client, "127.0.0.1", gone.port(), nullptr, nullptr);
  EXPECT_FALSE(read());
  EXPECT_FALSE(refused());

  tunelark_set_proxy(client, "127.0.0.1", proxy.port(), nullptr, nullptr);
  // One tunnel, which the held call takes kept; the next call needs another.
  ASSERT_TRUE(read());
  proxy.set_tunnel_limit(1);
  HttpResponse held = kProperties;
  held.delay = 1500ms;
  answer_once("getAccountProperties", held, kProperties);
  const size_t before = service.request_count();
  auto holding = std::async(std::launch::async, [&] { return read(); });
  ASSERT_TRUE(service.wait_for_requests(before + 1, 5s));
  EXPECT_FALSE(read());
  // The held call's connection has not answered since: the refusal waits for its answer.
  EXPECT_FALSE(refused());
  EXPECT_TRUE(holding.get());
  EXPECT_TRUE(refused());
  EXPECT_GE(proxy.refused_tunnels(), 1u);
}

// The pool alone, on socket pairs: what it learns of a way's refusal of extra connections, from
// what evidence, how long it holds it and when it forgets it.
class RefusalEvidence : public ::testing::Test {
 protected:
  ~RefusalEvidence() override {
    for (int socket : carried_)
      pool.close(socket);
    for (int peer : peers_)
      ::close(peer);
  }

  // A connection of the way, made and carrying a call; `extra`: a range copy's.
  int carrying(bool extra = false) {
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    peers_.push_back(pair[1]);
    carried_.push_back(pair[0]);
    static const char call = 0;
    EXPECT_TRUE(pool.adopt(pair[0], pool.member(), &call, extra));
    pool.made(pair[0], way);
    return pair[0];
  }
  static timespec now() {
    timespec time{};
    clock_gettime(CLOCK_BOOTTIME, &time);
    return time;
  }
  // A connect refused while a call of the way answered: the pool learns that the way refuses
  // extra connections.
  void learn() {
    const timespec began = now();
    pool.answered(carrying());
    pool.note_refused(way, began);
    ASSERT_TRUE(pool.refuses_extra(way));
  }
  // The call on `socket` sends its request.
  void ask(int socket) {
    bool unsent = false;
    EXPECT_TRUE(pool.may_write(socket, unsent));
  }
  // The call on `socket` ends: the pool keeps its connection.
  void keep(int socket) {
    std::erase(carried_, socket);
    pool.give_back(way, {socket, nullptr});
  }
  // The call on `socket` fails: its connection is closed.
  void close(int socket) {
    std::erase(carried_, socket);
    pool.close(socket);
  }

  TunelarkConnectionPool pool;
  const TunelarkConnectionKey way{"service.example", 443, true, "proxy.example:3128"};

 private:
  std::vector<int> peers_;
  std::vector<int> carried_;  // carrying a call, not kept: closed at the end
};

// Only a connection that answered since the refused connect began is evidence, or, when the
// calls beside it were still waiting for their answers, the first of those answers. An outage
// (nothing of the way open) and an idle kept connection (it may be dead, as behind a front that
// restarted) teach nothing, nor does a call that ends unanswered.
TEST_F(RefusalEvidence, ARefusalIsLearnedOnlyBesideAConnectionThatAnswered) {
  pool.note_refused(way, now());
  EXPECT_FALSE(pool.refuses_extra(way)) << "an outage";

  const int idle = carrying();
  pool.answered(idle);
  keep(idle);
  std::this_thread::sleep_for(2ms);
  pool.note_refused(way, now());
  EXPECT_FALSE(pool.refuses_extra(way)) << "beside an idle kept connection";

  const int unanswered = carrying();
  pool.note_refused(way, now());
  EXPECT_FALSE(pool.refuses_extra(way)) << "before the call beside it answered";
  close(unanswered);
  pool.answered(carrying());
  EXPECT_FALSE(pool.refuses_extra(way)) << "the call beside it ended unanswered";

  const int answering = carrying();
  pool.note_refused(way, now());
  pool.answered(answering);
  EXPECT_TRUE(pool.refuses_extra(way)) << "the call beside it answered since";
}

// A refusal holds while the starts act on it (each renews it); past its lifetime without that it
// lapses and one extra connection is tried: refused again, it holds again; answering, it shows
// that the way takes extra connections again, and the refusal is forgotten.
TEST_F(RefusalEvidence, ARefusalHoldsWhileActedOnAndLapsesToOneTrial) {
  learn();
  pool.set_refusal_lifetime(300ms);
  for (int start = 0; start < 3; ++start) {
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(pool.extra_allowed(way, 7), 0u) << "start " << start;
  }
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(pool.refuses_extra(way));
  EXPECT_EQ(pool.extra_allowed(way, 7), 1u);
  learn();
  EXPECT_EQ(pool.extra_allowed(way, 7), 0u);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(pool.extra_allowed(way, 7), 1u);
  pool.answered(carrying(true));
  EXPECT_EQ(pool.extra_allowed(way, 7), 7u);
}

// Every change of connectivity forgets what was learned of the ways: one with no loss before it,
// and the network's return after a loss, which forgets what was learned between the two.
TEST_F(RefusalEvidence, EveryConnectivityChangeForgetsTheRefusals) {
  learn();
  pool.end_calls();
  EXPECT_FALSE(pool.refuses_extra(way));
  pool.lose_network();
  learn();
  pool.end_calls();
  EXPECT_FALSE(pool.refuses_extra(way)) << "learned between the loss and the return";
}

// A track's base stream that waits past its bound takes its service end: every connection kept
// there closes, of every use. An extra
// connection whose request was passed over (one of the way's own, asked after it, was answered
// first) still waits in the server's queue ahead of the base stream: it ends, and, open or closed
// during the start, it teaches that the way refuses extra connections. One that answered, one
// asked after the way's own last request, or one closed before the start teaches nothing, nor
// does a server that answers slowly but in turn.
TEST_F(RefusalEvidence, ABaseStreamWaitingPastItsBoundTakesItsWayAndLearnsFromTheCopiesPassedOver) {
  const std::string end = way.endpoint();
  // The way's own connection asks, and is answered.
  auto own_answered = [&] {
    const int own = carrying();
    ask(own);
    std::this_thread::sleep_for(2ms);
    pool.answered(own);
    return own;
  };
  const int kept = own_answered();
  keep(kept);
  const int answered_extra = carrying(true);
  ask(answered_extra);
  pool.answered(answered_extra);
  const int slow_own = carrying();
  ask(slow_own);
  std::this_thread::sleep_for(2ms);
  const int asked_after = carrying(true);
  ask(asked_after);
  std::this_thread::sleep_for(2ms);
  pool.answered(slow_own);  // answered after the extra asked, but asked before it: in turn
  pool.yield_to_base_stream(end, 10s);
  EXPECT_EQ(pool.kept_count(), 0u) << "a kept connection stayed";
  EXPECT_FALSE(pool.refuses_extra(way)) << "no extra connection was passed over";
  EXPECT_TRUE(pool.current(asked_after));

  const int passed_over = carrying(true);
  ask(passed_over);
  std::this_thread::sleep_for(2ms);
  own_answered();
  pool.yield_to_base_stream(end, 10s);
  EXPECT_TRUE(pool.refuses_extra(way)) << "an open extra connection passed over";
  EXPECT_FALSE(pool.current(passed_over)) << "it still waits ahead of the base stream";

  // An extra connection asks, the way's own asks later and is answered, and the extra one closes.
  auto passed_over_and_closed = [&] {
    const int extra = carrying(true);
    ask(extra);
    std::this_thread::sleep_for(2ms);
    own_answered();
    close(extra);
  };
  pool.forget_refusals();
  passed_over_and_closed();
  pool.yield_to_base_stream(end, 0ns);
  EXPECT_FALSE(pool.refuses_extra(way)) << "passed over before the start";
  passed_over_and_closed();
  pool.yield_to_base_stream(end, 10s);
  EXPECT_TRUE(pool.refuses_extra(way)) << "passed over and closed during the start";
}

// Through an HTTP proxy that only tunnels, every connection begins with CONNECT: after the
// service closed the kept connection, after a call failed halfway and its connection was
// dropped, and after a change of proxy. The service's certificate is checked against the
// service's host, not the proxy's.
TEST_F(NetworkClient, ThroughATunnellingProxyEveryConnectionBeginsWithConnect) {
  FakeService other(certificates.other_host);
  other.set_default(kProperties);
  LinkProxy first({}, LinkProxy::Mode::tunnel), second({}, LinkProxy::Mode::tunnel);
  first.set_target(other.port());
  second.set_target(other.port());
  // Resolved by the proxy only: a direct connection could not even find the host.
  const std::string endpoint = "https://other.example:" + std::to_string(other.port()) + "/account";
  auto call = [&] {
    TunelarkSoapCall locked(*client->account_soap);
    TunelarkDirectAccountMgmt__getAccountPropertiesResponse response{};
    return soap_call_TunelarkDirectAccountMgmt__getAccountProperties(locked.get(), endpoint.c_str(), nullptr, "m", "c",
                                                                     "p", nullptr, "k", &response);
  };
  tunelark_set_proxy(client, "127.0.0.1", first.port(), nullptr, nullptr);
  EXPECT_EQ(call(), SOAP_OK);
  // The service's thread goes back to waiting for a request just after it answered.
  unsigned closed = 0;
  for (int i = 0; i < 500 && closed == 0; ++i) {
    std::this_thread::sleep_for(2ms);
    closed = other.close_idle_connections();
  }
  EXPECT_EQ(closed, 1u);
  EXPECT_EQ(call(), SOAP_OK);
  HttpResponse cut = kProperties;
  cut.close_after = cut.body.size() / 2;
  other.set_default(cut);
  EXPECT_NE(call(), SOAP_OK);
  other.set_default(kProperties);
  EXPECT_EQ(call(), SOAP_OK);
  tunelark_set_proxy(client, "127.0.0.1", second.port(), nullptr, nullptr);
  EXPECT_EQ(call(), SOAP_OK);

  EXPECT_EQ(other.request_count(), 5u);
  EXPECT_EQ(first.first_lines().size(), 3u);
  EXPECT_EQ(second.first_lines().size(), 1u);
  for (const LinkProxy *proxy : {&first, &second}) {
    for (const std::string &line : proxy->first_lines())
      EXPECT_EQ(line.rfind("CONNECT other.example:", 0), 0u) << line.substr(0, 40);
  }
}

}  // namespace
