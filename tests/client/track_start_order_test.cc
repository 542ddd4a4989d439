// The order of a track start's own connections: pictures wait for a start the program decided
// until the player begins it, pictures of the base stream's way wait for its answer, a refused
// base stream waits for the pictures of its way under way, and a picture of its way turned away
// waits for the base stream to let go of its connection; a picture of any other way waits for
// nothing. Two threads each, as the player and a picture's worker run.
#include "client/track_start_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kWay = "proxy.example:3128";
const std::string kOtherWay = "images.example:443";

// A picture's worker: asks for its turn over `way`, and keeps the picture under way until `done`
// is set.
std::future<Clock::time_point> picture(const std::string &way, const std::atomic<bool> *cancel,
                                       const std::atomic<bool> &done) {
  return std::async(std::launch::async, [way, cancel, &done] {
    TunelarkTrackStartOrder::Picture turn = TunelarkTrackStartOrder::get().picture_turn(way, cancel);
    const Clock::time_point went = Clock::now();
    while (!done)
      std::this_thread::sleep_for(5ms);
    return went;
  });
}

TEST(TrackStartOrder, TheWayOfAnAddress) {
  struct Case {
    const char *address, *proxy;
    int port;
    std::string way;
  } cases[] = {
      {"https://media.example/t/1", nullptr, 0, "media.example:443"},
      {"http://media.example/t/1", "", 8080, "media.example:80"},
      {"https://127.0.0.1:8443/m", nullptr, 0, "127.0.0.1:8443"},
      {"https://[::1]:8443/m", nullptr, 0, "::1:8443"},
      {"https://media.example/t/1", "proxy.example", 3128, kWay},
      {nullptr, "proxy.example", 3128, kWay},
      {nullptr, nullptr, 0, ""},
      {"not an address", nullptr, 0, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TunelarkTrackStartOrder::way_of(c.address, c.proxy, c.port), c.way) << (c.address ? c.address : "NULL");
}

TEST(TrackStartOrder, APictureOfTheWayGoesOnlyOnceTheBaseStreamHasItsAnswer) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> done{true};
  order.base_stream_coming(kWay);
  std::future<Clock::time_point> waiting = picture(kWay, nullptr, done);
  // A picture of another way goes at once.
  EXPECT_EQ(picture(kOtherWay, nullptr, done).wait_for(2s), std::future_status::ready);
  EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
  const Clock::time_point answered = Clock::now();
  order.base_stream_answered();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_GE(waiting.get(), answered);
  // No start under way: a picture goes at once, and an answer without a start changes nothing.
  order.base_stream_closed();
  order.base_stream_answered();
  EXPECT_EQ(picture(kWay, nullptr, done).wait_for(10s), std::future_status::ready);
}

// Without a proxy the way is the media's host, known once the track is set: until then every
// picture waits, and one of another host goes as soon as it is known.
TEST(TrackStartOrder, APictureWaitsUntilTheWayIsKnown) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> done{true};
  order.base_stream_coming("");
  std::future<Clock::time_point> other = picture(kOtherWay, nullptr, done);
  std::future<Clock::time_point> same = picture(kWay, nullptr, done);
  EXPECT_EQ(other.wait_for(300ms), std::future_status::timeout);
  order.base_stream_way(kWay);
  EXPECT_EQ(other.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(same.wait_for(300ms), std::future_status::timeout);
  order.base_stream_closed();
  EXPECT_EQ(same.wait_for(10s), std::future_status::ready);
}

// The program decides to start a track before the player has it (a seen track's picture may be
// asked for at once): every picture waits from the decision, the previous track's pipeline going
// meanwhile included, until the player's start begins (then as for its base stream) or the start
// is called off.
TEST(TrackStartOrder, APictureWaitsForADecidedStartUntilThePlayerBeginsItOrItIsCalledOff) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  struct Case {
    const char *what;
    std::function<void()> end;   // what ends the decision
    std::function<void()> then;  // when set, the picture still waits after `end` until this
  } cases[] = {
      {"called off", [&] { order.start_called_off(); }, nullptr},
      {"begun over another way", [&] { order.start_begins(kOtherWay); }, nullptr},
      {"begun over its way", [&] { order.start_begins(kWay); }, [&] { order.base_stream_answered(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> done{true};
    order.start_decided();
    std::future<Clock::time_point> waiting = picture(kWay, nullptr, done);
    order.base_stream_closed();  // the previous track's pipeline goes
    EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
    Clock::time_point ended = Clock::now();
    c.end();
    if (c.then) {
      EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
      ended = Clock::now();
      c.then();
    }
    // Well before the decision would lapse (kLongestWait).
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_GE(waiting.get(), ended);
    order.base_stream_closed();
  }
}

TEST(TrackStartOrder, AStoppedPictureWaitsNoLonger) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> cancel{false}, done{true};
  order.base_stream_coming(kWay);
  std::future<Clock::time_point> waiting = picture(kWay, &cancel, done);
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
  cancel = true;
  EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
  order.base_stream_closed();
}

TEST(TrackStartOrder, ARefusedBaseStreamWaitsForThePicturesOfItsWayUnderWay) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> went{false}, done{false}, other_done{false};
  std::thread worker([&] {
    TunelarkTrackStartOrder::Picture turn = order.picture_turn(kWay, nullptr);  // no start: at once
    went = true;
    while (!done)
      std::this_thread::sleep_for(5ms);
  });
  std::future<Clock::time_point> other = picture(kOtherWay, nullptr, other_done);
  while (!went)
    std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(order.wait_for_pictures(kWay, 200ms, nullptr));
  std::thread finisher([&] {
    std::this_thread::sleep_for(100ms);
    done = true;
  });
  // The picture of the other way, still under way, holds nothing back.
  EXPECT_TRUE(order.wait_for_pictures(kWay, 10s, nullptr));
  finisher.join();
  worker.join();
  other_done = true;
  other.wait();
  std::atomic<bool> stopped{true};
  EXPECT_TRUE(order.wait_for_pictures(kWay, 10s, &stopped));  // none under way: no wait at all
}

TEST(TrackStartOrder, APictureTurnedAwayIsAskedAgainOnceTheBaseStreamOfItsWayLetsGo) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  order.base_stream_coming(kWay);
  order.base_stream_answered();  // playing: its connection is held
  {
    TunelarkTrackStartOrder::Picture same = order.picture_turn(kWay, nullptr);
    TunelarkTrackStartOrder::Picture other = order.picture_turn(kOtherWay, nullptr);
    EXPECT_TRUE(same.shares_way());
    EXPECT_FALSE(other.shares_way());
  }
  // A picture of another way waits for nothing.
  EXPECT_TRUE(order.after_base_stream(kOtherWay, nullptr));
  std::future<bool> again = std::async(std::launch::async, [&order] { return order.after_base_stream(kWay, nullptr); });
  EXPECT_EQ(again.wait_for(300ms), std::future_status::timeout);
  order.base_stream_closed();
  ASSERT_EQ(again.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(again.get());
  EXPECT_TRUE(order.after_base_stream(kWay, nullptr));  // none held: at once
  // A stopped picture waits no longer, and is not asked again.
  order.base_stream_coming(kWay);
  std::atomic<bool> stopped{true};
  EXPECT_FALSE(order.after_base_stream(kWay, &stopped));
  order.base_stream_closed();
}

}  // namespace
