// Playing under the audio-resource policy: asking before every play, the policy's answers and
// its own requests.
#include <gtest/gtest.h>

#include "app/core/app_text.h"
#include "app/core/didl_writer.h"
#include "app/playback/stunelark_playback.h"
#include "app/renderer/renderer.h"
#include "tests/support/app/app_service.h"
#include "tests/support/app/fake_calls.h"
#include "tests/support/peers/app_bus_test.h"

namespace tunelark::test {
namespace {

using gtk_test::spin_until;

constexpr const char *kDeviceReserved = "Audio device is reserved by other application";

class PolicyTest : public AppBusTest {
 protected:
  void SetUp() override {
    AppBusTest::SetUp();
    stunelark_init(&widgets_);
    ASSERT_NE(widgets_.playback, nullptr);
    set_current(kDidlTrackClass);
    start_transport();
  }
  void TearDown() override {
    pb_standin_hold_answers(false);
    stop_transport();
    stunelark_exit(&widgets_);
    AppBusTest::TearDown();
  }

  bool log_has(const std::string &line) {
    return spin_until([&] {
      auto log = policy_log();
      return std::find(log.begin(), log.end(), line) != log.end();
    });
  }

  AppTestService service_;  // the settings the service client is made from
};

// The grant queues PLAY_SONG; here the service refuses the session, so the song does not start
// and the policy is told that nothing plays.
TEST_F(PolicyTest, AGrantStartsTheSong) {
  renderer_request_play(&widgets_);
  ASSERT_TRUE(log_has("completed 1"));
  auto log = policy_log();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
            (std::vector<std::string>{"requested 2", "answered 2", "completed 2", "requested 1", "completed 1"}));
  EXPECT_TRUE(spin_until([&] {
    auto banners = information_banners();
    return !banners.empty() && banners.back() == app_text("plovan_tunelark_session_start_failed");
  }));
  EXPECT_TRUE(spin_until([] { return renderer_get_state() == RENDERER_STOPPED; }));
}

TEST_F(PolicyTest, ARefusalStopsAndTellsTheUserAndThePeers) {
  pb_standin_fail_next("resource busy");
  renderer_request_play(&widgets_);
  ASSERT_TRUE(log_has("discarded 2 Request failed"));
  EXPECT_TRUE(spin_until([&] { return information_banners() == std::vector<std::string>{kDeviceReserved}; }));
  std::string error = std::string("error s:") + kDeviceReserved + " b:false";
  EXPECT_TRUE(spin_until([&] {
    return notices(*applet_, "error") == std::vector{error} && notices(*remote_, "error") == std::vector{error};
  }));
  EXPECT_TRUE(spin_until([] { return renderer_get_state() == RENDERER_STOPPED; }));
  EXPECT_TRUE(fake_calls_named("stunelark_play_song").empty());
}

// A stop while the policy has not answered yet: the request is withdrawn and its answer, if it
// still comes, starts nothing.
TEST_F(PolicyTest, AStopWithdrawsTheUnansweredRequest) {
  pb_standin_hold_answers(true);
  renderer_request_play(&widgets_);
  ASSERT_TRUE(log_has("requested 2"));
  renderer_request_stop(&widgets_);
  ASSERT_TRUE(log_has("discarded 2 Playback discarded\n"));
  pb_standin_hold_answers(false);
  settle(300);
  for (const std::string &line : policy_log())
    EXPECT_NE(line, "answered 2");
  EXPECT_EQ(renderer_get_state(), RENDERER_STOPPED);
}

TEST_F(PolicyTest, ThePoliciesOwnRequests) {
  struct Case {
    pb_state_e state;
    std::string outcome;
  };
  const Case cases[] = {
      {PB_STATE_PLAY, "discarded 2 Play request from manager not allowed\n"},
      {PB_STATE_NONE, "discarded 0 Unknown state\n"},
      {PB_STATE_STOP, "completed 1"},  // nothing plays: done at once
  };
  for (const Case &c : cases) {
    pb_standin_log_clear();
    ASSERT_EQ(pb_standin_ask_state(c.state), 1);
    EXPECT_TRUE(spin_until([&] { return policy_log().size() == 2; }));
    EXPECT_EQ(policy_log(), (std::vector<std::string>{"asked " + std::to_string(c.state), c.outcome}));
  }
}

}  // namespace
}  // namespace tunelark::test
