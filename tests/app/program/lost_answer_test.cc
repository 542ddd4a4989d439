// The whole program (program_world.h) against a service that closes each connection after its
// answer, as a front does that resets its connections, and that loses the first answer of every
// track lookup with its connection (closed before the answer's first byte): the lookup is a read,
// asked once more on a new connection, and the now-playing view shows the track's details.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/program/program_world.h"
#include "tests/support/app/soap_text.h"
#include "tests/support/http_response.h"
#include "tests/support/icd/icd_process.h"
#include "tests/ui/harness/own_display.h"

namespace tunelark::test {
namespace {

using namespace std::chrono_literals;

class LostAnswer : public ::testing::Test {
 protected:
  // The program's windows go to an X server of this test's own.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_test::use_own_display()); }

  // Whether a label of the program's kit shows a text holding `text`.
  bool shown(const std::string &text) const {
    std::vector<std::string> lines = world_.report_lines("shown ");
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &line) { return line.find(text, 6) != std::string::npos; });
  }

  // The probe's report, for a failure's message.
  std::string report() const {
    std::string text;
    for (const std::string &line : world_.report_lines(""))
      text += line + "\n";
    return text;
  }

  ProgramWorld world_;
};

TEST_F(LostAnswer, TheTracksDetailsShowThoughItsLookupsFirstAnswerIsLost) {
  IcdProcess icd;
  world_.prepare_service();
  FakeService &service = world_.playback().service();
  service.set_keep_alive(false);
  auto lookups = std::make_shared<std::atomic<int>>(0);
  service.on_operation("getTrack", [lookups](const HttpRequest &) {
    if (++*lookups % 2 == 1)
      return HttpResponse{.drop = true};
    return soap_response(response_body(kMetadataUrn, "getTrack", kWorldTrackRecord));
  });
  world_.start_peers();
  world_.start();
  ASSERT_TRUE(world_.signed_in());
  ASSERT_TRUE(eventually([&] { return world_.name_owned(); }, 10s));
  ASSERT_TRUE(world_.play());
  ASSERT_TRUE(world_.show_now_playing());

  // The artist comes only with the track's details.
  EXPECT_TRUE(eventually([&] { return shown("The Band"); }, 10s)) << "lookups asked: " << *lookups << "\n" << report();
  EXPECT_FALSE(shown("Loading information\xE2\x80\xA6"));
  EXPECT_EQ(*lookups % 2, 0) << "a lookup was not asked again";
  world_.call_program("uninstall", true);
  EXPECT_EQ(world_.wait_exit(60s), 0);
}

}  // namespace
}  // namespace tunelark::test
