// The order of a track start's own connections: pictures wait for the base stream's answer, a
// refused base stream waits for the pictures under way, and a picture turned away waits for the
// base stream to let go of its connection. Two threads each, as the player and a
// picture's worker run.
#include "client/track_start_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A picture's worker: asks for its turn, and keeps the picture under way until `done` is set.
std::future<Clock::time_point> picture(const std::atomic<bool> *cancel, const std::atomic<bool> &done) {
  return std::async(std::launch::async, [cancel, &done] {
    TunelarkTrackStartOrder::Picture turn = TunelarkTrackStartOrder::get().picture_turn(cancel);
    const Clock::time_point went = Clock::now();
    while (!done)
      std::this_thread::sleep_for(5ms);
    return went;
  });
}

TEST(TrackStartOrder, APictureGoesOnlyOnceTheBaseStreamHasItsAnswer) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> done{true};
  order.base_stream_coming();
  std::future<Clock::time_point> waiting = picture(nullptr, done);
  EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
  const Clock::time_point answered = Clock::now();
  order.base_stream_answered();
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_GE(waiting.get(), answered);
  // No start under way: a picture goes at once, and an answer without a start changes nothing.
  order.base_stream_answered();
  EXPECT_EQ(picture(nullptr, done).wait_for(10s), std::future_status::ready);
}

TEST(TrackStartOrder, AStoppedPictureWaitsNoLonger) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> cancel{false}, done{true};
  order.base_stream_coming();
  std::future<Clock::time_point> waiting = picture(&cancel, done);
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
  cancel = true;
  EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
  order.base_stream_answered();
}

TEST(TrackStartOrder, ARefusedBaseStreamWaitsForThePicturesUnderWay) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  std::atomic<bool> went{false}, done{false};
  std::thread worker([&] {
    TunelarkTrackStartOrder::Picture turn = order.picture_turn(nullptr);  // no start: at once
    went = true;
    while (!done)
      std::this_thread::sleep_for(5ms);
  });
  while (!went)
    std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(order.wait_for_pictures(200ms, nullptr));
  std::thread finisher([&] {
    std::this_thread::sleep_for(100ms);
    done = true;
  });
  EXPECT_TRUE(order.wait_for_pictures(10s, nullptr));
  finisher.join();
  worker.join();
  std::atomic<bool> stopped{true};
  EXPECT_TRUE(order.wait_for_pictures(10s, &stopped));  // none under way: no wait at all
}

TEST(TrackStartOrder, APictureTurnedAwayIsAskedAgainOnceTheBaseStreamLetsGoOfItsConnection) {
  TunelarkTrackStartOrder &order = TunelarkTrackStartOrder::get();
  order.base_stream_coming();
  order.base_stream_answered();  // playing: its connection is held
  std::future<bool> again = std::async(std::launch::async, [&order] { return order.after_base_stream(nullptr); });
  EXPECT_EQ(again.wait_for(300ms), std::future_status::timeout);
  order.base_stream_closed();
  ASSERT_EQ(again.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(again.get());
  EXPECT_TRUE(order.after_base_stream(nullptr));  // none held: at once
  // A stopped picture waits no longer, and is not asked again.
  order.base_stream_coming();
  std::atomic<bool> stopped{true};
  EXPECT_FALSE(order.after_base_stream(&stopped));
  order.base_stream_closed();
}

}  // namespace
