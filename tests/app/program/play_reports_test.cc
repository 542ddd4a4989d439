// The whole program (program_world.h) signed out while a track plays, over and over, with the
// service slow to answer each play report: every report of a session is answered before that
// session's end is sent, each play is reported once, and quitting keeps the same order. And
// signed out by a network that goes and comes back at once: no report lost, none late.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/app/program/program_world.h"
#include "tests/app/program/sign_out_flaps.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/support/icd/icd_process.h"
#include "tests/ui/harness/own_display.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

// How long the service takes over each play report.
constexpr auto kReportDelay = 300ms;

class PlayReports : public ::testing::Test {
 protected:
  // The program's windows go to an X server of this test's own.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_test::use_own_display()); }

  // Plays the queue's track from the applet until its sound is fetched, and long enough for
  // the play to count.
  bool play() {
    if (!world_.queue_shown())
      return false;
    size_t mark = world_.position_notices();
    return world_.play() && world_.counted_a_second(mark);
  }
  // The service's entry and the account's queue are shown.
  bool signed_in() { return world_.signed_in() && world_.queue_shown(); }

  ProgramWorld world_;
};

TEST_F(PlayReports, EveryReportIsAnsweredBeforeItsSessionEnds) {
  IcdProcess icd;
  world_.prepare_service();
  HttpResponse logged =
      soap_response(response_body(kPlaybackUrn, "logMeteringInfo", "<r><logged>true</logged></r>"));
  logged.delay = kReportDelay;
  world_.playback().service().on_operation("logMeteringInfo", logged);
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(signed_in());

  constexpr int kSignOuts = 10;
  for (int i = 0; i < kSignOuts; i++) {
    SCOPED_TRACE("sign-out " + std::to_string(i + 1));
    ASSERT_TRUE(play());
    size_t ends = world_.playback().requests_of("endPlaybackSession").size();
    icd.down();
    ASSERT_TRUE(eventually([&] { return world_.playback().requests_of("endPlaybackSession").size() > ends; }, 30s));
    ASSERT_TRUE(eventually([&] { return !world_.list_shows(6, "Music guide"); }, 30s));
    icd.up();
    ASSERT_TRUE(signed_in());
  }
  // The last play ends with quitting.
  ASSERT_TRUE(play());
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(10s), 0);

  // In arrival order: one report per play, each answered before the end that follows it; at
  // quit the report, and then its end, may be dropped past the quit's second, but the end is
  // never sent before the report's answer.
  std::vector<HttpRequest> calls;
  std::string order;
  for (const HttpRequest &request : world_.playback().service().requests()) {
    std::string operation = request.soap_operation();
    if (operation == "logMeteringInfo" || operation == "endPlaybackSession") {
      calls.push_back(request);
      order += operation == "logMeteringInfo" ? "r" : "e";
    }
  }
  std::string expected;
  for (int i = 0; i < kSignOuts; i++)
    expected += "re";
  EXPECT_TRUE(order == expected || order == expected + "r" || order == expected + "re")
      << order << " (r: report, e: end)";
  for (size_t i = 1; i < calls.size(); i++) {
    if (calls[i].soap_operation() == "endPlaybackSession" && calls[i - 1].soap_operation() == "logMeteringInfo") {
      EXPECT_GE(calls[i].received - calls[i - 1].received, kReportDelay) << "end " << i;
    }
  }
}

// The network's going ends the calls under way and signs out; its coming back at once must not
// end the sign-out's report, which opened between the two (it goes on the sign-out's first
// connection), nor leave it for after the end.
TEST_F(PlayReports, ANetworkThatGoesAndComesBackAtOnceLosesNoReport) {
  IcdProcess icd;
  world_.prepare_service(20.0, kFlapRoundTrip);
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(signed_in());

  constexpr int kSignOuts = 10;
  const FlapCount count = flap_sign_outs(world_, icd, kSignOuts);
  ASSERT_EQ(count.failure, "");
  EXPECT_EQ(count.plays, kSignOuts);
  EXPECT_EQ(count.reports_lost, 0) << count.order << " (r: report, e: end)";
  EXPECT_EQ(count.late, 0) << count.order;
  EXPECT_EQ(count.reports_moved, 0) << "the return ended connections opened after the loss";
  std::string expected;
  for (int i = 0; i < kSignOuts; i++)
    expected += "re";
  EXPECT_EQ(count.order, expected);
  EXPECT_EQ(count.exit_status, 0);
}

}  // namespace
}  // namespace tunelark::test
