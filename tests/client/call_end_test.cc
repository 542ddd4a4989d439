// Ending one piece of work's calls (client/call_end.h), as a lookup of an item that is no longer
// current is ended: at once in each stage a call waits in, asked no more, teaching the pool
// nothing, while the client's later calls go on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "client/call_end.h"
#include "client/connection_pool.h"
#include "client/library.h"
#include "client/metadata.h"
#include "client/soap_context.h"
#include "tests/client/client_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/http_response.h"
#include "tests/support/silent_port.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tunelark::test::eventually;
using tunelark::test::HttpRequest;
using tunelark::test::HttpResponse;
using tunelark::test::SilentPort;

// The tracks the service knows: answered at once, held past the call's receive bound, and
// trickled (a blank every 100 ms, so that no receive bound runs out).
constexpr char kAnswered[] = "answered-track";
constexpr char kHeld[] = "held-track";
constexpr char kTrickled[] = "trickled-track";

// What ends a call whose end did not reach it: its receive or connect bound.
constexpr auto kCallBound = 4s;
// An ended call's bound here; its aim is a few milliseconds.
constexpr auto kEndedWithin = 1s;

HttpResponse track_record(const std::string &id) {
  return tunelark::test::soap_response("<m:getTrackResponse xmlns:m=\"urn:tunelarkdirectmetadata\"><r><trackId>" + id +
                                       "</trackId><name>Song</name></r></m:getTrackResponse>");
}

// Whether a getTrack request asks for `id`.
bool asks_for(const HttpRequest &request, const std::string &id) {
  return request.soap_operation() == "getTrack" && request.body.find(">" + id + "<") != std::string::npos;
}

// A client whose catalogue is the fake service (or a silent port), and lookups on threads of their
// own whose calls are bound to an end.
class CallEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    service.on_operation("getTrack", [](const HttpRequest &request) {
      if (asks_for(request, kHeld)) {
        HttpResponse held = track_record(kHeld);
        held.delay = 10s;
        return held;
      }
      if (asks_for(request, kTrickled))
        return HttpResponse{.endless = tunelark::test::Endless::body, .endless_piece = " ", .endless_interval = 100ms};
      return track_record(kAnswered);
    });
    service.on_operation("getRatingForTrack",
                         tunelark::test::soap_response("<l:getRatingForTrackResponse xmlns:l=\"urn:tunelarkdirectlibrary\">"
                                                       "<r><id>x</id><value>3</value></r></l:getRatingForTrackResponse>"));
  }
  void TearDown() override {
    tunelark_destroy(client);
    tunelark_settings_reset();
  }

  // The client, made anew, with its catalogue (metadata and library) at `url`.
  void make_client(const std::string &url) {
    tunelark_destroy(std::exchange(client, nullptr));
    TunelarkSettings settings = test_settings(certificates, service.url("", "localhost"));
    settings.catalogue_service_url = url;
    tunelark_settings_install(settings);
    client = tunelark_init();
    ASSERT_NE(client, nullptr);
  }

  // Whether the single-track lookup of `id` was answered.
  bool answered(const char *id) {
    TunelarkTrackMetadata *track = tunelark_direct_get_track(client, id);
    tunelark_direct_track_metadata_free(track);
    return track != nullptr;
  }
  // The lookup of `id` on a thread of its own, its calls bound to `end`.
  std::future<bool> look_up(const char *id, TunelarkCallEnd &end) {
    return std::async(std::launch::async, [this, id, &end] {
      const TunelarkCallEnd::Scope calls(end);
      return answered(id);
    });
  }
  // Ends `end`, whose lookup `lookup` waits; how long the lookup took to return then (max when
  // it did not within the call's bounds).
  static Clock::duration end_and_wait(TunelarkCallEnd &end, std::future<bool> &lookup) {
    const Clock::time_point ended = Clock::now();
    end.end();
    if (lookup.wait_for(30s) != std::future_status::ready)
      return Clock::duration::max();
    return Clock::now() - ended;
  }

  std::vector<HttpRequest> asked(const std::string &id) const {
    std::vector<HttpRequest> found;
    for (const HttpRequest &request : service.requests())
      if (asks_for(request, id))
        found.push_back(request);
    return found;
  }

  tunelark::test::TempDir directory;
  tunelark::test::TestCertificates certificates = tunelark::test::make_test_certificates(directory.path());
  tunelark::test::FakeService service{certificates.localhost};
  TunelarkClient *client = nullptr;
};

