// The transport thread: order, pause, stop with the last play reports, and producers racing it.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "app/core/app_record.h"
#include "app/renderer/renderer_transport.h"
#include "client/session.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"

namespace tunelark::test {
namespace {

class TransportTest : public testing::Test {
 protected:
  void SetUp() override { fake_reset(); }
  void TearDown() override {
    renderer_transport_stop();
    fake_reset();
  }

  // Starts the thread executing a STOP whose playctl_stop is held until release().
  void start_with_a_running_stop() {
    ASSERT_TRUE(renderer_transport_start(&widgets_));
    fake_set_hook("playctl_stop", [this] { release_.get_future().wait(); });
    renderer_enqueue(request(RENDERER_REQ_STOP));
    ASSERT_TRUE(fake_wait_for("playctl_stop()"));
  }
  void release() { release_.set_value(); }

  RendererRequest *request(RendererRequestCode code, RendererArgs args = {}) {
    return renderer_request_new(code, args);
  }

  AppWidgets widgets_;
  std::promise<void> release_;
};

TEST_F(TransportTest, RequestsQueuedWhileOneRunsExecuteInOrder) {
  ASSERT_NO_FATAL_FAILURE(start_with_a_running_stop());
  fake_set_hook("playctl_stop", nullptr);
  // One tap: STOP, SET_MEDIA, PLAY, while the first STOP runs.
  renderer_enqueue(request(RENDERER_REQ_STOP));
  renderer_enqueue(request(RENDERER_REQ_SET_MEDIA, {.text1 = "TunelarkOnline", .text2 = "Tra.1"}));
  renderer_enqueue(request(RENDERER_REQ_PLAY));
  release();
  ASSERT_TRUE(fake_wait_for("playctl_play()"));
  std::vector<std::string> names;
  for (const std::string &call : fake_calls()) {
    names.push_back(call.substr(0, call.find('(')));
  }
  names.resize(std::min<size_t>(names.size(), 5));
  EXPECT_EQ(names, (std::vector<std::string>{"playctl_stop", "playctl_stop", "nowplaying_post_media_changed",
                                             "nowplaying_show_rating", "playctl_play"}));
}

TEST_F(TransportTest, NothingRunsAfterPause) {
  ASSERT_NO_FATAL_FAILURE(start_with_a_running_stop());
  renderer_transport_pause();
  renderer_enqueue(request(RENDERER_REQ_PLAY_SONG));
  release();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fake_calls(), std::vector<std::string>{"playctl_stop()"});
  EXPECT_EQ(renderer_transport_pending(), std::vector<RendererRequestCode>{RENDERER_REQ_PLAY_SONG})
      << "a request added after the pause stays queued";
}

// Quitting pauses the thread, then the sign-out's stop of the player queues the play report:
// the stop still sends it, and frees everything else unexecuted.
TEST_F(TransportTest, StopWaitsForTheRunningRequestAndSendsPendingReports) {
  AppTestService service;
  service.answer(kPlaybackUrn, "logMeteringInfo", "<result xsi:type=\"xsd:boolean\">true</result>");
  widgets_.tunelark = service.client();
  int live_before = renderer_request_live_count();
  ASSERT_NO_FATAL_FAILURE(start_with_a_running_stop());
  renderer_transport_pause();
  renderer_enqueue(request(RENDERER_REQ_PLAY));
  TunelarkMeteringInfo *info =
      tunelark_metering_info_new("member", "cobra", nullptr, "Tra.1", 42, "KBF MP3", 128, "client", "key");
  renderer_enqueue(request(RENDERER_REQ_REPORT, {.info = info}));
  renderer_enqueue(request(RENDERER_REQ_SEEK, {.number = 10}));

  std::promise<void> stopped;
  std::thread stopper([&] {
    renderer_transport_stop();
    stopped.set_value();
  });
  EXPECT_EQ(stopped.get_future().wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the stop waits for the running request";
  release();
  stopper.join();
  EXPECT_EQ(service.count("logMeteringInfo"), 1);
  EXPECT_EQ(fake_calls(), std::vector<std::string>{"playctl_stop()"}) << "PLAY and SEEK were not executed";
  EXPECT_EQ(renderer_request_live_count(), live_before) << "every queued request was freed";
  widgets_.tunelark = nullptr;
}

TEST_F(TransportTest, RequestsAfterStopAreFreed) {
  int live_before = renderer_request_live_count();
  renderer_transport_stop();
  renderer_enqueue(request(RENDERER_REQ_PLAY));
  EXPECT_TRUE(renderer_transport_pending().empty());
  EXPECT_EQ(renderer_request_live_count(), live_before);
}

// Producers on several threads while the worker executes: every request is executed or
// coalesced away, and all are freed.
TEST_F(TransportTest, ProducersRacingTheWorker) {
  int live_before = renderer_request_live_count();
  ASSERT_TRUE(renderer_transport_start(&widgets_));
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; t++) {
    producers.emplace_back([this, t] {
      for (int i = 0; i < 500; i++) {
        renderer_enqueue(request(i % 3 == 0 ? RENDERER_REQ_VOLUME : RENDERER_REQ_SEEK, {.number = t * 1000 + i}));
      }
    });
  }
  for (std::thread &producer : producers) {
    producer.join();
  }
  renderer_enqueue(request(RENDERER_REQ_PLAY));
  ASSERT_TRUE(fake_wait_for("playctl_play()"));
  renderer_transport_stop();
  EXPECT_EQ(renderer_request_live_count(), live_before);
}

}  // namespace
}  // namespace tunelark::test
