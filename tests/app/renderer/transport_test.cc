// The transport thread: order, pause, stop with the last play reports, the wait for the reports on
// their way, and producers racing it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "app/core/app_record.h"
#include "app/renderer/renderer_transport.h"
#include "client/session.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/app/soap_text.h"

namespace tunelark::test {
namespace {

class TransportTest : public testing::Test {
 protected:
  void SetUp() override { fake_reset(); }
  void TearDown() override {
    renderer_transport_stop();
    fake_reset();
  }

  // Starts the thread executing a STOP whose playctl_stop is held until release(), then does
  // `at_end` (still within the STOP).
  void start_with_a_running_stop(std::function<void()> at_end = {}) {
    ASSERT_TRUE(renderer_transport_start(&widgets_));
    fake_set_hook("playctl_stop", [this, at_end] {
      release_.get_future().wait();
      if (at_end)
        at_end();
    });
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

TunelarkMeteringInfo *a_play() {
  return tunelark_metering_info_new("member", "cobra", nullptr, "Tra.1", 42, "KBF MP3", 128, "client", "key");
}

// What a session's end waits for before it is said (renderer_transport_send_reports on a thread
// of its own): the play reports on their way, whichever thread has them. Each test holds the
// transport thread at one point and lets it go only after checking that the wait is still on.
class ReportsOnTheirWay : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    widgets_.tunelark = service_.client();
    // The service's answer waits for answer_reports() (or 10 s, against a hang).
    service_.service().on_operation("logMeteringInfo", [this](const HttpRequest &) {
      answered_.wait_for(std::chrono::seconds(10));
      return soap_response(response_body(kPlaybackUrn, "logMeteringInfo", "<r><logged>true</logged></r>"));
    });
  }
  void TearDown() override {
    answer_reports();
    if (sender_.joinable())
      sender_.join();
    TransportTest::TearDown();
    widgets_.tunelark = nullptr;
  }

  void answer_reports() {
    if (!reports_answered_) {
      reports_answered_ = true;
      answer_.set_value();
    }
  }
  // Starts the wait; the reports the service had heard of when it returned are then counted.
  void send_reports() {
    sender_ = std::thread([this] {
      renderer_transport_send_reports();
      heard_at_return_ = service_.count("logMeteringInfo");
      returned_.set_value();
    });
  }
  // Whether the service heard of a report within 10 s.
  bool report_heard() {
    for (int i = 0; i < 1000 && service_.count("logMeteringInfo") == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return service_.count("logMeteringInfo") > 0;
  }
  bool returned_within(std::chrono::milliseconds time) {
    return returned_future_.wait_for(time) == std::future_status::ready;
  }

  AppTestService service_;
  std::promise<void> answer_;
  std::shared_future<void> answered_{answer_.get_future()};
  bool reports_answered_ = false;
  std::thread sender_;
  std::promise<void> returned_;
  std::future<void> returned_future_{returned_.get_future()};
  std::atomic<int> heard_at_return_{-1};
};

// The transport thread took the report and its call waits for the answer.
TEST_F(ReportsOnTheirWay, AReportTheTransportThreadIsSending) {
  ASSERT_TRUE(renderer_transport_start(&widgets_));
  renderer_enqueue(request(RENDERER_REQ_REPORT, {.info = a_play()}));
  ASSERT_TRUE(report_heard());

  send_reports();
  EXPECT_FALSE(returned_within(std::chrono::milliseconds(300))) << "the end waits for the report's answer";
  answer_reports();
  EXPECT_TRUE(returned_within(std::chrono::seconds(30)));
  EXPECT_EQ(service_.count("logMeteringInfo"), 1) << "sent once";
}

// A STOP on the transport thread stops the player, whose report is queued only at the STOP's
// end: the wait takes it then, and returns once it is answered.
TEST_F(ReportsOnTheirWay, AReportStillToComeFromARunningStop) {
  ASSERT_NO_FATAL_FAILURE(
      start_with_a_running_stop([this] { renderer_enqueue(request(RENDERER_REQ_REPORT, {.info = a_play()})); }));

  send_reports();
  EXPECT_FALSE(returned_within(std::chrono::milliseconds(300))) << "the STOP may still bring a report";
  release();
  ASSERT_TRUE(report_heard());
  EXPECT_FALSE(returned_within(std::chrono::milliseconds(100))) << "the end waits for the report's answer";
  answer_reports();
  EXPECT_TRUE(returned_within(std::chrono::seconds(30)));
  EXPECT_EQ(heard_at_return_, 1);
  EXPECT_EQ(service_.count("logMeteringInfo"), 1) << "sent once";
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