long long ms(Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The server has the request: it holds its answer on a kept connection that answered before (a
// call give_up spares), or trickles it. The end fails the call at once; it is not asked again;
// the pool drops no other kept connection of the way (the library's, opened meanwhile), which
// the next calls take; a lookup begun after the end goes on, one bound to it goes nowhere.
TEST_F(CallEnd, ACallTheServerHoldsOrTricklesEndsAtOnceAndTeachesThePoolNothing) {
  struct Case {
    const char *id;
    bool trickled;
  };
  for (const Case &c : {Case{kHeld, false}, Case{kTrickled, true}}) {
    SCOPED_TRACE(c.id);
    make_client(service.url("", "localhost"));
    ASSERT_TRUE(answered(kAnswered));  // its connection answered, and is kept
    const unsigned kept_connection = asked(kAnswered).back().connection;

    TunelarkCallEnd end;
    std::future<bool> lookup = look_up(c.id, end);
    ASSERT_TRUE(eventually([&] { return asked(c.id).size() == 1; }));
    const HttpRequest request = asked(c.id)[0];
    EXPECT_EQ(request.connection, kept_connection);
    if (c.trickled) {
      ASSERT_TRUE(eventually([&] { return client->metadata2_soap->answer_begun(); }));
    }
    // Meanwhile a call of another use opens a connection of the same way, kept after it.
    ASSERT_EQ(tunelark_direct_get_rating_for_track(client, "x"), 3);
    const unsigned connections = service.connection_count();

    const Clock::duration took = end_and_wait(end, lookup);
    std::printf("%s: ended after %lld ms\n", c.id, ms(took));
    EXPECT_LT(took, kEndedWithin) << ms(took) << " ms; its own bound is " << ms(kCallBound) << " ms or more";
    ASSERT_EQ(lookup.wait_for(0s), std::future_status::ready);
    EXPECT_FALSE(lookup.get());
    if (c.trickled) {
      EXPECT_TRUE(eventually([&] { return service.connection_ended(request.connection); }, 5s));
    }

    EXPECT_EQ(client->pool->kept_count(), 1u) << "the way's other kept connection was dropped";
    EXPECT_TRUE(answered(kAnswered));
    EXPECT_EQ(tunelark_direct_get_rating_for_track(client, "x"), 3);
    EXPECT_EQ(service.connection_count(), connections) << "the next calls took no kept connection";
    const size_t requests = service.request_count();
    EXPECT_FALSE(look_up(kAnswered, end).get());
    EXPECT_EQ(service.request_count(), requests) << "a call begun after the end went out";
    EXPECT_EQ(asked(c.id).size(), 1u);
  }
}

// The call opens its connection: its connect waits for an answer to its SYN, or its TLS handshake
// for the server. The end fails it at once and closes its socket; a lookup bound to the ended end
// opens nothing, and one bound to another opens again.
TEST_F(CallEnd, ACallEndsAtOnceWhileItsConnectionOpens) {
  struct Case {
    const char *name;
    SilentPort::Stage stage;
  };
  for (const Case &c : {Case{"connect", SilentPort::Stage::connect}, Case{"handshake", SilentPort::Stage::handshake}}) {
    SCOPED_TRACE(c.name);
    SilentPort silent(c.stage);
    make_client("https://127.0.0.1:" + std::to_string(silent.port()));
    TunelarkCallEnd end;
    std::future<bool> lookup = look_up(kAnswered, end);
    ASSERT_TRUE(eventually([&] { return silent.callers() == 1; }));

    const Clock::duration took = end_and_wait(end, lookup);
    std::printf("%s: ended after %lld ms\n", c.name, ms(took));
    EXPECT_LT(took, kEndedWithin) << ms(took) << " ms; its own bound is " << ms(kCallBound) << " ms";
    ASSERT_EQ(lookup.wait_for(0s), std::future_status::ready);
    EXPECT_FALSE(lookup.get());
    EXPECT_TRUE(eventually([&] { return silent.callers() == 0; }, 5s));

    const Clock::time_point began = Clock::now();
    EXPECT_FALSE(look_up(kAnswered, end).get());
    EXPECT_LT(Clock::now() - began, kEndedWithin) << "a call begun after the end opened a connection";
    TunelarkCallEnd later;
    std::future<bool> again = look_up(kAnswered, later);
    EXPECT_TRUE(eventually([&] { return silent.callers() == 1; }));
    EXPECT_LT(end_and_wait(later, again), kEndedWithin);
  }
}

}  // namespace
